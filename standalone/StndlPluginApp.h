#pragma once

#include <JuceHeader.h>

#include <functional>
#include <memory>

#include "standalone/StndlInstanceChannel.h"
#include "standalone/StndlPluginFrameWnd.h"

namespace cmn
{

// The standalone application: owns the settings file and the main window, keeps to a single
// running instance and closes open dialogs before it quits.
class StndlPluginApp : public juce::JUCEApplication
{
public:
    StndlPluginApp();
    ~StndlPluginApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    virtual StndlPluginFrameWnd* createWindow();

    StndlPluginFrameWnd* getMainWindow() const noexcept { return mainWindow.get(); }
    juce::ApplicationProperties& getAppProperties() noexcept { return appProperties; }

    // Dismisses every active modal component (with result 0 unless `dismiss` says otherwise),
    // the first opened first and the topmost last. Returns how many were active.
    static int dismissModalComponents(const std::function<void(juce::Component&)>& dismiss = {});

    // Runs the application; the entry point of the executable.
    static int run(int argc, char* argv[]);

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<StndlPluginFrameWnd> mainWindow;
    std::unique_ptr<StndlInstanceChannel> instanceChannel;
    bool initialised = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StndlPluginApp)
};

} // namespace cmn
