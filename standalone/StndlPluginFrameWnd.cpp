#include "standalone/StndlPluginFrameWnd.h"

#include "standalone/HostIntegration.h"
#include "standalone/StndlPluginClientWnd.h"
#include "standalone/WindowPlacement.h"

namespace cmn
{

StndlPluginFrameWnd::StndlPluginFrameWnd(const juce::String& title, juce::Colour backgroundColour,
                                         juce::PropertySet* settingsToUse)
    : juce::DocumentWindow(title, backgroundColour, juce::DocumentWindow::allButtons, false)
{
    setTitleBarButtonsRequired(juce::DocumentWindow::allButtons, false);
    setUsingNativeTitleBar(true);
    // When the system gives the window the focus, the window would take it from the editor it
    // shows, whose shortcuts would then be lost until a click; it passes the focus on instead.
    setWantsKeyboardFocus(false);

    pluginHolder = std::make_unique<StndlPluginHolder>(settingsToUse);

    setLookAndFeel(&host::sharedLookAndFeel());

    setContentOwned(new StndlPluginClientWnd(*this), true);

    placeWindow(settingsToUse);

    if (auto* processor = pluginHolder->processor.get())
        if (auto* editor = processor->getActiveEditor())
            setResizable(editor->isResizable(), false);

    // The native window is made once the message loop runs, so the window comes up complete.
    juce::Component::SafePointer<StndlPluginFrameWnd> safeThis(this);
    juce::MessageManager::callAsync([safeThis]
    {
        if (safeThis != nullptr)
            safeThis->addToDesktop();
    });
}

StndlPluginFrameWnd::~StndlPluginFrameWnd()
{
    // The editor makes its own look and feel the default while it exists; give JUCE's back
    // before the editor goes.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);

    if (pluginHolder != nullptr)
    {
        if (auto* settings = pluginHolder->settings)
        {
            settings->setValue(posXKey, getX());
            settings->setValue(posYKey, getY());
        }

        pluginHolder->player.setProcessor(nullptr);
    }

    clearContentComponent();
    pluginHolder = nullptr;
    setLookAndFeel(nullptr);
}

void StndlPluginFrameWnd::placeWindow(juce::PropertySet* settings)
{
    int x = WindowPlacement::noPosition, y = WindowPlacement::noPosition;
    if (settings != nullptr)
    {
        x = WindowPlacement::readCoordinate(*settings, posXKey);
        y = WindowPlacement::readCoordinate(*settings, posYKey);
    }

    const auto pos = WindowPlacement::choose(x, y, getWidth(), getHeight(),
                                             WindowPlacement::currentDisplays());
    setBoundsConstrained({ pos.x, pos.y, getWidth(), getHeight() });
}

void StndlPluginFrameWnd::moved()
{
    juce::DocumentWindow::moved();

    // Kept current while the window is on screen, so a crash still reopens it where it was.
    if (isOnDesktop() && pluginHolder != nullptr)
        if (auto* settings = pluginHolder->settings)
        {
            settings->setValue(posXKey, getX());
            settings->setValue(posYKey, getY());
        }
}

void StndlPluginFrameWnd::closeButtonPressed()
{
    if (pluginHolder != nullptr)
        pluginHolder->savePluginState();

    juce::JUCEApplicationBase::quit();
}

} // namespace cmn
