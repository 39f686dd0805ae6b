/*
 * Builds the product editor for a saved state in a standalone session, then walks it to record
 * where the user-facing parts lie in editor coordinates, along with pictures of the pop-ups and
 * questions as they draw themselves. Each step opens one thing (the low band's hover pop-up, the
 * side-panel menu, the preset combo's pop-up, the two preset questions), reads it, closes it and
 * pumps messages. That way each later step starts from a settled editor with nothing modal left
 * open. If the processor's editor is not a SorvaneEditor, the map comes back with every field at
 * its default.
 */
#include "tests/standalone/e2e/UserFlowMap.h"

#include "editor_frame/editor/MainMenu.h"
#include "editor_frame/toolbar/PluginToolbar.h"
#include "eq_editor/BandPopup.h"
#include "plugin_core/presets/AskUserAboutDelete.h"
#include "plugin_core/presets/AskUserAboutPresetName.h"
#include "plugin_core/resources/FrameworkKeys.h"
#include "product/editor/editor/SorvaneEditor.h"
#include "product/editor/editor/SorvanePanel.h"
#include "standalone/PluginFactory.h"
#include "tests/support/MessagePump.h"
#include "tests/support/ScopedStandalone.h"

namespace sorvane_test
{

UserFlowMap mapUserFlows(const juce::MemoryBlock& state, const std::function<void(const juce::File&)>& addPresets)
{
    // The menu has the application's rows only in the application.
    ScopedStandalone standalone;
    std::unique_ptr<juce::AudioProcessor> processor(createPluginFilter());
    processor->disableNonMainBuses();
    processor->setStateInformation(state.getData(), (int) state.getSize());
    // Lets messages posted while the state was loaded run before the editor is built on that
    // state.
    flushMessages(100);
    std::unique_ptr<SorvaneEditor> editor(dynamic_cast<SorvaneEditor*>(processor->createEditor()));
    UserFlowMap map;
    if (editor == nullptr)
        return map;
    flushMessages(100);
    // Every rectangle in the map passes through this helper, which converts a component's own
    // bounds into the editor's coordinate space so that all entries can be compared and clicked
    // alike.
    auto place = [&](juce::Component& c) { return editor->getLocalArea(&c, c.getLocalBounds()); };

    auto& toolbar = *editor->getToolbar();
    map.menuButton = place(toolbar.getMenuButton());
    map.saveAsButton = place(toolbar.getSaveAsButton());
    map.deleteButton = place(toolbar.getDeleteButton());
    map.presetCombo = place(toolbar.getPresetCombo());

    if (auto* panel = dynamic_cast<SorvanePanel*>(editor->getMainPanel()))
    {
        auto& sideChain = *panel->sideChainPanel;
        auto& controls = sideChain.getControlsPanel();
        map.auditionButton = place(*controls.auditionButton);
        // The full width of the controls panel, captionHeight tall, starting at the caption's top.
        map.restSpot = editor->getLocalArea(&controls, juce::Rectangle<int>(0, controls.getCaptionTop(), controls.getWidth(),
                                                                            SideChainPanel::ControlsPanel::captionHeight));

        // The hover test, pointed at the low band's handle, opens that band's pop-up.
        auto& overlay = *sideChain.getEqPanel()->getOverlay();
        auto& handle = overlay.getBandLayer(0).getDragger().button;
        map.lowBandHandle = place(handle);
        // Halves both sides about the same centre: a 20×20 handle gives a 10×10 box with the same
        // middle.
        map.lowBandHandleMiddle = map.lowBandHandle.withSizeKeepingCentre(map.lowBandHandle.getWidth() / 2,
                                                                          map.lowBandHandle.getHeight() / 2);
        const auto handleShot = editor->createComponentSnapshot(map.lowBandHandleMiddle);
        // The snapshot is taken before any hover, so this is the handle's own colour with no
        // pop-up over it.
        map.lowBandHandleColour = handleShot.getPixelAt(handleShot.getWidth() / 2, handleShot.getHeight() / 2);
        const auto onHandle = handle.localPointToGlobal(handle.getLocalBounds().toFloat().getCentre());
        // Replaces the overlay's pointer source with the handle's centre in screen coordinates and
        // no button down, so the hover test sees the pointer resting there.
        overlay.pointerState = [onHandle] { return peq::OverlayPanel::PointerState { onHandle, false }; };
        overlay.checkMousePosition();
        flushMessages(50);
        // If no pop-up opened, or it has no frequency field, both the field's place and its
        // colours stay at their defaults.
        if (auto* popup = overlay.getPopup(); popup != nullptr && popup->getFreqField() != nullptr)
        {
            auto& field = *popup->getFreqField();
            map.lowBandFreqField = place(field);
            // The field draws nothing of its own without the focus: the pop-up's body shows
            // through, and the focus lays the pop-up's highlight over it.
            const auto shot = popup->createComponentSnapshot(popup->getLocalArea(&field, field.getLocalBounds()));
            juce::Image::BitmapData pixels(shot, juce::Image::BitmapData::readOnly);
            // One pixel in from the corner, clear of any edge drawn around the field.
            const auto body = pixels.getPixelColour(1, 1);
            // An opaque body under a pop-up alpha of 0.9 gives a colour with alpha 0.9.
            map.lowBandField = body.withMultipliedAlpha(popup->getAlpha());
            map.lowBandFieldFocused = body.overlaidWith(popup->getPopupLookAndFeel().highlight).withMultipliedAlpha(popup->getAlpha());
        }
        // Moves the pointer far off every screen so the hover ends and the pop-up closes before
        // the menu is read.
        overlay.pointerState = [] { return peq::OverlayPanel::PointerState { { -1.0e6f, -1.0e6f }, false }; };
        overlay.checkMousePosition();
        flushMessages(50);
    }

    auto& sidePanel = *editor->getSidePanel();
    // Without animation the panel reaches its place at once, so a single flush is enough before
    // its parts are measured.
    sidePanel.animateMoves = false;
    sidePanel.showOrHide(true);
    flushMessages(50);
    map.menuHeader = place(*sidePanel.getTitleBarComponent());
    if (auto* content = dynamic_cast<cmn::PluginEditor::MainMenuContent*>(sidePanel.getContent()))
    {
        auto& list = content->getList();
        // Row i of the list is read as menu item i. Items with the same name keep only the last
        // row.
        for (int row = 0; row < (int) editor->getMenuItems().size(); ++row)
            map.menuRows[editor->getMenuItems()[(size_t) row].name] = editor->getLocalArea(&list, list.getRowPosition(row, true));
    }
    sidePanel.showOrHide(false);
    flushMessages(50);

    auto& manager = *editor->getPresetManager();
    // With the default empty function this step is skipped. The rescan lets the combo's menu
    // include the files just written.
    if (addPresets)
    {
        addPresets(manager.getPresetFolderPath());
        manager.rescanPresets();
    }
    // The pop-up is the modal child of the editor, with one component for each item of the
    // menu the combo built, in the menu's order. It is read at once: a pop-up of a program that
    // is not in the foreground soon closes itself.
    auto& combo = toolbar.getPresetCombo();
    combo.showPopup();
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it(combo.getLastShownMenu()); it.next();)
        texts.add(it.getItem().text);
    auto* popup = juce::Component::getCurrentlyModalComponent();
    // Accepts the modal component only if the combo's pop-up sits in the editor and has one child
    // per iterated item. Then child i matches text i. Otherwise presetItems stays empty and
    // presetPopup stays null.
    if (popup != nullptr && popup->getParentComponent() == editor.get() && popup->getNumChildComponents() == texts.size())
    {
        for (int i = 0; i < texts.size(); ++i)
            map.presetItems[texts[i]] = place(*popup->getChildComponent(i));
        // A transparent, editor-sized picture with the pop-up drawn at its own position, so it
        // lines up with the item rectangles.
        map.presetPopup = juce::Image(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g(map.presetPopup);
        g.drawImageAt(popup->createComponentSnapshot(popup->getLocalBounds()), popup->getX(), popup->getY());
    }
    juce::PopupMenu::dismissAllActiveMenus();
    flushMessages(100);

    cmn::PluginPresetManager::askPresetName(&manager, nullptr);
    flushMessages(50);
    // Finds the question among the editor's children by the dialog type and then by its content
    // type.
    for (auto* child : editor->getChildren())
        if (auto* dialog = dynamic_cast<cmn::FullClientDialog*>(child))
            if (auto* question = dynamic_cast<cmn::PluginPresetManager::AskUserAboutPresetName*>(dialog->getContent()))
            {
                map.presetNameField = place(question->nameEditor);
                map.presetQuestion = juce::Image(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
                juce::Graphics g(map.presetQuestion);
                g.drawImageAt(dialog->createComponentSnapshot(dialog->getLocalBounds()), dialog->getX(), dialog->getY());
            }
    // Closes the question so the Delete question is the only dialog in the next step.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    flushMessages(100);

    // Shown as the toolbar's Delete shows it; where its parts lie does not depend on the preset.
    auto* deleteQuestion = new cmn::PluginPresetManager::AskUserAboutDelete(editor.get(), &manager,
                                                                           cmn::keys::defaultPresetUid);
    cmn::FullClientDialog::launch(editor.get(), "Delete Preset", deleteQuestion, { true, true });
    flushMessages(50);
    for (auto* child : editor->getChildren())
        if (auto* dialog = dynamic_cast<cmn::FullClientDialog*>(child))
            if (auto* question = dynamic_cast<cmn::PluginPresetManager::AskUserAboutDelete*>(dialog->getContent()))
            {
                map.deletePresetOk = place(question->okButton);
                map.deletePresetCancel = place(question->cancelButton);
                map.deleteQuestion = juce::Image(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
                juce::Graphics g(map.deleteQuestion);
                g.drawImageAt(dialog->createComponentSnapshot(dialog->getLocalBounds()), dialog->getX(), dialog->getY());
            }
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    flushMessages(100);

    // Destroys the editor while the processor still exists, and lets any messages it leaves behind
    // run before returning.
    editor.reset();
    flushMessages(50);
    return map;
}

} // namespace sorvane_test
