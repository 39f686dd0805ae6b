/*
 * Implements the plugin's main editor. It owns the toolbar, status bar, right panel, main panel,
 * the floating control panel with its frame, a slide-in main menu, the preset manager and an
 * update checker, and lays them out from top to bottom. The control panel's place is kept on the
 * processor as fractions of the main panel: drags report a screen centre through
 * controlPanelFrameMoved, which stores the fractions, and placeControlPanelFrame turns them back
 * into a clamped position on each resize. The editor also watches desktop focus and its top-level
 * window, so it takes the keyboard focus when nothing else claims it. On destruction it writes the
 * processor state before releasing its parts in a set order.
 */
#include "editor_frame/editor/PluginEditor.h"

#include "controls/look_and_feel/PluginLookAndFeel.h"
#include "editor_frame/about/PluginAboutBox.h"
#include "editor_frame/control_panel/PluginControlPanel.h"
#include "editor_frame/control_panel/PluginControlPanelFrame.h"
#include "editor_frame/editor/MainMenu.h"
#include "editor_frame/editor/UpdateCommand.h"
#include "editor_frame/right_panel/PluginRightPanel.h"
#include "editor_frame/status_bar/PluginStatusBar.h"
#include "editor_frame/toolbar/PluginToolbar.h"
#include "plugin_core/launch/ExternalLauncher.h"
#include "standalone/StndlPluginApp.h"
#include "standalone/StndlPluginFrameWnd.h"
#include "standalone/StndlPluginHolder.h"
#include "standalone/update/VersionCheckResult.h"
#include "standalone/update/VersionIsAppOfDateDialog.h"

