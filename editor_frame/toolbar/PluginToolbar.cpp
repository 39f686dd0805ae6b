/*
 * Builds the editor's top toolbar and keeps its buttons in step with the processor's undo history,
 * its A/B states and the current preset. Undo, redo, A/B switching and syncing, and preset
 * stepping act at once. Saving, deleting, help and the muted-input notice are deferred to a later
 * message-loop turn, guarded by a SafePointer. Any broadcast from the undo manager or the preset
 * combo runs refreshStates, which recomputes every enabled and toggle state from the processor and
 * preset manager. resized centres the combo and lays the other buttons out on either side of it.
 */
#include "editor_frame/toolbar/PluginToolbar.h"

#include "editor_frame/editor/PluginEditor.h"
#include "editor_frame/images/ImageResources.h"
#include "plugin_core/launch/ExternalLauncher.h"
#include "plugin_core/presets/AskUserAboutDelete.h"
#include "plugin_core/resources/EmbeddedResources.h"
#include "standalone/StndlPluginClientWnd.h"

namespace cmn
{

namespace
{
    // Fixed pixel widths of the preset combo and of the previous and next buttons, and the gap
    // between those buttons and the combo.
    constexpr int comboWidth = 260;
    constexpr int stepButtonWidth = 30;
    constexpr int edgeGap = 4;

    // Makes an icon button with a tooltip and a click action and adds it to owner, shown or
    // hidden; the caller keeps ownership.
    std::unique_ptr<juce::DrawableButton> makeButton(juce::Component& owner, int resourceId, const juce::String& tip,
                                                     std::function<void()> action, bool visible = true)
    {
        auto button = makeIconButton(resourceId);
        button->setTooltip(tip);
        button->onClick = std::move(action);
        if (visible)
            owner.addAndMakeVisible(*button);
        else
            owner.addChildComponent(*button);
        return button;
    }

