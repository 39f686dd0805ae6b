#include "standalone/StndlPluginApp.h"

#include "plugin_core/resources/FrameworkKeys.h"
#include "standalone/HostIntegration.h"
#include "standalone/StndlPluginClientWnd.h"
#include "editor_frame/editor/UpdateCommand.h"
#include "engine/threads/LetGoThreads.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace cmn
{

StndlPluginApp::StndlPluginApp() = default;

StndlPluginApp::~StndlPluginApp()
{
    mainWindow = nullptr;
    settingsFile = nullptr;
}

const juce::String StndlPluginApp::getApplicationName()    { return keys::productName; }
const juce::String StndlPluginApp::getApplicationVersion() { return "2.3.0"; }

// JUCE's own instance check takes one lock for the whole machine, in the shared temporary
// folder: one user's instance would keep every other user's launch out, and anyone could block
// it. The application keeps to one instance per user itself (see initialise).
bool StndlPluginApp::moreThanOneInstanceAllowed()          { return true; }

StndlSettingsFile& StndlPluginApp::getSettingsFile()
{
    if (settingsFile == nullptr)
        settingsFile = std::make_unique<StndlSettingsFile>(host::standaloneSettingsOptions());
    return *settingsFile;
}

StndlPluginFrameWnd* StndlPluginApp::createWindow()
{
    return new StndlPluginFrameWnd(getApplicationName(), host::windowBackgroundColour(),
                                   &getSettingsFile());
}

bool StndlPluginApp::becomeTheRunningInstance(const juce::File& settingsPath)
{
    instanceLock = std::make_unique<StndlInstanceLock>(StndlInstanceLock::lockFileFor(settingsPath));
    if (instanceLock->tryAcquire())
        return true;

    const auto lockProblem = instanceLock->getProblem();
    instanceLock = nullptr;

    if (lockProblem.isNotEmpty())
    {
        juce::Logger::writeToLog("The application cannot tell whether it already runs (" + lockProblem
                                 + "); it starts anyway.");
        return true;
    }

    // Another instance of this user holds the lock: bring it to the front and end. It opens its
    // channel right after taking the lock, so a short wait covers an instance still starting.
    const auto socketFile = StndlInstanceChannel::socketFileFor(settingsPath);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) reachRunningInstanceMs;
    for (;;)
    {
        if (StndlInstanceChannel::sendToRunningInstance(socketFile, getCommandLineParameters()))
            return false;
        if (juce::Time::getMillisecondCounter() > end)
            break;
        juce::Thread::sleep(100);
    }

    juce::Logger::writeToLog("Another instance of the application holds " + settingsPath.getParentDirectory().getFullPathName()
                             + " but does not answer on " + socketFile.getFullPathName() + "; this one starts anyway.");
    return true;
}

void StndlPluginApp::initialise(const juce::String&)
{
    quitSignals = std::make_unique<QuitSignalWatcher>([](int)
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });

    const auto settingsPath = host::standaloneSettingsOptions().getDefaultFile();
    if (! becomeTheRunningInstance(settingsPath))
    {
        setApplicationReturnValue(0);
        quit();
        return;
    }

    initialised = true;

    if (instanceLock != nullptr)
    {
        const auto socketFile = StndlInstanceChannel::socketFileFor(settingsPath);
        instanceChannel = std::make_unique<StndlInstanceChannel>(socketFile, [](const juce::String& commandLine)
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->anotherInstanceStarted(commandLine);
        });

        if (! instanceChannel->start())
            juce::Logger::writeToLog("A second launch of the application will not be able to bring this window to the front: "
                                     "the channel " + socketFile.getFullPathName() + " could not be opened.");
    }

    mainWindow.reset(createWindow());
    mainWindow->setVisible(true);

    // After the posted call that puts the window on the desktop.
    juce::Component::SafePointer<StndlPluginFrameWnd> window(mainWindow.get());
    juce::MessageManager::callAsync([window]
    {
        if (window != nullptr)
            offerAudioSettingsIfNoDevice(*window);
    });
}

bool StndlPluginApp::offerAudioSettingsIfNoDevice(StndlPluginFrameWnd& window)
{
    auto* holder = window.getPluginHolder();
    auto* content = dynamic_cast<StndlPluginClientWnd*>(window.getContentComponent());
    if (holder == nullptr || content == nullptr || content->getEditor() == nullptr)
        return false;
    if (holder->getAudioDeviceProblem().isEmpty())
        return false;

    holder->showAudioSettingsDialog(*content->getEditor());
    return true;
}

void StndlPluginApp::shutdown()
{
    if (! initialised)
    {
        quitSignals = nullptr;
        return;
    }

    // The last wait at quit, for the threads the program let go, ends at the latest when the
    // longest single bound among the waits at quit (that of a stopped update-check probe) has
    // passed since this point. The waits before it, as the window goes (its workers, the probe it
    // stops), each keep a bound of their own, so that a quit can take up to those bounds added up.
    const auto waitsEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(UpdateCommand::probeStopTimeoutMs);

    // Everything is stored and the file written before any thread is stopped.
    if (mainWindow != nullptr)
        if (auto* holder = mainWindow->getPluginHolder())
            holder->savePluginState();
    mainWindow = nullptr;
    if (settingsFile != nullptr)
        settingsFile->saveIfNeededAndReport();

    instanceChannel = nullptr;
    instanceLock = nullptr;
    quitSignals = nullptr;

    // The last step: the threads the program let go (workers still finishing a pass, the update
    // check's requests and their stops) end before the framework's teardown and the exit
    // handlers pull static state from under them. One that has not ended in time (a host-name
    // lookup that no name server answers can hold a request for many seconds) is left behind:
    // the program then ends right here, without that teardown, since everything is stored and
    // every file written and closed by now.
    const auto leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(waitsEnd - std::chrono::steady_clock::now()).count();
    if (! LetGoThreads::waitUntilNoneRuns((int) std::max<long long>(0, leftMs)))
    {
        juce::Logger::writeToLog("Ending with " + juce::String(LetGoThreads::numberRunning())
                                 + " background thread(s) still running, left behind");
        std::fflush(nullptr);
        std::_Exit(getApplicationReturnValue());
    }
}

void StndlPluginApp::anotherInstanceStarted(const juce::String&)
{
    if (mainWindow == nullptr)
        return;

    auto* content = mainWindow->getContentComponent();
    if (content == nullptr)
        return;

    if (auto* peer = content->getPeer())
        peer->toFront(true);
}

int StndlPluginApp::dismissModalComponents(const std::function<void(juce::Component&)>& dismiss)
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    const int count = modal.getNumModalComponents();

    // Index 0 is the topmost; walking down from the end dismisses the first opened first.
    for (int i = count - 1; i >= 0; --i)
        if (auto* component = modal.getModalComponent(i))
        {
            if (dismiss)
                dismiss(*component);
            else
                component->exitModalState(0);
        }

    return count;
}

bool StndlPluginApp::prepareToQuit(StndlPluginHolder* holder)
{
    if (holder != nullptr)
        holder->savePluginState();

    return dismissModalComponents() == 0;
}

void StndlPluginApp::systemRequestedQuit()
{
    if (prepareToQuit(mainWindow != nullptr ? mainWindow->getPluginHolder() : nullptr))
    {
        quit();
        return;
    }

    // Dialogs were open: they close through the message loop; ask again once they have.
    juce::Timer::callAfterDelay(100, []
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });
}

namespace
{
    juce::JUCEApplicationBase* createStndlPluginApp()
    {
        return new StndlPluginApp();
    }
}

int StndlPluginApp::run(int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createStndlPluginApp;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}

} // namespace cmn
