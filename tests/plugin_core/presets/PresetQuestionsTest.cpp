/*
 * These tests drive the preset manager's questions (save changes, name a new preset, delete)
 * through a real editor and preset combo set up by PresetFixture. Most tests change the live state
 * with modifyCurrent, call selectPreset to raise the save question, click its buttons, and pump
 * the message loop until the outcome appears: a file on disk, a current preset uid, or no overlay
 * left. The dialogs open and close asynchronously, so every lookup runs inside pumpUntil rather
 * than being checked once. Failures reach the tests only through the fixture's warnings array, so
 * error paths are checked by its contents.
 */
#include "PresetTestSupport.h"

#include "plugin_core/presets/AskUserAboutDelete.h"
#include "plugin_core/presets/AskUserAboutPresetName.h"
#include "plugin_core/presets/AskUserAboutSaveChanges.h"

using namespace presettest;
using Manager = cmn::PluginPresetManager;

namespace preset_questions_test
{
class PresetQuestions : public PresetFixture
{
protected:
    // Writes a user preset (isUser set, uid {warm}) in a nested user folder and a factory preset
    // at the top of the preset folder before the manager exists, so the manager's first scan lists
    // both and idOfName can find them.
    void SetUp() override
    {
        PresetFixture::SetUp();
        warmFile = writePreset(presetFolder().getChildFile("User/Mine/Warm.ovsv_preset"),
                               presetAttributes("Warm", "{warm}", "0.25", true));
        writePreset(presetFolder().getChildFile("Factory.ovsv_preset"), presetAttributes("Factory", "{factory}", "0.5"));
        // Must follow both writes: a manager built earlier would not see the files without a
        // rescan.
        makeManager();
    }

    // The value 0.99 differs from ratio's default, so the state becomes modified. Ratio is the
    // fifth product ID, so its default is (4 % 8) / 8 = 0.5. Waiting on the combo ensures the
    // manager has registered the change before a test selects anything.
    void modifyCurrent()
    {
        processor.param("ratio")->setValueNotifyingHost(0.99f);
        ASSERT_TRUE(pumpUntil([&] { return combo->isModified(); }));
    }

    // Returns nullptr when pumpUntil gives up; callers assert on that rather than relying on the
    // wait's own result.
    Manager::AskUserAboutSaveChanges* waitForSaveQuestion()
    {
        Manager::AskUserAboutSaveChanges* q = nullptr;
        pumpUntil([&] { return (q = findQuestion<Manager::AskUserAboutSaveChanges>()) != nullptr; });
        return q;
    }

    // Kept so tests can read the saved ratio back from it or break its folder.
    juce::File warmFile;
};
} // namespace preset_questions_test
using namespace preset_questions_test;

// With no preset loaded the current uid is the default one, so Yes cannot overwrite anything and
// leads to the name question.
TEST_F(PresetQuestions, ModifiedDefaultAsksForANewPresetThenLoadsTheChoice)
{
    modifyCurrent();
    manager->selectPreset(idOfName("Factory"));

    auto* question = waitForSaveQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getMessage(), "Do you want to save changes as a new preset?");
    // These rectangles pin the dialog layout; moving a control breaks them.
    EXPECT_EQ(question->yesButton.getBounds(), juce::Rectangle<int>(86, 146, 114, 24));

    question->yesButton.triggerClick();
    Manager::AskUserAboutPresetName* name = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (name = findQuestion<Manager::AskUserAboutPresetName>()) != nullptr; }));
    // The name field is prefilled with a suggestion, which typing Kept below replaces.
    EXPECT_EQ(name->nameEditor.getText(), "default(1)");
    EXPECT_EQ(name->label.getBounds(), juce::Rectangle<int>(10, 30, 380, 27));
    EXPECT_EQ(name->nameEditor.getBounds(), juce::Rectangle<int>(10, 70, 380, 27));
    EXPECT_EQ(name->cancelButton.getBounds(), juce::Rectangle<int>(238, 146, 114, 24));

    name->nameEditor.setText("Kept");
    name->okButton.triggerClick();
    // The factory preset loads only after the save finishes, so the test waits on the uid rather
    // than checking it at once.
    ASSERT_TRUE(pumpUntil([&] { return processor.currentPresetUid == "{factory}"; }));

    const auto kept = cmn::readPresetFile(userFolder().getChildFile("Kept.ovsv_preset"));
    ASSERT_NE(kept, nullptr);
    // The expected value is 0.99f widened to double, so the file must hold the parameter's float
    // value exactly, not a decimal 0.99.
    EXPECT_DOUBLE_EQ(kept->getDoubleAttribute("ratio"), 0.99f);
    // 0.5 comes from the factory preset's threshold attribute, which replaces the default of 3 / 8
    // = 0.375.
    EXPECT_FLOAT_EQ(processor.param("threshold")->getValue(), 0.5f);
    EXPECT_EQ(combo->getText(), "Factory");
    EXPECT_EQ(overlayCount(), 0);
}