    // Runs `work` on a later turn of the message loop while the toolbar still exists.
    template <typename Work>
    void deferred(PluginToolbar* toolbar, Work work)
    {
        juce::Component::SafePointer<PluginToolbar> self(toolbar);
        juce::MessageManager::callAsync([self, work] {
            if (self != nullptr)
                work(*self);
        });
    }
}

// Fills the whole button with a red rounded rectangle whose corner radii are an eighth of its
// width and height; when the button is pressed, the pressed shade wins over the hover shade.
void PluginToolbar::InputMutedButtonLF::drawDrawableButton(juce::Graphics& g, juce::DrawableButton& button,
                                                           bool isMouseOverButton, bool isButtonDown)
{
    auto colour = juce::Colour(0xffff0000);
    if (isButtonDown)
        colour = juce::Colour(0xffb60000);
    else if (isMouseOverButton)
        colour = juce::Colour(0xffff4848);

    const auto bounds = button.getLocalBounds().toFloat();
    juce::Path shape;
    shape.addRoundedRectangle(bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(),
                              bounds.getWidth() / 8.0f, bounds.getHeight() / 8.0f, true, true, true, true);
    g.setColour(colour);
    g.fillPath(shape);
}

PluginToolbar::PluginToolbar(PluginEditor& ownerEditor)
    : editor(ownerEditor)
{
    setOpaque(true);
    auto& undoManager = editor.getProcessor().undoManager;

    // Opens the editor's side panel, if it has one.
    menuButton = makeButton(*this, resid::toolbarMainMenu, {}, [this] {
        if (auto* panel = editor.getSidePanel())
            panel->showOrHide(true);
    });
    // Undo and redo act on the undo manager directly; its change message then refreshes the button
    // states.
    undoButton = makeButton(*this, resid::toolbarUndo, "Undo", [&undoManager] { undoManager.undo(); });
    redoButton = makeButton(*this, resid::toolbarRedo, "Redo", [&undoManager] { undoManager.redo(); });
    // Saving runs on a later turn, after the click handler has returned.
    saveButton = makeButton(*this, resid::toolbarSavePreset, "Save preset", [this] {
        deferred(this, [](PluginToolbar& t) {
            if (auto* manager = t.editor.getPresetManager())
                manager->saveCurrentPreset();
        });
    });
    saveAsButton = makeButton(*this, resid::toolbarSavePresetAs, "Save preset as", [this] {
        deferred(this, [](PluginToolbar& t) {
            if (auto* manager = t.editor.getPresetManager())
                PluginPresetManager::askPresetName(manager, nullptr);
        });
    });

    syncButton = makeButton(*this, resid::toolbarSyncAB, "Sync settings between two plug-in states",
                            [this] { syncABStates(); });
    aButton = makeButton(*this, resid::toolbarA, "Switch between two plug-in states", [this] { switchABState(false); });
    bButton = makeButton(*this, resid::toolbarB, "Switch between two plug-in states", [this] { switchABState(true); });
    previousButton = makeButton(*this, resid::toolbarPreviousPreset, "Previous preset", [this] { stepPreset(-1); });
    nextButton = makeButton(*this, resid::toolbarNextPreset, "Next preset", [this] { stepPreset(1); });
    deleteButton = makeButton(*this, resid::toolbarDeletePreset, "Delete preset", [this] {
        deferred(this, [](PluginToolbar& t) { t.askAboutDelete(); });
    });

    const auto white = juce::Colours::white;
    inputMutedButton = createSvgButton(resid::toolbarInputMuted, white, white, white, white, white);
    inputMutedButton->setTooltip("Audio input is muted to avoid feedback loop...");
    inputMutedButton->onClick = [this] {
        deferred(this, [](PluginToolbar& t) {
            if (auto* window = t.findParentComponentOfClass<StndlPluginClientWnd>())
                window->notificationAreaClicked();
        });
    };
    // Added hidden; resized places it only while it is visible.
    addChildComponent(*inputMutedButton);
    inputMutedLookAndFeel = std::make_unique<InputMutedButtonLF>();
    // The button holds only a pointer to this look-and-feel, so the destructor detaches it before
    // the object is freed.
    inputMutedButton->setLookAndFeel(inputMutedLookAndFeel.get());

    helpButton = makeButton(*this, resid::toolbarHelp, "Online help", [this] {
        deferred(this, [](PluginToolbar& t) { ExternalLauncher::getCurrent().open(t.editor.getProcessor().getManualUrl()); });
    });

    presetCombo = std::make_unique<PluginPresetCombo>(&editor);
    presetCombo->setOpaque(true);
    presetCombo->addChangeListener(this);
    addAndMakeVisible(*presetCombo);

    // Changes to the undo history update the undo, redo and save buttons through
    // changeListenerCallback.
    undoManager.addChangeListener(this);

    // Queues a change message, so the first refreshStates runs on the message loop after
    // construction and gives every button its initial state.
    presetCombo->sendChangeMessage();
}

PluginToolbar::~PluginToolbar()
{
    // Listeners are removed before any button is destroyed, so no later broadcast reaches freed
    // buttons.
    editor.getProcessor().undoManager.removeChangeListener(this);
    inputMutedButton->setLookAndFeel(nullptr);
    presetCombo->removeChangeListener(this);

    helpButton.reset();
    inputMutedButton.reset();
    inputMutedLookAndFeel.reset();
    saveAsButton.reset();
    saveButton.reset();
    deleteButton.reset();
    nextButton.reset();
    previousButton.reset();
    bButton.reset();
    aButton.reset();
    syncButton.reset();
    redoButton.reset();
    undoButton.reset();
    menuButton.reset();
    presetCombo.reset();
}

void PluginToolbar::paint(juce::Graphics& g)
{
    g.fillAll(PluginLookAndFeel::getInstance()->editorColour);
}

void PluginToolbar::resized()
{
    // The usable area is inset 6 px left and right and 2 px top and bottom, never negative.
    const auto w = juce::jmax(0, getWidth() - 12);
    const auto h = juce::jmax(0, getHeight() - 4);
    const juce::Rectangle<int> usable(6, 2, w, h);

    // The 260-px combo is centred in it: a 1400-px toolbar gives w 1388 and comboX 570.
    const auto comboX = 6 + (w - comboWidth) / 2;
    presetCombo->setBounds(comboX, 2, comboWidth, h);

    if (menuButton->getEdgeIndent() != 7)
        menuButton->setEdgeIndent(7);
    const auto menuWidth = juce::jmin(stepButtonWidth, w);
    menuButton->setBounds(6, 2, menuWidth, h);

    const auto menuRight = 6 + menuWidth;
    // left spans from the menu button to the combo; right spans from the combo to the usable right
    // edge.
    juce::Rectangle<int> left(menuRight, 2, juce::jmax(0, comboX - menuRight), h);
    juce::Rectangle<int> right(comboX + comboWidth, 2, juce::jmax(0, usable.getRight() - (comboX + comboWidth)), h);

    // Working outward from the combo: gap, previous, a half-height gap, sync, a half-height gap,
    // then B and A.
    left.removeFromRight(edgeGap);
    previousButton->setBounds(left.removeFromRight(stepButtonWidth));
    left.removeFromRight(h / 2);
    syncButton->setBounds(left.removeFromRight(h));
    left.removeFromRight(h / 2);
    bButton->setBounds(left.removeFromRight(h));
    aButton->setBounds(left.removeFromRight(h));

    // The block of save and undo buttons is centred in what is left and may stick out past
    // both ends of it; every width taken in it is still limited to what the region has left.
    const auto blockWidth = juce::roundToInt(6.5 * h);
    auto regionLeft = left.getWidth();
    // Each piece is limited to the width the region still has, so once that budget is spent, later
    // pieces come out zero wide.
    auto take = [&regionLeft](juce::Rectangle<int>& from, int amount, bool fromLeft) {
        const auto width = juce::jmax(0, juce::jmin(amount, regionLeft));
        regionLeft -= width;
        return fromLeft ? from.removeFromLeft(width) : from.removeFromRight(width);
    };
    // With h 36 and 356 px left starting at x 36, the block starts at 97. Save takes 97-133, then
    // a 24-px gap, save-as 157-193 and a 36-px gap. Undo 235-271 and redo 289-325 sit in a 90-px
    // sub-block centred in what the block has left.
    juce::Rectangle<int> block(left.getX() + (left.getWidth() - blockWidth) / 2, 2, blockWidth, h);
    saveButton->setBounds(take(block, h, true));
    take(block, (2 * h) / 3, true);
    saveAsButton->setBounds(take(block, h, true));
    take(block, h, true);
    const auto subWidth = juce::roundToInt(2.5 * h);
    juce::Rectangle<int> sub(block.getX() + (block.getWidth() - subWidth) / 2, 2, subWidth, h);
    undoButton->setBounds(take(sub, h, true));
    redoButton->setBounds(take(sub, h, false));

    // On the right: gap, next, a gap, delete, a gap, then help at the far right; the muted-input
    // button is centred in the space between.
    right.removeFromLeft(edgeGap);
    nextButton->setBounds(right.removeFromLeft(stepButtonWidth));
    right.removeFromLeft(h);
    deleteButton->setBounds(right.removeFromLeft(h));
    right.removeFromLeft(h);
    helpButton->setBounds(right.removeFromRight(h));

    if (inputMutedButton->isVisible())
        inputMutedButton->setBounds(right.getX() + (right.getWidth() - h) / 2, 2, h, h);
}

//==============================================================================
void PluginToolbar::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // Broadcasters other than the undo manager and the combo are ignored.
    if (source != &editor.getProcessor().undoManager && source != presetCombo.get())
        return;
    refreshStates();
}

