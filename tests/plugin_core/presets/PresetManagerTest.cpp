#include "PresetTestSupport.h"

#include "tests/support/FifoWatchdog.h"
#include "tests/support/LogCapture.h"
#include "tests/support/XmlStructureMutations.h"

#include <unistd.h>

using namespace presettest;

namespace preset_manager_test
{
class PresetManager : public PresetFixture
{
};

const juce::String factoryUid { "{FAC70000-0000-0000-0000-000000000001}" };
} // namespace preset_manager_test
using namespace preset_manager_test;

TEST_F(PresetManager, MissingFolderIsCreatedOnceWithTheFactoryPresets)
{
    processor.installer = [](const juce::File& folder)
    {
        writePreset(folder.getChildFile("Bass/Deep.ovsv_preset"), presetAttributes("Deep", factoryUid));
        return true;
    };
    makeManager();

    EXPECT_EQ(processor.factoryInstalls, 1);
    EXPECT_EQ(comboTexts(), juce::StringArray({ "default", "Deep" }));
    EXPECT_EQ(combo->getSelectedId(), 1);

    // A folder that exists never gets the factory presets again, even when emptied.
    presetFolder().getChildFile("Bass").deleteRecursively();
    manager.reset();
    makeManager();
    EXPECT_EQ(processor.factoryInstalls, 1);
    EXPECT_EQ(comboTexts(), juce::StringArray({ "default" }));
}

TEST_F(PresetManager, ScanOrderIsByNameWithNumbersInOrderAndUserLast)
{
    const auto root = presetFolder();
    for (auto* name : { "preset 10", "Preset 2", "preset 1", "b", "A" })
        writePreset(root.getChildFile(juce::String(name) + ".ovsv_preset"),
                    presetAttributes(name, "{" + juce::String(name) + "}"));
    writePreset(root.getChildFile("User/Mine.ovsv_preset"), presetAttributes("Mine", "{mine}", "0.5", true));
    writePreset(root.getChildFile("Drums/Kick/Hard.ovsv_preset"), presetAttributes("Hard", "{hard}"));
    writePreset(root.getChildFile(".hidden.ovsv_preset"), presetAttributes("Hidden", "{hidden}"));
    root.getChildFile("Empty/Deeper").createDirectory();
    root.getChildFile("notes.txt").replaceWithText("ignored");
    // An item whose file holds child elements is still sorted as an item, not as a folder.
    root.getChildFile("0-first-file.ovsv_preset")
        .replaceWithText("<OV_Sorvane uid=\"{child}\" preset_name=\"C with child\"><extra/></OV_Sorvane>");
    makeManager();

    EXPECT_EQ(comboTexts(), juce::StringArray({ "default", "Hard", "A", "b", "C with child", "Hidden", "preset 1",
                                                "Preset 2", "preset 10", "Mine" }));
    EXPECT_EQ(manager->getItemCount(), 10);

    // Ids rise in the order the combo lists the items, so the previous and the next id are
    // the neighbours the user sees, whatever the files are called.
    for (int i = 0; i < combo->getNumItems(); ++i)
        EXPECT_EQ(combo->getItemId(i), i + 1) << combo->getItemText(i);
    cmn::PresetInfo info;
    ASSERT_TRUE(manager->findPresetByUid("{hidden}", info));
    EXPECT_EQ(info.itemId, 6);
    ASSERT_TRUE(manager->findPresetByUid("{mine}", info));
    EXPECT_TRUE(info.isUser);
    EXPECT_EQ(info.file, root.getChildFile("User/Mine.ovsv_preset"));

    // The menu mirrors the folders; "User" follows a separator inline; empty folders vanish.
    juce::StringArray top;
    for (juce::PopupMenu::MenuItemIterator it(combo->presetMenu, false); it.next();)
        top.add(it.getItem().isSeparator ? "---" : it.getItem().text + (it.getItem().subMenu ? "/" : ""));
    EXPECT_EQ(top, juce::StringArray({ "default", "Drums/", "A", "b", "C with child", "Hidden", "preset 1",
                                       "Preset 2", "preset 10", "---", "Mine" }));
}

