#pragma once

#include <JuceHeader.h>

#include <functional>
#include <memory>
#include <vector>

#include "editor_frame/panel/PluginPanel.h"
#include "editor_frame/side_panel/PluginSidePanel.h"
#include "gpu/render/Render3DManager.h"
#include "plugin_core/dialog/FullClientDialog.h"
#include "plugin_core/presets/PluginPresetManager.h"
#include "plugin_core/processor/PluginProcessor.h"
#include "standalone/update/PluginLatestVersionChecker.h"
#include "editor_frame/editor/DelayedCall.h"

namespace cmn
{

class PluginToolbar;
class PluginStatusBar;
class PluginRightPanel;
class PluginControlPanel;
class PluginControlPanelFrame;
class UpdateCommand;

// The framework's editor, from which every product editor derives. It owns the renderer, the
// toolbar across the top, the status bar across the bottom, the slide-in main menu, the right
// panel, the preset manager and a tooltip window; once the product has supplied them through its
// hooks, also the main panel, the control panel and the control-panel frame floating over the
// main panel. The editor's size and the frame's place and collapse live in the processor, so
// they survive closing and reopening.
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::ListBoxModel,
                     public PluginLatestVersionChecker::Listener,
                     public juce::FileDragAndDropTarget,
                     public FullClientDialog::ModalEventTarget,
                     private juce::FocusChangeListener,
                     private juce::ComponentListener
{
public:
    struct MenuItem
    {
        juce::String name;
        std::function<void()> action;
    };

    class MainMenuHeader;
    class MainMenuContent;

    explicit PluginEditor(PluginProcessor& processor);
    ~PluginEditor() override;

    // juce::Component
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    // juce::ListBoxModel: the main menu's rows
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRowSelected) override;
    juce::MouseCursor getMouseCursorForRow(int row) override;

    // PluginLatestVersionChecker::Listener: shows the new-version window or the up-to-date
    // message over the editor.
    void versionCheckFinished(PluginLatestVersionChecker* checker) override;

    // juce::FileDragAndDropTarget: preset files go to the preset manager
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    // Hooks of the product
    virtual int getLogoResourceId();
    virtual void getSizeLimits(int& minW, int& minH, int& maxW, int& maxH);
    virtual PluginPanel* createMainPanel();
    virtual PluginControlPanel* createControlPanel() = 0;
    virtual PluginControlPanelFrame* createControlPanelFrame(PluginEditor& editor, PluginControlPanel& panel);
    virtual std::vector<MenuItem>& getMenuItems();
    virtual void layoutMainArea(juce::Rectangle<int>& area);
    virtual void placeControlPanelFrame();
    virtual void controlPanelFrameMoved(juce::Point<int> screenCentre);

    // Accessors
    juce::Render3DManager& getRenderManager() noexcept { return *renderManager; }
    PluginProcessor& getProcessor() noexcept { return processor; }
    PluginPresetManager* getPresetManager() const noexcept { return presetManager.get(); }
    juce::TooltipWindow* getTooltipWindow() const noexcept { return tooltipWindow.get(); }
    PluginSidePanel* getSidePanel() const noexcept { return sidePanel.get(); }
    PluginRightPanel* getRightPanel() const noexcept { return rightPanel.get(); }
    PluginToolbar* getToolbar() const noexcept { return toolbar.get(); }
    PluginStatusBar* getStatusBar() const noexcept { return statusBar.get(); }
    PluginPanel* getMainPanel() const noexcept { return mainPanel.get(); }
    PluginControlPanel* getControlPanel() const noexcept { return controlPanel.get(); }
    PluginControlPanelFrame* getControlPanelFrame() const noexcept { return controlPanelFrame.get(); }
    const juce::Font& getMenuFont() const noexcept { return menuFont; }
    UpdateCommand& getUpdateCommand() noexcept { return *updateCommand; }

    // Setters used by the product's editor factory, in the order it calls them.
    void setMainPanel(PluginPanel* panel);
    void setControlPanel(PluginControlPanel* panel);
    void setControlPanelFrame(PluginControlPanelFrame* frame);
    void setVersionChecker(std::unique_ptr<PluginLatestVersionChecker> checker);
    PluginLatestVersionChecker* getVersionChecker() const noexcept { return versionChecker.get(); }
    void setRememberSize(bool remember) noexcept { rememberSize = remember; }
    bool isRememberingSize() const noexcept { return rememberSize; }

    // Whether this program is the standalone application (its application-creation hook is set).
    static bool isStandaloneApplication();

protected:
    void fillMenuItems();
    void buildMainMenu();

    std::unique_ptr<juce::Render3DManager> renderManager;
    PluginProcessor& processor;
    std::unique_ptr<PluginPresetManager> presetManager;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<PluginSidePanel> sidePanel;
    std::unique_ptr<PluginRightPanel> rightPanel;
    std::unique_ptr<PluginToolbar> toolbar;
    juce::Font menuFont;
    std::vector<MenuItem> menuItems;
    bool rememberSize = false;
    std::unique_ptr<PluginPanel> mainPanel;
    std::unique_ptr<PluginControlPanelFrame> controlPanelFrame;
    std::unique_ptr<PluginControlPanel> controlPanel;
    std::unique_ptr<PluginStatusBar> statusBar;
    std::unique_ptr<PluginLatestVersionChecker> versionChecker;
    std::unique_ptr<UpdateCommand> updateCommand;
    DelayedCall relayoutAfterHide;

private:
    // The editor's shortcuts reach it from whichever of its parts holds the keyboard focus, so
    // it takes the focus whenever its window has it but nothing in the window does: when the
    // window comes up, and when a dialog, the main menu or a pop-up that held it goes away.
    void globalFocusChanged(juce::Component* focused) override;
    void componentBroughtToFront(juce::Component&) override;
    void takeUnclaimedKeyboardFocus(bool windowJustCameUp);
    void focusWhenWindowIsUp(int attemptsLeft);

    void openPresetFolder();
    void showAboutBox();
    void showAudioSettings();
    void quitApplication();

    juce::Component::SafePointer<juce::Component> watchedWindow;
    juce::ComponentPeer* focusedPeer = nullptr; // the window peer the opening focus was taken for
    DelayedCall focusOnOpening;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginEditor)
};

} // namespace cmn