// Because Warm is a user preset, the question offers a plain save, and Yes rewrites warmFile in
// place.
TEST_F(PresetQuestions, ModifiedUserPresetIsOverwrittenThenTheChoiceLoads)
{
    manager->loadPreset(idOfName("Warm"));
    modifyCurrent();
    manager->selectPreset(idOfName("Factory"));

    auto* question = waitForSaveQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getMessage(), "Do you want to save changes?");
    question->yesButton.triggerClick();

    ASSERT_TRUE(pumpUntil([&] { return processor.currentPresetUid == "{factory}"; }));
    EXPECT_DOUBLE_EQ(cmn::readPresetFile(warmFile)->getDoubleAttribute("ratio"), 0.99f);
}

TEST_F(PresetQuestions, FailedSaveOnYesKeepsTheChangesAndLoadsNothing)
{
    manager->loadPreset(idOfName("Warm"));
    modifyCurrent();
    // A plain file now stands where the preset's folder was: the save cannot write it.
    warmFile.getParentDirectory().deleteRecursively();
    warmFile.getParentDirectory().replaceWithText("x");

    manager->selectPreset(idOfName("Factory"));
    auto* question = waitForSaveQuestion();
    ASSERT_NE(question, nullptr);
    question->yesButton.triggerClick();

    // Exactly one warning: the failed write is reported once and nothing else warns.
    ASSERT_TRUE(pumpUntil([&] { return warnings.size() == 1; }));
    // Lets any load that might still be queued run before the checks, so "nothing loaded" means
    // nothing was ever loaded.
    drainMessages();
    EXPECT_EQ(processor.currentPresetUid, "{warm}");
    EXPECT_FLOAT_EQ(processor.param("ratio")->getValue(), 0.99f);
    EXPECT_TRUE(combo->isModified());
}

TEST_F(PresetQuestions, NoDropsTheChangesCancelKeepsThem)
{
    manager->loadPreset(idOfName("Warm"));
    modifyCurrent();

    manager->selectPreset(idOfName("Warm")); // re-selecting the modified preset
    auto* question = waitForSaveQuestion();
    ASSERT_NE(question, nullptr);
    // Cancel closes the question and must leave the change to ratio in place.
    question->cancelButton.triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return overlayCount() == 0; }));
    EXPECT_FLOAT_EQ(processor.param("ratio")->getValue(), 0.99f);

    manager->selectPreset(idOfName("Warm"));
    question = waitForSaveQuestion();
    ASSERT_NE(question, nullptr);
    // No reloads Warm and drops the change, so the combo stops showing modified while the uid
    // stays {warm}.
    question->noButton.triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return ! combo->isModified() && overlayCount() == 0; }));
    EXPECT_NE(processor.param("ratio")->getValue(), 0.99f);
    EXPECT_EQ(processor.currentPresetUid, "{warm}");
}