namespace cmn
{

namespace
{
    constexpr int toolbarHeight = 30;
    constexpr int statusBarHeight = 30;
    constexpr int sidePanelWidth = 250;
    constexpr int hideRelayoutDelayMs = 250;
    // 40 attempts 50 ms apart give the window up to about two seconds to receive the system focus.
    constexpr int focusAttemptsOnOpening = 40;
    constexpr int focusAttemptIntervalMs = 50;
}

bool PluginEditor::isStandaloneApplication()
{
    // JUCE sets this function pointer only when the binary is a JUCE application, so it is null
    // inside a plugin host.
    return juce::JUCEApplicationBase::createInstance != nullptr;
}

PluginEditor::PluginEditor(PluginProcessor& p)
    : juce::AudioProcessorEditor(p), processor(p)
{
    renderManager = std::make_unique<juce::Render3DManager>(*this);
    renderManager->openGLContext.setContinuousRepainting(true);
    renderManager->openGLContext.setComponentPaintingEnabled(true);

    processor.startAnalysers(false);

    juce::LookAndFeel::setDefaultLookAndFeel(PluginLookAndFeel::getInstance());

    tooltipWindow = std::make_unique<juce::TooltipWindow>(nullptr);
    tooltipWindow->setLookAndFeel(&getLookAndFeel());

    updateCommand = std::make_unique<UpdateCommand>();
    // The update command reaches the checker only through these hooks; startCheck registers the
    // editor as listener so versionCheckFinished receives the result, and does nothing without a
    // checker.
    updateCommand->showMessage = [this](const juce::String& text) { showVersionMessageDialog(this, text); };
    updateCommand->isCheckRunning = [this] {
        return versionChecker != nullptr && (versionChecker->isThreadRunning() || versionChecker->isTimerRunning());
    };
    updateCommand->startCheck = [this] {
        if (versionChecker == nullptr)
            return;
        versionChecker->addListener(this);
        versionChecker->startThread(juce::Thread::Priority::normal);
    };

    // Items come before the menu, and buildMainMenu sets menuFont before creating the content that
    // sizes its rows by it.
    fillMenuItems();
    buildMainMenu();

    toolbar = std::make_unique<PluginToolbar>(*this);
    addAndMakeVisible(*toolbar);

    statusBar = std::make_unique<PluginStatusBar>(*this);
    addAndMakeVisible(*statusBar);

    rightPanel = std::make_unique<PluginRightPanel>(*this);
    addChildComponent(*rightPanel);

    // The preset manager is bound to the toolbar's preset combo, so the toolbar must exist first.
    presetManager = std::make_unique<PluginPresetManager>(processor, &toolbar->getPresetCombo());

    // Removed again in the destructor.
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

PluginEditor::~PluginEditor()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    if (watchedWindow != nullptr)
        watchedWindow->removeComponentListener(this);

    // Open dialogs end with result 0 before the state is written; their overlays hold the
    // editor only through safe pointers, so their callbacks may run after it is gone.
    if (auto* modal = juce::ModalComponentManager::getInstanceWithoutCreating())
        modal->cancelAllModalComponents();

    // The state is written while every part still exists.
    processor.writeStateToXml(processor.getCurrentABState());

    // The tooltip window is detached from the look-and-feel before it is deleted.
    if (tooltipWindow != nullptr)
        tooltipWindow->setLookAndFeel(nullptr);
    tooltipWindow.reset();
    setLookAndFeel(nullptr);

    processor.stopAnalysers();

    updateCommand.reset();
    versionChecker.reset();
    statusBar.reset();
    // The control panel goes before its frame, as the frame's destructor requires.
    controlPanel.reset();
    controlPanelFrame.reset();
    mainPanel.reset();
    menuItems.clear();
    toolbar.reset();
    rightPanel.reset();
    sidePanel.reset();
    presetManager.reset();
    renderManager.reset();
}

//==============================================================================
void PluginEditor::fillMenuItems()
{
    juce::Component::SafePointer<PluginEditor> self(this);
    const bool standalone = isStandaloneApplication();

    // A standalone build gets six items, with audio settings first and Quit last; a plugin gets
    // the middle four.
    if (standalone)
        menuItems.push_back({ "Audio/MIDI Settings...", [this] { showAudioSettings(); } });
    menuItems.push_back({ "Reset to defaults", [this] {
                             if (presetManager != nullptr)
                                 presetManager->selectPreset(1);
                         } });
    menuItems.push_back({ "Open preset folder...", [this] { openPresetFolder(); } });
    // The check is posted again to the message loop and runs only if the editor, its update
    // command and a version checker all still exist.
    menuItems.push_back({ "Check for latest update...", [self] {
                             juce::MessageManager::callAsync([self] {
                                 // Without a version checker there is nothing to check: no probe.
                                 if (self != nullptr && self->updateCommand != nullptr
                                     && self->versionChecker != nullptr)
                                     self->updateCommand->run();
                             });
                         } });
    menuItems.push_back({ "About...", [this] { showAboutBox(); } });
    if (standalone)
        menuItems.push_back({ "Quit", [this] { quitApplication(); } });
}

void PluginEditor::buildMainMenu()
{
    sidePanel = std::make_unique<PluginSidePanel>("Panel", sidePanelWidth, true, nullptr, true);
    sidePanel->setShadowWidth(0);
    sidePanel->setDismissOverlayEnabled(true);

    auto* header = new MainMenuHeader(*this);
    // The title bar takes the header's own 60-px height.
    sidePanel->titleBarHeight = header->getHeight();
    sidePanel->setTitleBarComponent(header, true, true);

    const auto& laf = *PluginLookAndFeel::getInstance();
    // menuFont must be set here, before the content reads it for its row height.
    menuFont = laf.regularFont.withHeight(laf.regularFont.getHeight() * 1.1f);

    sidePanel->setContent(new MainMenuContent(*this), true);

    addAndMakeVisible(*sidePanel);

    // A moving side panel triggers a full relayout.
    sidePanel->onPanelMove = [this] { resized(); };
    // On showing, the editor relays out at once and moves accessibility focus into the panel; on
    // hiding, it relays out 250 ms later, a repeated hide replaces the pending call, and the call
    // is dropped if the editor goes first.
    sidePanel->onPanelShowHide = [this](bool showing) {
        if (showing)
        {
            resized();
            if (auto* handler = sidePanel->getAccessibilityHandler())
                handler->grabFocus();
            return;
        }
        relayoutAfterHide.start(hideRelayoutDelayMs, [this] { resized(); });
    };
}

void PluginEditor::showAudioSettings()
{
    juce::Component::SafePointer<PluginEditor> self(this);
    // Runs later from the message loop and needs the standalone frame window; inside a plugin host
    // none is found, so nothing happens.
    juce::MessageManager::callAsync([self] {
        if (self == nullptr)
            return;
        auto* window = self->findParentComponentOfClass<StndlPluginFrameWnd>();
        if (window == nullptr)
            return;
        if (auto* holder = window->getPluginHolder())
            holder->showAudioSettingsDialog(*self);
    });
}

void PluginEditor::openPresetFolder()
{
    if (presetManager == nullptr)
        return;
    // The folder is created if missing, then opened only when its path is non-empty and it is a
    // directory.
    presetManager->ensurePresetFolder();
    const auto folder = presetManager->getPresetFolderPath();
    if (folder.getFullPathName().isNotEmpty() && folder.isDirectory())
        ExternalLauncher::getCurrent().openFile(folder);
}

void PluginEditor::showAboutBox()
{
    auto* box = new PluginAboutBox(*this);
    box->setSize(400, 400);
    FullClientDialog::Options options;
    options.showDismissButton = true;
    options.closeOnOutsideClick = true;
    FullClientDialog::launch(this, "About", box, options);
}

void PluginEditor::quitApplication()
{
    if (auto* app = dynamic_cast<StndlPluginApp*>(juce::JUCEApplicationBase::getInstance()))
        app->systemRequestedQuit();
}

//==============================================================================
void PluginEditor::paint(juce::Graphics& g)
{
    const auto& laf = *PluginLookAndFeel::getInstance();
    g.fillAll(laf.windowColour);
    g.setColour(laf.editorColour);
    g.fillRect(0, 0, getWidth(), juce::jmin(getHeight(), toolbarHeight));
}

bool PluginEditor::keyPressed(const juce::KeyPress& key)
{
    // Only Ctrl combinations with an existing frame are handled; everything else returns false so
    // the key is passed on.
    if (controlPanelFrame == nullptr || ! key.getModifiers().isCtrlDown())
        return false;

    // Ctrl+Up collapses an expanded frame and Ctrl+Down expands a collapsed one; the other two
    // cases return false.
    if (key.getKeyCode() == juce::KeyPress::upKey && ! controlPanelFrame->isCollapsed())
    {
        controlPanelFrame->setCollapsed(true);
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::downKey && controlPanelFrame->isCollapsed())
    {
        controlPanelFrame->setCollapsed(false);
        return true;
    }
    return false;
}

void PluginEditor::parentHierarchyChanged()
{
    auto* window = getTopLevelComponent();
    // The listener moves to the new top-level component, so componentBroughtToFront follows
    // whichever window holds the editor.
    if (window != watchedWindow.getComponent())
    {
        if (watchedWindow != nullptr)
            watchedWindow->removeComponentListener(this);
        watchedWindow = window;
        window->addComponentListener(this);
    }
    auto* peer = getPeer();
    // A new peer (first showing or a new window) starts a fresh round of focus attempts.
    if (peer != nullptr && peer != focusedPeer)
    {
        focusedPeer = peer;
        focusWhenWindowIsUp(focusAttemptsOnOpening);
    }
}

void PluginEditor::focusWhenWindowIsUp(int attemptsLeft)
{
    // The system gives a window the focus only once it is mapped, which the window's peer does
    // not report: the editor tries until it holds the focus.
    takeUnclaimedKeyboardFocus(true);
    // Starting from 40, attempts happen at 0, 50, …, 1950 ms; they stop early once the editor
    // holds the focus or the peer is gone.
    if (attemptsLeft > 1 && getPeer() != nullptr && ! hasKeyboardFocus(true))
        focusOnOpening.start(focusAttemptIntervalMs, [this, attemptsLeft] { focusWhenWindowIsUp(attemptsLeft - 1); });
}

void PluginEditor::componentBroughtToFront(juce::Component& component)
{
    if (&component == watchedWindow.getComponent())
        takeUnclaimedKeyboardFocus(true);
}

void PluginEditor::globalFocusChanged(juce::Component*)
{
    takeUnclaimedKeyboardFocus(false);
}

void PluginEditor::takeUnclaimedKeyboardFocus(bool windowJustCameUp)
{
    auto* peer = getPeer();
    // Nothing happens without a window, while hidden or while a modal component blocks the editor.
    if (peer == nullptr || ! isShowing() || isCurrentlyBlockedByAnotherModalComponent())
        return;
    // Focus held by a part of the editor, or by another window, stays where it is. With the
    // focus nowhere, the window must hold the system's focus (else another program has it),
    // unless it has only just come up.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // For example, focus on the top-level window itself (a parent of the editor) is taken over,
    // while focus on the preset combo or on another window is left alone.
    if (focused != nullptr ? ! focused->isParentOf(this) : ! (windowJustCameUp || peer->isFocused()))
        return;
    grabKeyboardFocus();
}

void PluginEditor::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The size is stored only when rememberSize is set and it actually changed.
    if (rememberSize && (processor.editorWidth != w || processor.editorHeight != h))
    {
        processor.editorWidth = w;
        processor.editorHeight = h;
        // The size is part of the saved state: a host (the standalone one writes its settings
        // file a few seconds after a change) learns that the state changed.
        processor.updateHostDisplay(juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged(true));
    }

