#pragma once

#include <JuceHeader.h>

#include <functional>
#include <memory>

#include "standalone/QuitSignalWatcher.h"
#include "standalone/StndlInstanceChannel.h"
#include "standalone/StndlInstanceLock.h"
#include "standalone/StndlPluginFrameWnd.h"
#include "standalone/StndlSettingsFile.h"

namespace cmn
{

// The standalone application: owns the settings file and the main window, keeps to a single
// running instance per user and closes open dialogs before it quits. The signals that ask a
// program to end (SIGTERM, SIGHUP, SIGINT) count as the system's quit request.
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
    // The settings file, opened on first use (after the single-instance check, so that a second
    // launch never touches the running instance's file).
    StndlSettingsFile& getSettingsFile();

    // Opens the audio settings page over the window's editor when no audio device is open, so a
    // start without a device leads straight to the page that fixes it. True when it opened.
    static bool offerAudioSettingsIfNoDevice(StndlPluginFrameWnd& window);

    // How long a second launch keeps trying to reach an instance that holds the lock but has
    // not opened its channel yet (it may be starting this very moment).
    static constexpr int reachRunningInstanceMs = 3000;

    // Dismisses every active modal component (with result 0 unless `dismiss` says otherwise),
    // the first opened first and the topmost last. Returns how many were active.
    static int dismissModalComponents(const std::function<void(juce::Component&)>& dismiss = {});

    // The first half of a quit request: stores the plug-in state and dismisses open dialogs.
    // True when no dialog was open, so the application may quit now; otherwise the request is
    // to be made again once the dialogs have gone.
    static bool prepareToQuit(StndlPluginHolder* holder);

    // Runs the application; the entry point of the executable.
    static int run(int argc, char* argv[]);

private:
    // Takes the single-instance lock, or hands the command line to the instance that holds it.
    // False when this launch should end.
    bool becomeTheRunningInstance(const juce::File& settingsPath);

    std::unique_ptr<QuitSignalWatcher> quitSignals;
    std::unique_ptr<StndlSettingsFile> settingsFile;
    std::unique_ptr<StndlPluginFrameWnd> mainWindow;
    std::unique_ptr<StndlInstanceLock> instanceLock;
    std::unique_ptr<StndlInstanceChannel> instanceChannel;
    bool initialised = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StndlPluginApp)
};

} // namespace cmn