// Entries with the preset extension that give no preset: each is left out of the list and
// named in the log, and none keeps the scan waiting (a pipe would block an ordinary open
// until a writer comes; the watchdog ends that wait so that the test fails instead).
namespace preset_manager_test
{
struct UnreadableEntry
{
    const char* name;
    std::function<void(const juce::File&)> make;
};

class UnreadablePresetEntries : public PresetFixture, public ::testing::WithParamInterface<UnreadableEntry>
{
};

void linkTo(const char* target, const juce::File& link)
{
    link.getParentDirectory().createDirectory();
    ASSERT_EQ(::symlink(target, link.getFullPathName().toRawUTF8()), 0);
}
} // namespace preset_manager_test

TEST_P(UnreadablePresetEntries, AreLeftOutOfTheListAndLogged)
{
    writePreset(presetFolder().getChildFile("Fine.ovsv_preset"), presetAttributes("Fine", "{fine}"));
    const auto entry = presetFolder().getChildFile("Sub/bad.ovsv_preset");
    entry.getParentDirectory().createDirectory();
    std::unique_ptr<sorvane_test::FifoWatchdog> watchdog;
    if (GetParam().make)
        GetParam().make(entry);
    else
        ASSERT_TRUE((watchdog = std::make_unique<sorvane_test::FifoWatchdog>(entry))->wasMade());

    sorvane_test::LogCapture log;
    makeManager();

    EXPECT_FALSE(watchdog != nullptr && watchdog->rescued()) << "the scan waited on a pipe";
    EXPECT_EQ(comboTexts(), juce::StringArray({ "default", "Fine" }));
    EXPECT_EQ(manager->getItemCount(), 2);
    EXPECT_TRUE(log.mentions(entry.getFullPathName())) << log.lines.joinIntoString("\n");
}

INSTANTIATE_TEST_SUITE_P(Entries, UnreadablePresetEntries, ::testing::Values(
    UnreadableEntry { "namedPipe", nullptr },
    UnreadableEntry { "linkToADevice", [](const juce::File& f) { linkTo("/dev/zero", f); } },
    UnreadableEntry { "linkToAnEmptyDevice", [](const juce::File& f) { linkTo("/dev/null", f); } },
    UnreadableEntry { "danglingLink", [](const juce::File& f) { linkTo("/nonexistent/x.ovsv_preset", f); } },
    UnreadableEntry { "notXml", [](const juce::File& f) { f.replaceWithText("<not xml"); } },
    UnreadableEntry { "truncated", [](const juce::File& f)
    { f.replaceWithText("<?xml version=\"1.0\"?>\n<OV_Sorvane threshold=\"0."); } },
    UnreadableEntry { "binary", [](const juce::File& f)
    {
        const unsigned char bytes[] = { 0x89, 'P', 'N', 'G', 0xff, 0x00, 0x13, 0x37 };
        f.replaceWithData(bytes, sizeof(bytes));
    } },
    // Documents that would crash or stall the recursive XML parser are refused unread.
    UnreadableEntry { "nestedTooDeep", [](const juce::File& f)
    {
        f.replaceWithText("<OV_Sorvane preset_name=\"Deep\">" + sorvane_test::nestedElements(30000) + "</OV_Sorvane>");
    } },
    UnreadableEntry { "tooManyAttributes", [](const juce::File& f)
    {
        juce::MemoryOutputStream many;
        many << "<OV_Sorvane preset_name=\"Many\"";
        for (int i = 0; i < 200000; ++i)
            many << " a" << i << "=\"0\"";
        many << "/>";
        f.replaceWithData(many.getData(), many.getDataSize());
    } }),
    [](const auto& info) { return std::string(info.param.name); });