    juce::Rectangle<int> area(0, 0, w, h);
    // Example: at 1024×600 the toolbar spans y 0–30, the status bar y 570–600, and the remaining
    // area is 1024×540 at y 30.
    const auto t = juce::jmin(h, toolbarHeight);
    if (toolbar != nullptr)
        toolbar->setBounds(0, 0, w, t);
    area.removeFromTop(t);

    const auto s = juce::jmin(area.getHeight(), statusBarHeight);
    if (statusBar != nullptr)
        statusBar->setBounds(area.removeFromBottom(s));
    else
        area.removeFromBottom(s);

    if (rightPanel != nullptr)
    {
        const auto rw = rightPanel->getWidth();
        // The right panel is placed even while hidden and keeps its own width, but takes space
        // from the main area only when visible.
        rightPanel->setBounds(w - rw, t, rw, area.getHeight());
        if (rightPanel->isVisible())
            area.removeFromRight(juce::jmin(w, rw));
    }

    layoutMainArea(area);
    // The frame is placed after the main panel, so its fractions apply to the new bounds.
    placeControlPanelFrame();
}

//==============================================================================
bool PluginEditor::isInterestedInFileDrag(const juce::StringArray& files)
{
    if (presetManager == nullptr)
        return false;
    const auto extension = processor.getPresetFileExtension();
    // One file with the preset extension, compared without case, is enough.
    for (const auto& path : files)
        if (juce::File(path).getFileExtension().equalsIgnoreCase(extension))
            return true;
    return false;
}