TEST_F(PresetQuestions, CancellingTheNameQuestionWritesAndLoadsNothing)
{
    modifyCurrent();
    manager->selectPreset(idOfName("Factory"));
    auto* question = waitForSaveQuestion();
    ASSERT_NE(question, nullptr);
    question->yesButton.triggerClick();

    Manager::AskUserAboutPresetName* name = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (name = findQuestion<Manager::AskUserAboutPresetName>()) != nullptr; }));
    name->cancelButton.triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return overlayCount() == 0; }));
    drainMessages();

    // The recursive search finds only Warm.ovsv_preset, so no Kept-style file was written anywhere
    // in the user tree.
    EXPECT_EQ(userFolder().findChildFiles(juce::File::findFiles, true).size(), 1);
    EXPECT_EQ(processor.currentPresetUid, cmn::keys::defaultPresetUid);
}

TEST_F(PresetQuestions, DeleteLoadsTheNeighbourAndRemovesOnlyUserPresets)
{
    manager->loadPreset(idOfName("Warm"));
    const int warmId = idOfName("Warm");

    // A factory uid is offered for deletion first; after Ok, the factory file must still be on
    // disk.
    auto* factoryQuestion = new Manager::AskUserAboutDelete(editor.get(), manager.get(), "{factory}");
    cmn::FullClientDialog::launch(editor.get(), "Delete Preset", factoryQuestion, { true, true });
    factoryQuestion->okButton.triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return overlayCount() == 0; }));
    drainMessages();
    EXPECT_TRUE(presetFolder().getChildFile("Factory.ovsv_preset").existsAsFile());

    auto* question = new Manager::AskUserAboutDelete(editor.get(), manager.get(), "{warm}");
    EXPECT_EQ(question->getMessage(), "Do you want to delete preset 'Warm'?");
    cmn::FullClientDialog::launch(editor.get(), "Delete Preset", question, { true, true });
    question->okButton.triggerClick();

    // Deletion is asynchronous, so the test waits for the file to disappear before checking the
    // combo and the loaded preset.
    ASSERT_TRUE(pumpUntil([&] { return ! warmFile.exists(); }));
    EXPECT_EQ(comboTexts().indexOf("Warm"), -1);
    EXPECT_EQ(warmId, manager->getItemCount() + 1); // the highest id: the lower neighbour was loaded
    // After deleting the highest entry, its lower neighbour, Factory, becomes current.
    EXPECT_EQ(processor.currentPresetUid, "{factory}");
}

TEST_F(PresetQuestions, DeleteThatFailsIsReportedAndKeepsTheSelection)
{
    manager->loadPreset(idOfName("Warm"));
    const int warmId = idOfName("Warm");
    ASSERT_TRUE(pumpUntil([&] { return combo->getSelectedId() == warmId; }));

    // Something else now stands where the preset file was and cannot be deleted as a file.
    ASSERT_TRUE(warmFile.deleteFile());
    // Creating a child file turns the preset path into a non-empty directory, which the delete
    // cannot remove.
    ASSERT_TRUE(warmFile.getChildFile("keep").create().wasOk());

    auto* question = new Manager::AskUserAboutDelete(editor.get(), manager.get(), "{warm}");
    cmn::FullClientDialog::launch(editor.get(), "Delete Preset", question, { true, true });
    question->okButton.triggerClick();

    ASSERT_TRUE(pumpUntil([&] { return ! warnings.isEmpty(); }));
    drainMessages();
    // The exact text is the fixture's "title: message" join of the reported failure.
    EXPECT_EQ(warnings, juce::StringArray({ "Delete error!: Unable to delete file 'Warm.ovsv_preset'" }));
    EXPECT_EQ(processor.currentPresetUid, "{warm}");
    EXPECT_EQ(combo->getSelectedId(), warmId);
    EXPECT_EQ(combo->getText(), "Warm");
}

namespace preset_questions_test
{
// Keys as the editor's window delivers them: to the component that holds the keyboard focus.
void press(juce::Component& window, const juce::KeyPress& key)
{
    // Going through the peer delivers the key as a real keystroke to whatever holds focus; the
    // editor only has a peer because the fixture adds it to the desktop.
    window.getPeer()->handleKeyPress(key);
}

// Tells what a save made of the callback it was handed: the results it was given, and whether
// it was deleted.
struct RecordingCallback : juce::ModalComponentManager::Callback
{
    // Shared with the test, so the record outlives the callback after the save code deletes it.
    struct Record
    {
        juce::Array<int> results;
        bool deleted = false;
    };