// A pipe that turns up while the program runs does not stop the rescan after "Save as".
TEST_F(PresetManager, APipeAppearingLaterDoesNotStopARescan)
{
    writePreset(presetFolder().getChildFile("Fine.ovsv_preset"), presetAttributes("Fine", "{fine}"));
    makeManager();
    sorvane_test::FifoWatchdog watchdog(presetFolder().getChildFile("later.ovsv_preset"));
    ASSERT_TRUE(watchdog.wasMade());

    ASSERT_TRUE(cmn::PluginPresetManager::savePresetAs(manager.get(), "Mine", nullptr));
    EXPECT_FALSE(watchdog.rescued()) << "the rescan waited on a pipe";
    EXPECT_EQ(comboTexts(), juce::StringArray({ "default", "Fine", "Mine" }));
    EXPECT_EQ(combo->getText(), "Mine");
}

TEST_F(PresetManager, SymbolicLinkCycleIsNotFollowedTwice)
{
    writePreset(presetFolder().getChildFile("Sub/One.ovsv_preset"), presetAttributes("One", "{one}"));
    ASSERT_EQ(::symlink(presetFolder().getFullPathName().toRawUTF8(),
                        presetFolder().getChildFile("Sub/loop").getFullPathName().toRawUTF8()),
              0);
    makeManager();
    EXPECT_EQ(manager->getItemCount(), 2);
    EXPECT_EQ(comboTexts(), juce::StringArray({ "default", "One" }));
}

TEST_F(PresetManager, ModifiedMarkFollowsParameterChangesAndUndo)
{
    makeManager();
    ASSERT_TRUE(pumpUntil([&] { return combo->getText() == "default" && ! combo->isModified(); }));

    processor.undoManager.beginNewTransaction();
    processor.param("threshold")->setValueNotifyingHost(0.9f);
    EXPECT_TRUE(pumpUntil([&] { return combo->isModified(); }));
    ASSERT_TRUE(pumpUntil([&] { return processor.undoManager.canUndo(); }));

    processor.undoManager.undo();
    EXPECT_TRUE(pumpUntil([&] { return ! combo->isModified(); }));
    EXPECT_FLOAT_EQ(processor.param("threshold")->getValue(), 0.375f);
}

TEST_F(PresetManager, SavingTheCurrentPresetRewritesItsFileInPlace)
{
    const auto file = writePreset(presetFolder().getChildFile("Warm.ovsv_preset"),
                                  presetAttributes("Warm", "{warm}", "0.25", true));
    makeManager();
    const int id = idOfName("Warm");
    manager->loadPreset(id);
    processor.param("threshold")->setValueNotifyingHost(0.75f);
    ASSERT_TRUE(pumpUntil([&] { return combo->isModified(); }));

    ASSERT_TRUE(manager->saveCurrentPreset());
    EXPECT_TRUE(pumpUntil([&] { return ! combo->isModified(); }));

    const auto xml = cmn::readPresetFile(file);
    EXPECT_DOUBLE_EQ(xml->getDoubleAttribute("threshold"), 0.75);
    EXPECT_EQ(xml->getStringAttribute("uid"), "{warm}");
    EXPECT_EQ(xml->getStringAttribute("preset_name"), "Warm");
    EXPECT_EQ(idOfName("Warm"), id);
    EXPECT_EQ(presetFolder().findChildFiles(juce::File::findFiles, false, "*.tmp").size(), 0);
}

TEST_F(PresetManager, FailedSaveIsReportedAndKeepsTheChanges)
{
    const auto file = writePreset(presetFolder().getChildFile("Sub/Warm.ovsv_preset"),
                                  presetAttributes("Warm", "{warm}", "0.25", true));
    makeManager();
    manager->loadPreset(idOfName("Warm"));
    processor.param("threshold")->setValueNotifyingHost(0.75f);

    // A plain file now stands where the preset's folder was: the move into it fails.
    file.getParentDirectory().deleteRecursively();
    file.getParentDirectory().replaceWithText("x");
    const auto before = presetFolder().findChildFiles(juce::File::findFilesAndDirectories, true, "*");

    EXPECT_FALSE(manager->saveCurrentPreset());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Write error!")) << warnings[0];
    EXPECT_TRUE(pumpUntil([&] { return combo->isModified(); }));

    // The failed save leaves no file of its own in the preset folder.
    EXPECT_EQ(presetFolder().findChildFiles(juce::File::findFilesAndDirectories, true, "*"), before);
    EXPECT_TRUE(before.contains(file.getParentDirectory()));
}

