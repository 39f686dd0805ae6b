/*
 * Tests the toolbar. They cover button positions at 1500 pixels and at 12, tooltips and icon
 * colours, and enabled states driven by the current preset and the undo history. They also cover
 * undo and redo, A/B switching and sync as undo transactions, Previous/Next order, and how the
 * preset buttons follow save as, save, delete, import and rescan. Preset files are written under
 * the preset folder before makeEditor, so the preset manager finds them when it is made. Loading
 * presets and flushing parameters happen on later message-loop turns, so tests wait with pumpUntil
 * and drainMessages before reading button states. checkPresetButtonsAfter rebuilds processor,
 * folder and editor for each row, so rows cannot affect one another.
 */
#include "tests/editor_frame/frame/FrameTestSupport.h"

#include "editor_frame/toolbar/PluginToolbar.h"
#include "plugin_core/presets/AskUserAboutDelete.h"
#include "plugin_core/presets/AskUserAboutPresetName.h"
#include "plugin_core/presets/AskUserAboutSaveChanges.h"
#include "plugin_core/resources/FrameworkKeys.h"
#include "tests/editor_frame/images/IconPixels.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <vector>

namespace frametest
{
namespace
{

using Rect = juce::Rectangle<int>;

class Toolbar : public FrameFixture
{
protected:
    // Writes a preset file below the preset folder before the editor (and its preset manager)
    // is made.
    juce::String writePreset(const juce::String& relativePath, const juce::String& name, bool isUser)
    {
        // Each call makes a fresh uid and returns it, so tests can select or find the preset. The
        // threshold attribute is a parameter value, and the isUser flag is written only for user
        // presets.
        const auto uid = juce::Uuid().toString();
        juce::XmlElement e("OV_Sorvane");
        e.setAttribute("threshold", "0.125");
        e.setAttribute(cmn::keys::uid, uid);
        e.setAttribute(cmn::keys::presetName, name);
        if (isUser)
            e.setAttribute(cmn::keys::isUser, "1");
        auto file = cmn::getPresetFolder().getChildFile(relativePath);
        file.getParentDirectory().createDirectory();
        e.writeTo(file);
        return uid;
    }

    // Writes a preset below the preset folder that holds the processor's present values.
    void writeLikeTheProcessor(const juce::String& relativePath, const juce::String& name, bool isUser)
    {
        // The preset holds the processor's present values, so loading it later changes no
        // parameter.
        auto e = cmn::PluginPresetManager::makePresetXml(*processor, juce::Uuid().toString(), name);
        if (isUser)
            e->setAttribute(cmn::keys::isUser, "1");
        auto file = cmn::getPresetFolder().getChildFile(relativePath);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE(e->writeTo(file));
    }

    cmn::PluginToolbar& toolbar() { return *editor->getToolbar(); }

    void selectUid(const juce::String& uid)
    {
        // Only sets the current uid and refreshes the toolbar. No preset is loaded and no
        // parameter changes.
        processor->currentPresetUid = uid;
        toolbar().refreshStates();
    }

    // A parameter edit that reaches the undo history (the parameter tree records it when it
    // flushes values, on a timer of its own).
    void makeUndoableEdit(const juce::String& id, float value)
    {
        // A new transaction keeps this edit apart from earlier ones. canUndo is polled because the
        // tree records the change only when it flushes. The final drain lets the toolbar follow
        // the history.
        processor->undoManager.beginNewTransaction();
        processor->parameters.getParameter(id)->setValueNotifyingHost(value);
        ASSERT_TRUE(pumpUntil([&] { return processor->undoManager.canUndo(); }));
        drainMessages();
    }

    int itemIdOf(const juce::String& uid)
    {
        cmn::PresetInfo info;
        // Unknown uids give 0, which is below every item id, so comparisons such as >= 2 come out
        // false.
        return editor->getPresetManager()->findPresetByUid(uid, info) ? info.itemId : 0;
    }

    // The current preset as the preset manager finds it.
    cmn::PresetInfo currentPreset()
    {
        cmn::PresetInfo info;
        // When the uid is not found the info stays default-constructed, so its name is empty and
        // its item id compares as no preset.
        editor->getPresetManager()->findPresetByUid(processor->currentPresetUid, info);
        return info;
    }