    explicit RecordingCallback(std::shared_ptr<Record> r) : record(std::move(r)) {}
    // Flags deletion, so each case can check that the callback was disposed of even when no result
    // was delivered.
    ~RecordingCallback() override { record->deleted = true; }
    // Each delivered result is appended, so a duplicate delivery shows up as a second entry.
    void modalStateFinished(int result) override { record->results.add(result); }

    std::shared_ptr<Record> record;
};
} // namespace preset_questions_test

// The name question answers Return in its field as "Ok" (the same check of the name, the same
// hand-over of the callback) and Escape as "Cancel"; a Return held down saves once.
TEST_F(PresetQuestions, ReturnInTheNameFieldAnswersAsOkAndEscapeCancels)
{
    // One scenario: the text typed, the keys pressed after it, and the expected new files,
    // warnings and callback results.
    struct Case
    {
        const char* label;
        juce::String typed;
        juce::Array<int> keys;
        juce::StringArray newFiles;
        juce::StringArray expectedWarnings;
        juce::Array<int> callbackResults;
    };
    const auto returnKey = juce::KeyPress::returnKey, escapeKey = juce::KeyPress::escapeKey;
    // A blank name is rejected with a warning and result 0, Escape delivers no result at all, and
    // three Returns must still give one file and the single result 1.
    const Case cases[] {
        { "Return saves", "Keyed", { returnKey }, { "Keyed.ovsv_preset" }, {}, { 1 } },
        { "Return checks the name", "   ", { returnKey }, {},
          { "Invalid preset name: Please type a name for the preset. Nothing was saved." }, { 0 } },
        { "Escape cancels", "Dropped", { escapeKey }, {}, {}, {} },
        { "a held Return saves once", "Held", { returnKey, returnKey, returnKey }, { "Held.ovsv_preset" }, {}, { 1 } },
    };

    for (const auto& c : cases)
    {
        warnings.clear();
        // Taken per case because earlier cases leave files behind (Keyed exists by the time Held
        // runs), so only the difference counts.
        const auto filesBefore = userFolder().findChildFiles(juce::File::findFiles, true);
        auto record = std::make_shared<RecordingCallback::Record>();
        // The callback is handed over to the manager; every case expects it deleted afterwards,
        // whichever way the question ends.
        Manager::askPresetName(manager.get(), new RecordingCallback(record));

        Manager::AskUserAboutPresetName* name = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (name = findQuestion<Manager::AskUserAboutPresetName>()) != nullptr; }))
            << c.label;
        // The keys go to the focused component, so the name field must own the focus for typing to
        // land in it.
        ASSERT_TRUE(name->nameEditor.hasKeyboardFocus(false)) << c.label << ": the field takes the keys";

        // Command+A selects any prefilled text so the typed characters replace it; typing "   "
        // must leave exactly three spaces.
        press(*editor, juce::KeyPress('a', juce::ModifierKeys::commandModifier, 'a'));
        for (auto ch : c.typed)
            press(*editor, juce::KeyPress(ch, 0, ch));
        ASSERT_EQ(name->nameEditor.getText(), c.typed) << c.label;
        for (auto key : c.keys)
            press(*editor, juce::KeyPress(key));

        // Every case, the blank name included, must end with the overlay closed.
        ASSERT_TRUE(pumpUntil([&] { return overlayCount() == 0; })) << c.label << ": the question stays open";
        drainMessages();

        juce::StringArray added;
        for (const auto& f : userFolder().findChildFiles(juce::File::findFiles, true))
            if (! filesBefore.contains(f))
                added.add(f.getFileName());
        // Joining both sides into one string shows the whole difference in a single failure
        // message.
        EXPECT_EQ(added.joinIntoString(", "), c.newFiles.joinIntoString(", ")) << c.label;
        EXPECT_EQ(warnings.joinIntoString(", "), c.expectedWarnings.joinIntoString(", ")) << c.label;
        // Escape expects an empty list: the callback is deleted without ever being told a result.
        EXPECT_EQ(record->results, c.callbackResults) << c.label;
        EXPECT_TRUE(record->deleted) << c.label;
    }
}