TEST_F(PresetManager, StoredValuesAreCheckedBeforeTheyAreApplied)
{
    auto attributes = presetAttributes("Odd", "{odd}", "nan");
    attributes.set("ratio", "7.5");
    attributes.set("attack", "-inf");
    attributes.set("release", "-3");
    writePreset(presetFolder().getChildFile("Odd.ovsv_preset"), attributes);
    makeManager();

    const auto attackBefore = processor.param("attack")->getValue();
    const auto thresholdBefore = processor.param("threshold")->getValue();
    ASSERT_TRUE(manager->loadPreset(idOfName("Odd")));
    EXPECT_EQ(processor.param("threshold")->getValue(), thresholdBefore);
    EXPECT_EQ(processor.param("attack")->getValue(), attackBefore);
    EXPECT_EQ(processor.param("ratio")->getValue(), 1.0f);
    EXPECT_EQ(processor.param("release")->getValue(), 0.0f);
}

TEST_F(PresetManager, AnABSwitchMessageReselectsTheCurrentPresetWithoutLoading)
{
    writePreset(presetFolder().getChildFile("Warm.ovsv_preset"), presetAttributes("Warm", "{warm}"));
    makeManager();
    processor.currentPresetUid = "{warm}";
    const auto threshold = processor.param("threshold")->getValue();

    manager->actionListenerCallback("ABSC");
    EXPECT_EQ(combo->getText(), "Warm");
    EXPECT_EQ(processor.param("threshold")->getValue(), threshold);
}

TEST_F(PresetManager, SelectingTheShownUnmodifiedPresetLoadsNothing)
{
    makeManager();
    int loads = 0;
    manager->addChangeListener(nullptr);
    struct Counter : juce::ChangeListener
    {
        int& n;
        explicit Counter(int& c) : n(c) {}
        void changeListenerCallback(juce::ChangeBroadcaster*) override { ++n; }
    } counter(loads);
    manager->addChangeListener(&counter);

    manager->selectPreset(1);
    drainMessages();
    EXPECT_EQ(loads, 0);
    manager->selectPreset(0);
    manager->selectPreset(manager->getItemCount() + 1);
    drainMessages();
    EXPECT_EQ(loads, 0);
    manager->removeChangeListener(&counter);
}