    // Makes the preset named `name` current through the preset manager and waits until it is.
    void choosePreset(const juce::String& name)
    {
        auto& combo = toolbar().getPresetCombo();
        int id = 0;
        // Every combo item whose text equals the name is checked, and the last match wins. No
        // match leaves id 0, and the assertion fails.
        for (int i = 0; i < combo.getNumItems(); ++i)
            if (combo.getItemText(i) == name)
                id = combo.getItemId(i);
        ASSERT_GT(id, 0) << name;
        editor->getPresetManager()->selectPreset(id);
        // Waits until the manager reports that id as current, then drains so the toolbar has
        // refreshed.
        ASSERT_TRUE(pumpUntil([&] { return currentPreset().itemId == id; })) << name;
        drainMessages();
    }

    // What the toolbar shows of the current preset: its name, the preset buttons and the combo's
    // modified mark.
    struct Shown
    {
        juce::String current;
        // Enabled states of the Previous, Next, Save and Delete buttons, and the combo's modified
        // mark.
        bool previous, next, save, del, modified;

        bool operator==(const Shown& o) const
        {
            // Compares all six fields so EXPECT_EQ can check a whole toolbar state. The stream
            // operator below prints a state when an expectation fails.
            return current == o.current && previous == o.previous && next == o.next && save == o.save && del == o.del
                && modified == o.modified;
        }

        friend std::ostream& operator<<(std::ostream& out, const Shown& s)
        {
            return out << s.current << ": previous " << s.previous << ", next " << s.next << ", save " << s.save
                       << ", delete " << s.del << ", modified " << s.modified;
        }
    };

    Shown shown()
    {
        auto& t = toolbar();
        return { currentPreset().name, t.getPreviousButton().isEnabled(), t.getNextButton().isEnabled(),
                 t.getSaveButton().isEnabled(), t.getDeleteButton().isEnabled(), t.getPresetCombo().isModified() };
    }

    // One change of the current preset or of the preset list, made after `prepare`, and what the
    // toolbar shows afterwards.
    struct PresetChange
    {
        // Label for SCOPED_TRACE, naming the row in failure output.
        const char* path;
        juce::StringArray users;  // the user presets beside the factory preset "Factory One"
        const char* startAt;      // the preset current before the change
        // Optional, and run after startAt is current. An empty function is skipped.
        std::function<void()> prepare;
        std::function<void()> change;
        Shown after;
        bool stepBack;            // no question is open afterwards: Previous is clicked once
    };

    // Five user names, one lowercase among capitalised ones, placed after "Factory One" in each
    // row's list.
    const juce::StringArray userPresets { "Alpha", "echo", "preset1", "preset2", "zeta" };

    // Each change with a new processor, preset folder and editor. What the toolbar shows after
    // the change must differ from what it showed right before it: a row whose change shows
    // nothing new would pass just as well without the toolbar following the change.
    void checkPresetButtonsAfter(const std::vector<PresetChange>& changes)
    {
        for (const auto& c : changes)
        {
            SCOPED_TRACE(c.path);
            // The old editor goes before the processor is replaced and the folder is emptied. Each
            // row then starts from one factory preset plus its own user presets.
            editor.reset();
            processor = std::make_unique<FrameProcessor>();
            cmn::getPresetFolder().deleteRecursively();
            writeLikeTheProcessor("Mix/Factory One.ovsv_preset", "Factory One", false);
            for (const auto& name : c.users)
                writeLikeTheProcessor("User/" + name + ".ovsv_preset", name, true);
            makeEditor(true);
            ASSERT_NO_FATAL_FAILURE(choosePreset(c.startAt));
            if (c.prepare)
            {
                ASSERT_NO_FATAL_FAILURE(c.prepare());
            }
            drainMessages();
            const auto before = shown();
            // Rejects a row whose expected state equals the state before the change. Such a row
            // could pass even if the toolbar ignored the change.
            ASSERT_FALSE(before == c.after) << "the row expects what the toolbar showed before the change: " << before;

            ASSERT_NO_FATAL_FAILURE(c.change());
            drainMessages();

            const auto after = shown();
            EXPECT_EQ(after, c.after);

            // Stepping back checks that Previous lands on the item one below the current id, so
            // the list the buttons use matches the changed list. Rows that leave a question open
            // set stepBack to false.
            if (c.stepBack)
            {
                const auto itemId = currentPreset().itemId;
                toolbar().getPreviousButton().triggerClick();
                EXPECT_TRUE(pumpUntil([&] { return currentPreset().itemId == itemId - 1; }))
                    << "Previous did not step back from " << after.current;
            }
        }
    }