bool PluginToolbar::abStatesEquivalent() const
{
    auto& processor = editor.getProcessor();
    return processor.stateA.isEquivalentTo(&processor.stateB, true);
}

void PluginToolbar::refreshStates()
{
    auto& processor = editor.getProcessor();
    PresetInfo info;
    bool found = false;
    auto* manager = editor.getPresetManager();
    if (manager != nullptr)
        found = manager->findPresetByUid(processor.currentPresetUid, info);
    // Only a found user preset can be saved over or deleted.
    const bool userPreset = found && info.isUser;

    const bool canUndo = processor.undoManager.canUndo();
    const bool canRedo = processor.undoManager.canRedo();

    undoButton->setEnabled(canUndo);
    redoButton->setEnabled(canRedo);
    deleteButton->setEnabled(userPreset);
    // Saving also needs some undo or redo history.
    saveButton->setEnabled(userPreset && (canUndo || canRedo));
    // Preset item ids run from 1 to the manager's item count: previous needs id 2 or more, next
    // needs an id below the count.
    previousButton->setEnabled(found && info.itemId >= 2);
    nextButton->setEnabled(found && manager != nullptr && info.itemId < manager->getItemCount());

    // A and B show the processor's active state without sending click notifications.
    aButton->setToggleState(! processor.bState, juce::dontSendNotification);
    bButton->setToggleState(processor.bState, juce::dontSendNotification);

    syncButton->setEnabled(! abStatesEquivalent());
}