// A factory preset file copied into "User" keeps its source's uid. The two are two presets:
// each is listed, chosen, loaded and saved as itself, the copy is the user's to save over and
// delete, and a saved state that names the source's uid still finds the source.
TEST_F(PresetManager, ACopiedFactoryPresetIsAPresetOfItsOwn)
{
    const auto source = writePreset(presetFolder().getChildFile("Bass/Deep.ovsv_preset"),
                                    presetAttributes("Deep", factoryUid, "0.25"));
    const auto copy = presetFolder().getChildFile("User/Deep copy.ovsv_preset");
    ASSERT_TRUE(copy.getParentDirectory().createDirectory().wasOk() && source.copyFileTo(copy));
    makeManager();

    EXPECT_EQ(comboTexts(), juce::StringArray({ "default", "Deep", "Deep" }));
    cmn::PresetInfo sourceInfo, copyInfo;
    ASSERT_TRUE(manager->findPresetByUid(factoryUid, sourceInfo));
    EXPECT_EQ(sourceInfo.file, source);
    EXPECT_FALSE(sourceInfo.isUser);
    ASSERT_TRUE(manager->findPresetByFile(copy.getFullPathName(), copyInfo));
    EXPECT_NE(copyInfo.uid, factoryUid);
    EXPECT_NE(copyInfo.itemId, sourceInfo.itemId);
    EXPECT_TRUE(copyInfo.isUser);

    // Chosen, the copy is the current preset and the combo shows it, not its source.
    manager->selectPreset(copyInfo.itemId);
    ASSERT_TRUE(pumpUntil([&] { return processor.currentPresetUid == copyInfo.uid; }));
    drainMessages();
    EXPECT_EQ(combo->getSelectedId(), copyInfo.itemId);
    cmn::PresetInfo current;
    ASSERT_TRUE(manager->findPresetByUid(processor.currentPresetUid, current));
    EXPECT_EQ(current.file, copy);

    // Saved over, the copy's file holds the change and a uid of its own; the source is untouched.
    processor.param("threshold")->setValueNotifyingHost(0.75f);
    ASSERT_TRUE(pumpUntil([&] { return combo->isModified(); }));
    ASSERT_TRUE(manager->saveCurrentPreset());
    EXPECT_TRUE(pumpUntil([&] { return ! combo->isModified(); }));
    const auto savedCopy = cmn::readPresetFile(copy);
    ASSERT_NE(savedCopy, nullptr);
    EXPECT_DOUBLE_EQ(savedCopy->getDoubleAttribute("threshold"), 0.75);
    EXPECT_EQ(savedCopy->getStringAttribute("uid"), copyInfo.uid);
    const auto untouched = cmn::readPresetFile(source);
    ASSERT_NE(untouched, nullptr);
    EXPECT_DOUBLE_EQ(untouched->getDoubleAttribute("threshold"), 0.25);
    EXPECT_EQ(untouched->getStringAttribute("uid"), factoryUid);

    // Chosen, the source loads its own values.
    manager->selectPreset(sourceInfo.itemId);
    ASSERT_TRUE(pumpUntil([&] { return processor.currentPresetUid == factoryUid; }));
    EXPECT_FLOAT_EQ(processor.param("threshold")->getValue(), 0.25f);
    EXPECT_EQ(combo->getSelectedId(), sourceInfo.itemId);

    // At a later start, a saved state that names the copy selects the copy, and one that names
    // the source's uid selects the source.
    for (const auto* named : { &copyInfo, &sourceInfo })
    {
        processor.currentPresetUid = named->uid;
        manager.reset();
        makeManager();
        EXPECT_EQ(combo->getSelectedId(), named->itemId) << named->file.getFullPathName();
    }
}

// Files that share a uid with an earlier one, whatever their folder, are each known by a uid
// of their own; the first in list order keeps the stored one, and no made uid takes one that a
// later file stores.
TEST_F(PresetManager, EveryItemHasAUidOfItsOwn)
{
    const auto first = presetFolder().getChildFile("User/A.ovsv_preset");
    const auto second = presetFolder().getChildFile("User/B.ovsv_preset");
    const auto third = presetFolder().getChildFile("User/C.ovsv_preset");
    // C stores the uid that B's path would give, so B must be given another.
    writePreset(first, presetAttributes("A", "{same}", "0.1", true));
    writePreset(second, presetAttributes("B", "{same}", "0.2", true));
    writePreset(third, presetAttributes("C", cmn::makePresetUid(second.getFullPathName()), "0.3", true));
    writePreset(presetFolder().getChildFile("Default copy.ovsv_preset"),
                presetAttributes("Default copy", cmn::keys::defaultPresetUid, "0.4"));
    makeManager();

    ASSERT_EQ(manager->getItemCount(), 5);
    juce::StringArray uids;
    for (int id = 1; id <= manager->getItemCount(); ++id)
    {
        cmn::PresetInfo info;
        ASSERT_TRUE(manager->getPresetInfo(id, info));
        EXPECT_FALSE(uids.contains(info.uid)) << info.name;
        uids.add(info.uid);
        cmn::PresetInfo byUid;
        ASSERT_TRUE(manager->findPresetByUid(info.uid, byUid));
        EXPECT_EQ(byUid.itemId, id) << info.name;
    }

    cmn::PresetInfo info;
    ASSERT_TRUE(manager->findPresetByUid("{same}", info));
    EXPECT_EQ(info.file, first);
    ASSERT_TRUE(manager->findPresetByUid(cmn::keys::defaultPresetUid, info));
    EXPECT_EQ(info.itemId, 1);
    ASSERT_TRUE(manager->findPresetByFile(third.getFullPathName(), info));
    EXPECT_EQ(info.uid, cmn::makePresetUid(second.getFullPathName()));
}