    // "Save as" on the toolbar, the name typed into its question and "Ok".
    void saveAs(const juce::String& name)
    {
        // A changed current uid is the sign that the saved preset became current. That ends the
        // wait after Ok.
        const auto before = processor->currentPresetUid;
        toolbar().getSaveAsButton().triggerClick();
        auto* question = waitForQuestion<cmn::PluginPresetManager::AskUserAboutPresetName>();
        ASSERT_NE(question, nullptr);
        question->nameEditor.setText(name);
        question->okButton.triggerClick();
        ASSERT_TRUE(pumpUntil([&] { return processor->currentPresetUid != before; }));
    }

    // The question of type T shown over the editor, once it shows.
    template <typename T>
    T* waitForQuestion()
    {
        T* question = nullptr;
        // Returns nullptr if pumpUntil gives up, and callers assert on that. The first matching
        // dialog among the editor's direct children is returned.
        pumpUntil([&] {
            for (auto* child : editor->getChildren())
                if (auto* dialog = dynamic_cast<cmn::FullClientDialog*>(child))
                    if ((question = dynamic_cast<T*>(dialog->getContent())) != nullptr)
                        return true;
            return false;
        });
        return question;
    }
};

TEST_F(Toolbar, ButtonPositionsAt1500Pixels)
{
    auto& t = *makeEditor(false).getToolbar();
    EXPECT_EQ(t.getBounds(), Rect(0, 0, 1500, 30));
    // Each button is 26 pixels high at y 2 in the 30-pixel bar. Menu, Previous and Next are 30
    // wide, the combo 260, the rest 26.
    const std::pair<juce::Component*, Rect> expected[] = {
        { &t.getMenuButton(), { 6, 2, 30, 26 } },       { &t.getSaveButton(), { 174, 2, 26, 26 } },
        { &t.getSaveAsButton(), { 217, 2, 26, 26 } },   { &t.getUndoButton(), { 273, 2, 26, 26 } },
        { &t.getRedoButton(), { 312, 2, 26, 26 } },     { &t.getAButton(), { 482, 2, 26, 26 } },
        { &t.getBButton(), { 508, 2, 26, 26 } },        { &t.getSyncButton(), { 547, 2, 26, 26 } },
        { &t.getPreviousButton(), { 586, 2, 30, 26 } }, { &t.getPresetCombo(), { 620, 2, 260, 26 } },
        { &t.getNextButton(), { 884, 2, 30, 26 } },     { &t.getDeleteButton(), { 940, 2, 26, 26 } },
        { &t.getHelpButton(), { 1468, 2, 26, 26 } },
    };
    for (const auto& [component, bounds] : expected)
        EXPECT_EQ(component->getBounds(), bounds) << bounds.toString();
    EXPECT_EQ(t.getMenuButton().getEdgeIndent(), 7);

    EXPECT_FALSE(t.getInputMutedButton().isVisible());
    t.getInputMutedButton().setVisible(true);
    t.resized();
    // When shown, the input-muted button takes (1217, 2), and Help stays 32 pixels from the right
    // edge (1500 - 32 = 1468).
    EXPECT_EQ(t.getInputMutedButton().getBounds(), Rect(1217, 2, 26, 26));
    EXPECT_EQ(t.getHelpButton().getBounds(), Rect(1468, 2, 26, 26));
}

TEST_F(Toolbar, NarrowToolbarGivesButtonsNoWidthAndKeepsTheComboCentred)
{
    auto& t = *makeEditor(false).getToolbar();
    t.setSize(12, 30);
    for (auto* b : { &t.getMenuButton(), &t.getSaveButton(), &t.getUndoButton(), &t.getAButton(),
                     &t.getPreviousButton(), &t.getNextButton(), &t.getDeleteButton(), &t.getHelpButton() })
        EXPECT_EQ(b->getWidth(), 0) << b->getTooltip();
    // The combo keeps its 260-pixel width and is centred on the 12-pixel bar: (12 - 260) / 2 =
    // -124.
    EXPECT_EQ(t.getPresetCombo().getBounds(), Rect(-124, 2, 260, 26));
}

TEST_F(Toolbar, TooltipsAndIconColours)
{
    auto& t = *makeEditor(false).getToolbar();
    EXPECT_EQ(t.getUndoButton().getTooltip(), "Undo");
    EXPECT_EQ(t.getSyncButton().getTooltip(), "Sync settings between two plug-in states");
    EXPECT_EQ(t.getAButton().getTooltip(), "Switch between two plug-in states");
    EXPECT_EQ(t.getInputMutedButton().getTooltip(), "Audio input is muted to avoid feedback loop...");
    EXPECT_EQ(t.getHelpButton().getTooltip(), "Online help");
    EXPECT_TRUE(t.getMenuButton().getTooltip().isEmpty());

    // Icons are drawn in the palette's dim text colour, near white under the mouse and in the
    // highlight colour while on; the input-muted notice is white in every state.
    using icon_pixels::drawnColour;
    struct Case
    {
        juce::DrawableButton& button;
        juce::uint32 normal, over, on;
    };
    const Case cases[] = {
        { t.getMenuButton(), 0xff708499, 0xfffcfcfc, 0xff6ab2f2 },
        { t.getUndoButton(), 0xff708499, 0xfffcfcfc, 0xff6ab2f2 },
        { t.getAButton(), 0xff708499, 0xfffcfcfc, 0xff6ab2f2 },
        { t.getHelpButton(), 0xff708499, 0xfffcfcfc, 0xff6ab2f2 },
        { t.getInputMutedButton(), 0xffffffff, 0xffffffff, 0xffffffff },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button.getTooltip());
        // Each button's toggle state is put back afterwards. In the on state the normal image
        // itself must show the highlight colour.
        const bool wasOn = c.button.getToggleState();
        c.button.setToggleState(false, juce::dontSendNotification);
        EXPECT_EQ(drawnColour(c.button.getNormalImage()), c.normal);
        EXPECT_EQ(drawnColour(c.button.getOverImage()), c.over);
        c.button.setToggleState(true, juce::dontSendNotification);
        EXPECT_EQ(drawnColour(c.button.getNormalImage()), c.on);
        c.button.setToggleState(wasOn, juce::dontSendNotification);
    }
}

TEST_F(Toolbar, EnabledStatesFollowPresetAndUndoHistory)
{
    const auto factoryUid = writePreset("Mix/Factory One.ovsv_preset", "Factory One", false);
    const auto userUid = writePreset("User/Mine.ovsv_preset", "Mine", true);
    makeEditor(false);
    drainMessages();
    auto& t = toolbar();
    const auto lastId = editor->getPresetManager()->getItemCount();
    // At least the default item plus the two written presets.
    ASSERT_GE(lastId, 3);

    struct Case
    {
        juce::String uid;
        bool undoable;
        bool previous, next, del, save;
    };
    // Previous needs an item id of 2 or more, and Next needs one below the last. Delete is enabled
    // only for the user preset, and Save only for the user preset with undo history. An unknown
    // uid enables no preset button. The default item is item 1, so only Next is enabled.
    const Case cases[] = {
        { cmn::keys::defaultPresetUid, false, false, true, false, false },
        { factoryUid, true, itemIdOf(factoryUid) >= 2, itemIdOf(factoryUid) < lastId, false, false },
        { userUid, false, itemIdOf(userUid) >= 2, itemIdOf(userUid) < lastId, true, false },
        { userUid, true, itemIdOf(userUid) >= 2, itemIdOf(userUid) < lastId, true, true },
        { "{not-a-preset}", true, false, false, false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.uid + (c.undoable ? " with history" : ""));
        // History is cleared first, so only cases marked undoable have an undo step.
        processor->undoManager.clearUndoHistory();
        if (c.undoable)
            makeUndoableEdit("ratio", juce::Random().nextFloat() * 0.4f);
        selectUid(c.uid);
        EXPECT_EQ(t.getUndoButton().isEnabled(), c.undoable);
        EXPECT_FALSE(t.getRedoButton().isEnabled());
        EXPECT_EQ(t.getPreviousButton().isEnabled(), c.previous);
        EXPECT_EQ(t.getNextButton().isEnabled(), c.next);
        EXPECT_EQ(t.getDeleteButton().isEnabled(), c.del);
        EXPECT_EQ(t.getSaveButton().isEnabled(), c.save);
    }

    // The last item has nowhere to go next.
    cmn::PresetInfo last;
    ASSERT_TRUE(editor->getPresetManager()->getPresetInfo(lastId, last));
    // The last item has no Next but does have a Previous.
    selectUid(last.uid);
    EXPECT_FALSE(t.getNextButton().isEnabled());
    EXPECT_TRUE(t.getPreviousButton().isEnabled());
}

TEST_F(Toolbar, UndoThatEmptiesTheHistoryDisablesUndoAndEnablesRedo)
{
    makeEditor(false);
    auto& t = toolbar();
    processor->undoManager.clearUndoHistory();
    makeUndoableEdit("ratio", 0.9f);
    ASSERT_TRUE(pumpUntil([&] { return t.getUndoButton().isEnabled(); }));

    t.getUndoButton().triggerClick();
    drainMessages();
    EXPECT_FALSE(t.getUndoButton().isEnabled());
    EXPECT_TRUE(t.getRedoButton().isEnabled());
    // Undo restores the starting 0.5. Redo then brings back the edited 0.9.
    EXPECT_FLOAT_EQ(processor->parameters.getParameter("ratio")->getValue(), 0.5f);

    t.getRedoButton().triggerClick();
    drainMessages();
    EXPECT_FLOAT_EQ(processor->parameters.getParameter("ratio")->getValue(), 0.9f);
}

TEST_F(Toolbar, ABSwitchIsOneUndoableTransactionAndALitButtonDoesNothing)
{
    makeEditor(false);
    auto& t = toolbar();
    auto* ratio = processor->parameters.getParameter("ratio");
    drainMessages();
    processor->undoManager.clearUndoHistory();
    drainMessages();
    EXPECT_TRUE(t.getAButton().getToggleState());
    EXPECT_FALSE(t.getBButton().getToggleState());

    // A is already on, so clicking it must add nothing to the cleared history.
    t.getAButton().triggerClick();
    drainMessages();
    EXPECT_FALSE(processor->undoManager.canUndo());

    ratio->setValueNotifyingHost(0.8f);
    drainMessages();
    // History is cleared after the edit, so the B switch's transaction is the only description
    // left.
    processor->undoManager.clearUndoHistory();

    t.getBButton().triggerClick();
    drainMessages();
    EXPECT_TRUE(processor->bState);
    EXPECT_TRUE(t.getBButton().getToggleState());
    EXPECT_FALSE(t.getAButton().getToggleState());
    EXPECT_EQ(processor->undoManager.getUndoDescription(), "b_state");
    // Switching to B stores the present values into stateA, including the edited ratio 0.8.
    EXPECT_NEAR(processor->stateA.getDoubleAttribute("ratio"), 0.8, 1e-6);

    // A lit button starts no transaction of its own. (The parameter tree's own flush may still
    // add its property changes to the current transaction at any time, so actions are not
    // counted.)
    const auto transactions = processor->undoManager.getUndoDescriptions().size();
    t.getBButton().triggerClick();
    drainMessages();
    EXPECT_EQ(processor->undoManager.getUndoDescriptions().size(), transactions);
    EXPECT_TRUE(processor->bState);

    // Undoing the switch brings back A and its ratio.
    t.getUndoButton().triggerClick();
    drainMessages();
    EXPECT_FALSE(processor->bState);
    EXPECT_TRUE(t.getAButton().getToggleState());
    EXPECT_FLOAT_EQ(ratio->getValue(), 0.8f);
}

TEST_F(Toolbar, ParameterEditEnablesSyncAndSyncCopiesTheActiveStateUndoably)
{
    makeEditor(false);
    auto& t = toolbar();
    drainMessages();
    // Equal states give Sync nothing to copy, so it starts disabled.
    processor->stateB = processor->stateA;
    processor->undoManager.clearUndoHistory();
    drainMessages();
    EXPECT_FALSE(t.getSyncButton().isEnabled());

    processor->undoManager.beginNewTransaction();
    processor->parameters.getParameter("threshold")->setValueNotifyingHost(0.25f);
    // One parameter edit makes the active state differ from B, which enables Sync.
    EXPECT_TRUE(pumpUntil([&] { return t.getSyncButton().isEnabled(); }));

    const auto oldB = processor->stateB;
    t.getSyncButton().triggerClick();
    drainMessages();
    // Sync copies the active A into B as one transaction named "sync_state". Undo restores the old
    // B and enables Sync again.
    EXPECT_TRUE(processor->stateA.isEquivalentTo(&processor->stateB, true));
    EXPECT_EQ(processor->undoManager.getUndoDescription(), "sync_state");
    EXPECT_FALSE(t.getSyncButton().isEnabled());

    processor->undoManager.undo();
    drainMessages();
    EXPECT_TRUE(processor->stateB.isEquivalentTo(&oldB, true));
    EXPECT_TRUE(t.getSyncButton().isEnabled());
}

TEST_F(Toolbar, SyncWithEquivalentStatesInOtherAttributeOrderDoesNothing)
{
    makeEditor(false);
    auto& t = toolbar();
    processor->stateA = juce::XmlElement("ab_state");
    processor->stateA.setAttribute("threshold", "0.5");
    processor->stateA.setAttribute("ratio", "0.25");
    processor->stateB = juce::XmlElement("ab_state");
    processor->stateB.setAttribute("ratio", "0.25");
    processor->stateB.setAttribute("threshold", "0.5");
    processor->undoManager.clearUndoHistory();
    t.refreshStates();
    EXPECT_FALSE(t.getSyncButton().isEnabled());
    // Forcing the button on checks that the click itself treats the states as equal despite the
    // attribute order: no transaction results.
    t.getSyncButton().setEnabled(true);
    t.getSyncButton().triggerClick();
    drainMessages();
    EXPECT_FALSE(processor->undoManager.canUndo());
}

// Previous and Next walk the list in the order the combo shows it: file names that sort
// otherwise than the names shown, ten items in one folder, a folder before the loose items and
// the user presets at the end; no wrap-around at either end.
TEST_F(Toolbar, PreviousAndNextStepThroughThePresetListAsTheComboShowsIt)
{
    // File names "zz" and "aa" sort opposite to the names "One" and "Two", and the combo shows One
    // first. "Mine 10" comes after "Mine 9".
    writePreset("A/zz.ovsv_preset", "One", false);
    writePreset("A/aa.ovsv_preset", "Two", false);
    writePreset("b-file.ovsv_preset", "Root", false);
    for (int i = 1; i <= 10; ++i)
        writePreset("User/mine" + juce::String(i) + ".ovsv_preset", "Mine " + juce::String(i), true);
    makeEditor(false);
    auto& t = toolbar();
    auto& combo = t.getPresetCombo();

    juce::StringArray shown;
    for (int i = 0; i < combo.getNumItems(); ++i)
        shown.add(combo.getItemText(i));
    ASSERT_EQ(shown, juce::StringArray({ "default", "One", "Two", "Root", "Mine 1", "Mine 2", "Mine 3", "Mine 4",
                                         "Mine 5", "Mine 6", "Mine 7", "Mine 8", "Mine 9", "Mine 10" }));

    const auto step = [&](juce::DrawableButton& button, juce::StringArray& visited)
    {
        // The size bound stops the walk even if the buttons never disable. A click that changes no
        // preset ends it too.
        while (button.isEnabled() && visited.size() <= shown.size())
        {
            const auto before = processor->currentPresetUid;
            button.triggerClick();
            if (! pumpUntil([&] { return processor->currentPresetUid != before; }))
                return;
            drainMessages();
            visited.add(combo.getText());
        }
    };

    selectUid(cmn::keys::defaultPresetUid);
    juce::StringArray forward { combo.getText() };
    step(t.getNextButton(), forward);
    EXPECT_EQ(forward, shown);
    EXPECT_FALSE(t.getNextButton().isEnabled());

    juce::StringArray backward { combo.getText() };
    step(t.getPreviousButton(), backward);
    // Walking back must visit the same items in reverse order and end with Previous disabled.
    std::reverse(shown.begin(), shown.end());
    EXPECT_EQ(backward, shown);
    EXPECT_FALSE(t.getPreviousButton().isEnabled());
}

// The preset buttons and the modified mark follow the current preset and the list whenever
// either changes: after "Save as", a save, a delete, an import and a rescan, each done as the
// user does it. Every preset holds the processor's starting values, so that loading one changes
// no parameter and the undo history, which refreshes the toolbar as well, stays still.
TEST_F(Toolbar, PresetButtonsFollowTheCurrentPresetAfterSaveAsAndSave)
{
    // The edit marks the current preset as changed, which enables Save.
    const auto edit = [this] { makeUndoableEdit("ratio", 0.875f); };
    //                                                                 previous next  save   delete modified
    checkPresetButtonsAfter({
        { "save as from the default state", userPresets, "default", {}, [&] { saveAs("Ab"); },
          { "Ab", true, true, false, true, false }, true },
        { "save as from the last preset", userPresets, "zeta", {}, [&] { saveAs("Ab"); },
          { "Ab", true, true, false, true, false }, true },
        { "save as from a changed factory preset", userPresets, "Factory One", edit, [&] { saveAs("Ab"); },
          { "Ab", true, true, true, true, false }, true },
        { "save", userPresets, "zeta", edit, [&] {
              ASSERT_TRUE(toolbar().getSaveButton().isEnabled());
              toolbar().getSaveButton().triggerClick();
              // A successful save clears the modified mark. zeta is the last item, so Next stays
              // disabled.
              ASSERT_TRUE(pumpUntil([&] { return ! currentPreset().modified; }));
          }, { "zeta", true, false, true, true, false }, true },
    });
}

TEST_F(Toolbar, PresetButtonsFollowTheListAfterDeleteImportAndRescan)
{
    const auto edit = [this] { makeUndoableEdit("ratio", 0.875f); };
    //                                                                 previous next  save   delete modified
    checkPresetButtonsAfter({
        { "delete", { "zeta" }, "zeta", {}, [&] {
              toolbar().getDeleteButton().triggerClick();
              auto* question = waitForQuestion<cmn::PluginPresetManager::AskUserAboutDelete>();
              ASSERT_NE(question, nullptr);
              question->okButton.triggerClick();
              // With its only user preset deleted, the list's last item "Factory One" becomes
              // current. Next, Save and Delete are then disabled.
              ASSERT_TRUE(pumpUntil([&] { return currentPreset().name == "Factory One"; }));
          }, { "Factory One", true, false, false, false, false }, true },
        { "import while the current preset has changes", userPresets, "zeta", edit, [&] {
              // The dropped file lies outside the preset folder. With changes pending, the editor
              // asks about saving, so zeta stays current and marked modified. stepBack is false
              // because that question stays open.
              const auto dropped = home.getChildFile("in/zzz.ovsv_preset");
              dropped.getParentDirectory().createDirectory();
              ASSERT_TRUE(cmn::PluginPresetManager::makePresetXml(*processor, "{dropped}", "zzz")->writeTo(dropped));
              editor->filesDropped({ dropped.getFullPathName() }, 10, 10);
              ASSERT_NE(waitForQuestion<cmn::PluginPresetManager::AskUserAboutSaveChanges>(), nullptr);
          }, { "zeta", true, true, true, true, true }, false },
        { "rescan", userPresets, "zeta", {}, [&] {
              // The rescan lists "zzz" after zeta, so Next becomes enabled while zeta stays
              // current.
              writeLikeTheProcessor("User/zzz.ovsv_preset", "zzz", true);
              editor->getPresetManager()->rescanPresets();
          }, { "zeta", true, true, false, true, false }, true },
    });
}

// A factory preset file copied into "User" keeps its source's uid, and is still the user's own
// preset: chosen, the toolbar saves over it and deletes it, and the source stays as it was.
TEST_F(Toolbar, ACopiedFactoryPresetIsSavedOverAndDeletedAsTheUsersOwn)
{
    const auto sourceUid = writePreset("Mix/Deep.ovsv_preset", "Deep", false);
    const auto source = cmn::getPresetFolder().getChildFile("Mix/Deep.ovsv_preset");
    const auto copy = cmn::getPresetFolder().getChildFile("User/Deep.ovsv_preset");
    // The copy keeps the source's uid, so it is found by file, not by uid, to select the copy
    // rather than the source.
    ASSERT_TRUE(copy.getParentDirectory().createDirectory().wasOk() && source.copyFileTo(copy));
    const auto sourceText = source.loadFileAsString();
    makeEditor(true);
    auto& t = toolbar();

    cmn::PresetInfo copyInfo;
    ASSERT_TRUE(editor->getPresetManager()->findPresetByFile(copy.getFullPathName(), copyInfo));
    editor->getPresetManager()->selectPreset(copyInfo.itemId);
    ASSERT_TRUE(pumpUntil([&] { return currentPreset().file == copy; }));
    drainMessages();
    EXPECT_TRUE(t.getDeleteButton().isEnabled());

    makeUndoableEdit("ratio", 0.875f);
    ASSERT_TRUE(t.getSaveButton().isEnabled());
    t.getSaveButton().triggerClick();
    ASSERT_TRUE(pumpUntil([&] {
        const auto saved = cmn::readPresetFile(copy);
        return saved != nullptr && saved->getDoubleAttribute("ratio") == 0.875;
    }));
    // Saving wrote only the copy: the source file's text is unchanged.
    EXPECT_EQ(source.loadFileAsString(), sourceText);

    t.getDeleteButton().triggerClick();
    auto* question = waitForQuestion<cmn::PluginPresetManager::AskUserAboutDelete>();
    ASSERT_NE(question, nullptr);
    question->okButton.triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return ! copy.exists(); }));
    EXPECT_EQ(source.loadFileAsString(), sourceText);
    // Once the copy is gone, the source is again found by its uid as item 2, right after the
    // default.
    EXPECT_EQ(itemIdOf(sourceUid), 2);
}