void PluginToolbar::switchABState(bool toB)
{
    auto& clicked = toB ? *bButton : *aButton;
    // Clicking the state that is already active does nothing; the toggle states catch up later
    // through refreshStates.
    if (clicked.getToggleState())
        return;

    auto& processor = editor.getProcessor();
    // Each switch is its own undo transaction, named after the target state.
    processor.undoManager.beginNewTransaction(toB ? "b_state" : "a_state");

    // The action snapshots the live parameters and copies the other element when it is made.
    processor.undoManager.perform(new PluginProcessor::SwitchABStatesAction(processor));
}

void PluginToolbar::syncABStates()
{
    // Identical states need no sync.
    if (abStatesEquivalent())
        return;

    auto& processor = editor.getProcessor();
    processor.undoManager.beginNewTransaction("sync_state");

    // The action refreshes the active element from the live parameters and keeps the inactive
    // element's old content for undo.
    processor.undoManager.perform(new PluginProcessor::CopyABStatesAction(processor));
}

void PluginToolbar::stepPreset(int direction)
{
    auto* manager = editor.getPresetManager();
    if (manager == nullptr)
        return;
    PresetInfo info;
    if (! manager->findPresetByUid(editor.getProcessor().currentPresetUid, info))
        return;
    // Stepping stops at the ends: id 1 with -1, or the last id with +1, selects nothing.
    if (direction < 0 && info.itemId > 1)
        manager->selectPreset(info.itemId - 1);
    else if (direction > 0 && info.itemId < manager->getItemCount())
        manager->selectPreset(info.itemId + 1);
}

void PluginToolbar::askAboutDelete()
{
    auto* manager = editor.getPresetManager();
    if (manager == nullptr)
        return;
    // The dialog opens over the enclosing processor editor; without one, or without a manager or a
    // found current preset, nothing opens.
    auto* owner = presetCombo->findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (owner == nullptr)
        return;
    PresetInfo info;
    if (! manager->findPresetByUid(editor.getProcessor().currentPresetUid, info))
        return;

    auto* question = new PluginPresetManager::AskUserAboutDelete(owner, manager, info.uid);
    // A 500 x 180 question that closes from its dismiss button or from a click outside it.
    question->setSize(500, 180);
    FullClientDialog::Options options;
    options.showDismissButton = true;
    options.closeOnOutsideClick = true;
    FullClientDialog::launch(owner, "Delete Preset", question, options);
}

} // namespace cmn
