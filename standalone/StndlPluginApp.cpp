#include "standalone/StndlPluginApp.h"

#include "plugin_core/resources/FrameworkKeys.h"
#include "standalone/HostIntegration.h"

namespace cmn
{

StndlPluginApp::StndlPluginApp()
{
    appProperties.setStorageParameters(host::standaloneSettingsOptions());
}

StndlPluginApp::~StndlPluginApp()
{
    mainWindow = nullptr;
}

const juce::String StndlPluginApp::getApplicationName()    { return keys::productName; }
const juce::String StndlPluginApp::getApplicationVersion() { return "2.3.0"; }
bool StndlPluginApp::moreThanOneInstanceAllowed()          { return false; }

StndlPluginFrameWnd* StndlPluginApp::createWindow()
{
    return new StndlPluginFrameWnd(getApplicationName(), host::windowBackgroundColour(),
                                   appProperties.getUserSettings());
}

void StndlPluginApp::initialise(const juce::String&)
{
    initialised = true;

    mainWindow.reset(createWindow());
    mainWindow->setVisible(true);

    const auto socketFile = StndlInstanceChannel::socketFileFor(
        appProperties.getUserSettings()->getFile());
    instanceChannel = std::make_unique<StndlInstanceChannel>(socketFile, [](const juce::String& commandLine)
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->anotherInstanceStarted(commandLine);
    });

    if (! instanceChannel->start())
        juce::Logger::writeToLog("A second launch of the application will not be able to bring this window to the front: "
                                 "the channel " + socketFile.getFullPathName() + " could not be opened.");
}

void StndlPluginApp::shutdown()
{
    if (! initialised)
    {
        // This launch found the application already running; hand the running instance the
        // command line so that it comes to the front, and end without a window.
        const auto socketFile = StndlInstanceChannel::socketFileFor(
            host::standaloneSettingsOptions().getDefaultFile());
        if (! StndlInstanceChannel::sendToRunningInstance(socketFile, getCommandLineParameters()))
            juce::Logger::writeToLog("The application is already running.");
        return;
    }

    instanceChannel = nullptr;
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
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

void StndlPluginApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        if (auto* holder = mainWindow->getPluginHolder())
            holder->savePluginState();

    if (dismissModalComponents() > 0)
    {
        juce::Timer::callAfterDelay(100, []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    quit();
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