TEST_F(Toolbar, DeleteAsksOverTheEditor)
{
    const auto userUid = writePreset("User/Mine.ovsv_preset", "Mine", true);
    auto& e = makeEditor(true);
    selectUid(userUid);

    toolbar().getDeleteButton().triggerClick();
    cmn::FullClientDialog* dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        for (auto* child : e.getChildren())
            if ((dialog = dynamic_cast<cmn::FullClientDialog*>(child)) != nullptr)
                return true;
        return false;
    }));
    EXPECT_NE(dynamic_cast<cmn::PluginPresetManager::AskUserAboutDelete*>(dialog->getContent()), nullptr);
    // The delete question comes as a 500 by 180 dialog with a dismiss button.
    EXPECT_EQ(dialog->getContent()->getBounds().getWidth(), 500);
    EXPECT_EQ(dialog->getContent()->getBounds().getHeight(), 180);
    EXPECT_NE(dialog->getDismissButton(), nullptr);
}

TEST_F(Toolbar, HelpOpensTheManualThroughTheLauncherOnALaterTurn)
{
    makeEditor(false);
    RecordingLauncher launcher;
    auto& opened = launcher.opened;
    toolbar().getHelpButton().triggerClick();
    // Nothing opens during the click. The manual URL reaches the launcher only after the queue is
    // drained.
    EXPECT_TRUE(opened.isEmpty());
    drainMessages();
    EXPECT_EQ(opened, juce::StringArray { processor->getManualUrl() });
}

