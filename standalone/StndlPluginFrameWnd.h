#pragma once

#include <JuceHeader.h>

#include <memory>

#include "standalone/StndlPluginHolder.h"

namespace cmn
{

// The application's one desktop window: owns the plug-in holder, shows the processor's editor
// through its content, opens where it was last closed and ends the application on close.
class StndlPluginFrameWnd : public juce::DocumentWindow
{
public:
    StndlPluginFrameWnd(const juce::String& title, juce::Colour backgroundColour,
                        juce::PropertySet* settingsToUse);
    ~StndlPluginFrameWnd() override;

    void closeButtonPressed() override;
    void moved() override;

    virtual StndlPluginHolder* getPluginHolder() { return pluginHolder.get(); }

    // Settings-file keys of the window position.
    static constexpr const char* posXKey = "posX";
    static constexpr const char* posYKey = "posY";

private:
    void placeWindow(juce::PropertySet* settings);

    std::unique_ptr<StndlPluginHolder> pluginHolder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StndlPluginFrameWnd)
};

} // namespace cmn