void PluginEditor::filesDropped(const juce::StringArray& files, int, int)
{
    if (presetManager != nullptr)
        presetManager->filesDropped(files);
}

//==============================================================================
int PluginEditor::getLogoResourceId()
{
    return processor.getLogoResourceId();
}

void PluginEditor::getSizeLimits(int& minW, int& minH, int& maxW, int& maxH)
{
    // With a control panel, the minimum width is its width plus 120 and the minimum height is 600
    // standalone or its height plus 200; for example, a 400×200 panel gives 520×400 in a plugin.
    // Without one, the minimum is 1024×600.
    maxW = maxH = 10000;
    if (controlPanel != nullptr)
    {
        minW = controlPanel->getWidth() + 120;
        minH = isStandaloneApplication() ? 600 : controlPanel->getHeight() + 200;
        return;
    }
    minW = 1024;
    minH = 600;
}

PluginPanel* PluginEditor::createMainPanel()
{
    return new PluginPanel(*this);
}

PluginControlPanelFrame* PluginEditor::createControlPanelFrame(PluginEditor& editor, PluginControlPanel& panel)
{
    return new PluginControlPanelFrame(editor, panel);
}

std::vector<PluginEditor::MenuItem>& PluginEditor::getMenuItems()
{
    return menuItems;
}