TEST_F(Toolbar, DeferredActionsOfADeletedToolbarDoNothing)
{
    makeEditor(false);
    RecordingLauncher launcher;
    auto& opened = launcher.opened;
    toolbar().getHelpButton().triggerClick();
    toolbar().getDeleteButton().triggerClick();
    // Both the queued help action and the queued delete action must find the toolbar gone and do
    // nothing.
    editor.reset();
    drainMessages();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Toolbar, InputMutedIndicatorIsRedAndBrightensOrDarkens)
{
    makeEditor(false);
    auto& button = toolbar().getInputMutedButton();
    button.setVisible(true);
    toolbar().resized();
    cmn::PluginToolbar::InputMutedButtonLF laf;
    struct Case
    {
        bool over, down;
        juce::uint32 colour;
    };
    // Each mouse-over/down combination must draw its own colour at the top centre of the button.
    for (const auto& c : { Case { false, false, 0xffff0000 }, Case { true, false, 0xffff4848 },
                           Case { true, true, 0xffb60000 }, Case { false, true, 0xffb60000 } })
    {
        juce::Image image(juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
        juce::Graphics g(image);
        laf.drawDrawableButton(g, button, c.over, c.down);
        EXPECT_EQ(image.getPixelAt(button.getWidth() / 2, 1).getARGB(), c.colour);
        // The top-left corner stays fully transparent, as the button's corners are rounded.
        EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0) << "rounded corner";
    }
}

} // namespace
} // namespace frametest
