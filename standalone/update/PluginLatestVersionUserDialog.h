#pragma once

#include <JuceHeader.h>

#include <memory>

namespace cmn
{

class PluginLatestVersionChecker;

// Content of the window that announces a newer version: the product name, the release notes,
// "OK" (close the window, then open the download page) and "Cancel". 518 x 269.
//
// The release notes and the download address are copied from the checker when the dialog is
// built, so the window stays safe to use whatever happens to the checker while it is open.
class PluginLatestVersionUserDialog : public juce::Component, public juce::Button::Listener
{
public:
    explicit PluginLatestVersionUserDialog(const PluginLatestVersionChecker& checker);
    ~PluginLatestVersionUserDialog() override;

    // Builds the dialog for `checker` and opens it in its own modal window centred on the
    // screen, which deletes itself when dismissed. Returns at once with the window.
    static juce::DialogWindow* launch(const PluginLatestVersionChecker& checker);

    // "A new version of 'OV Sorvane' is available": the window's title.
    static juce::String windowTitle();

    void paint(juce::Graphics&) override;
    void resized() override;
    void buttonClicked(juce::Button*) override;

    bool hasIcon() const noexcept { return icon != nullptr; }
    static juce::Rectangle<float> iconArea() { return { 20.0f, 17.0f, 64.0f, 64.0f }; }

private:
    const juce::String downloadUrl;
    juce::Label contentLabel, changeLogLabel;
    juce::TextEditor changeLog;
    juce::TextButton okButton, cancelButton;
    std::unique_ptr<juce::Drawable> icon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginLatestVersionUserDialog)
};

} // namespace cmn