void PluginEditor::layoutMainArea(juce::Rectangle<int>& area)
{
    if (mainPanel != nullptr)
        mainPanel->setBounds(area);
}

void PluginEditor::placeControlPanelFrame()
{
    if (controlPanelFrame == nullptr)
        return;

    // Fractions refer to the main panel, or to the whole editor when there is none.
    const auto r = mainPanel != nullptr ? mainPanel->getBounds() : getLocalBounds();
    const auto fw = controlPanelFrame->getWidth();
    const auto fh = controlPanelFrame->getHeight();
    const auto cx = juce::roundToInt((float) r.getWidth() * processor.controlPanelX);
    const auto cy = juce::roundToInt((float) r.getHeight() * processor.controlPanelY);

    // The frame is centred at the stored fractions, then clamped inside r; for example, r 1024×540
    // at (0, 30) with X 0.9 and a 404-wide frame gives cx 922 and x 720, clamped to 620.
    auto x = r.getX() + cx - fw / 2;
    x = juce::jmax(x, r.getX());
    x = juce::jmin(x, r.getX() + r.getWidth() - fw);
    auto y = r.getY() + cy - fh / 2;
    y = juce::jmax(y, r.getY());
    y = juce::jmin(y, r.getY() + r.getHeight() - fh);

    controlPanelFrame->setTopLeftPosition(x, y);
}

void PluginEditor::controlPanelFrameMoved(juce::Point<int> screenCentre)
{
    if (controlPanel == nullptr)
    {
        // Without a control panel, the fractions reset to 0.
        processor.controlPanelX = 0.0f;
        processor.controlPanelY = 0.0f;
    }
    else
    {
        juce::Component& reference = mainPanel != nullptr ? static_cast<juce::Component&>(*mainPanel) : *this;
        // The screen point becomes local to the reference and then a fraction of its size; for
        // example, 512 on a width of 1024 gives 0.5. Fractions are clamped to 0–1, and a zero size
        // gives 0.
        const auto local = reference.getLocalPoint(nullptr, screenCentre);
        const auto fx = reference.getWidth() > 0 ? (float) local.x / (float) reference.getWidth() : 0.0f;
        const auto fy = reference.getHeight() > 0 ? (float) local.y / (float) reference.getHeight() : 0.0f;
        processor.controlPanelX = juce::jlimit(0.0f, 1.0f, fx);
        processor.controlPanelY = juce::jlimit(0.0f, 1.0f, fy);
    }
    // The frame is re-placed at once from the stored fractions.
    placeControlPanelFrame();
}

//==============================================================================
void PluginEditor::versionCheckFinished(PluginLatestVersionChecker* checker)
{
    showVersionCheckResult(this, checker);
}

void PluginEditor::setVersionChecker(std::unique_ptr<PluginLatestVersionChecker> checker)
{
    // Takes ownership; the update command hooks read this pointer at each call, so a later
    // replacement is picked up.
    versionChecker = std::move(checker);
}

void PluginEditor::setMainPanel(PluginPanel* panel)
{
    // Takes ownership and deletes any previous main panel.
    mainPanel.reset(panel);
}

void PluginEditor::setControlPanel(PluginControlPanel* panel)
{
    // Takes ownership and deletes any previous control panel.
    controlPanel.reset(panel);
}

void PluginEditor::setControlPanelFrame(PluginControlPanelFrame* frame)
{
    // Takes ownership and deletes any previous frame.
    controlPanelFrame.reset(frame);
}

} // namespace cmn
