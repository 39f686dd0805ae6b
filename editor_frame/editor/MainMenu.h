/*
 * Declares PluginEditor's nested main-menu classes: a header band, and a content component that
 * owns a command list and a footer, with those two inner classes. PluginEditor reaches the list
 * through getList to clear its selection after a choice; the list takes its rows from the editor
 * as model.
 */
#pragma once

#include <JuceHeader.h>

#include "controls/image/ResizeImage.h"
#include "editor_frame/editor/PluginEditor.h"

namespace cmn
{

// The main menu's title bar: the accent band with the product logo.
class PluginEditor::MainMenuHeader : public juce::Component
{
public:
    explicit MainMenuHeader(PluginEditor& editor);
    void paint(juce::Graphics&) override;

private:
    PluginEditor& editor;
    ResizedImage logo;

    JUCE_DECLARE_NON_COPYABLE(MainMenuHeader)
};

// The main menu below its header: the command list over a footer with maker, product and
// version.
class PluginEditor::MainMenuContent : public juce::Component
{
public:
    class MainMenuList;
    class MainMenuFooter;

    explicit MainMenuContent(PluginEditor& editor);
    ~MainMenuContent() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    MainMenuList& getList() noexcept { return *list; }
    MainMenuFooter& getFooter() noexcept { return *footer; }

private:
    std::unique_ptr<MainMenuList> list;
    std::unique_ptr<MainMenuFooter> footer;
    PluginEditor& editor;

    JUCE_DECLARE_NON_COPYABLE(MainMenuContent)
};

class PluginEditor::MainMenuContent::MainMenuList : public juce::ListBox
{
public:
    MainMenuList();
    void paint(juce::Graphics&) override;
    void lookAndFeelChanged() override;
    void colourChanged() override;

    void setListColours();

private:
    // Set on the first paint, so updateContent runs only once.
    bool initialUpdateDone = false;
};

class PluginEditor::MainMenuContent::MainMenuFooter : public juce::Component
{
public:
    explicit MainMenuFooter(PluginEditor& editor);
    void paint(juce::Graphics&) override;

    // The largest height the content gives the footer; a shorter content gives it less.
    int preferredHeight = 60;

    static juce::String makerLine();
    static juce::String versionLine();

private:
    PluginEditor& editor;
};

} // namespace cmn
