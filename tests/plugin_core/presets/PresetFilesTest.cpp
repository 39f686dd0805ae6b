/*
 * Checks how presets are named, written, saved as, refused and imported on disk. It covers the uid
 * derived from a path, the exact bytes of a written file, refusing or replacing an existing file,
 * failed and part-way writes, where a typed name lands below User and which names are refused, how
 * unique names are numbered, and what an import keeps, renames or rejects. Most tests use
 * PresetFixture: presets are written first, makeManager builds the manager over them, and
 * questions and warnings are collected in lists, with answerOk choosing the reply to a question.
 */
#include "PresetTestSupport.h"

#include "tests/support/FifoWatchdog.h"
#include "tests/support/FullDisk.h"
#include "tests/support/XmlStructureMutations.h"

#include <juce_cryptography/juce_cryptography.h>

using namespace presettest;

namespace
{
juce::File sourceFile(const juce::String& relative)
{
    // SORVANE_SOURCE_DIR locates the source tree holding the golden file; without it, a fixed
    // default root is used.
    const char* root = std::getenv("SORVANE_SOURCE_DIR");
    return juce::File(root != nullptr ? juce::String(root) : juce::String("/work/main")).getChildFile(relative);
}

int countFilesBelow(const juce::File& folder, const juce::String& pattern = "*")
{
    // Counts files only, recursively and without following links, so files reached through a link
    // are not counted.
    return folder.findChildFiles(juce::File::findFiles, true, pattern, juce::File::FollowSymlinks::no).size();
}
} // namespace

TEST(PresetUid, IsStableGuidShapedAndLowerCase)
{
    const auto uid = cmn::makePresetUid("/home/user/Documents/Orvalis/Plugin_Presets/OV_Sorvane/User/Warm.ovsv_preset");
    EXPECT_EQ(uid, cmn::makePresetUid("/home/user/Documents/Orvalis/Plugin_Presets/OV_Sorvane/User/Warm.ovsv_preset"));
    EXPECT_NE(uid, cmn::makePresetUid("/home/user/Documents/Orvalis/Plugin_Presets/OV_Sorvane/User/Cold.ovsv_preset"));
    // 38 is two braces, 32 hex digits and four dashes. Dashes at 9, 14, 19 and 24 split the digits
    // 8-4-4-4-12.
    ASSERT_EQ(uid.length(), 38);
    EXPECT_TRUE(uid.startsWith("{") && uid.endsWith("}"));
    for (int dash : { 9, 14, 19, 24 })
        EXPECT_EQ(uid[dash], '-') << uid;
    EXPECT_TRUE(uid.substring(1, 37).removeCharacters("-").containsOnly("0123456789abcdef")) << uid;

    // The digest is taken over the text and the salt.
    const auto salted = juce::String("x_wopfnerk");
    const auto hex = juce::MD5(salted.toUTF8()).toHexString();
    // With braces and dashes removed, the uid of "x" is exactly the lowercase MD5 hex of the
    // salted text.
    EXPECT_EQ(cmn::makePresetUid("x").removeCharacters("{}-"), hex);
}

//==============================================================================
class PresetFiles : public PresetFixture
{
};

TEST_F(PresetFiles, PresetFolderLivesInTheDocumentsFolder)
{
    EXPECT_EQ(presetFolder(), home.getChildFile("Documents/Orvalis/Plugin_Presets/OV_Sorvane"));
}

TEST_F(PresetFiles, WrittenPresetMatchesTheGoldenFileByteForByte)
{
    // A fixed uid and name, with is_user set afterwards, make the whole output known in advance so
    // it can be compared with the golden file.
    auto element = cmn::PluginPresetManager::makePresetXml(processor, "{0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0}", "Golden");
    element->setAttribute(cmn::keys::isUser, "1");
    const auto target = home.getChildFile("golden.ovsv_preset");
    // Passing true selects the silent mode that the later tests exercise, in which no question or
    // warning is raised.
    ASSERT_TRUE(cmn::PluginPresetManager::writePresetFile(*element, target, true));

    juce::MemoryBlock written, golden;
    ASSERT_TRUE(target.loadFileAsData(written));
    ASSERT_TRUE(sourceFile("tests/plugin_core/presets/data/golden.ovsv_preset").loadFileAsData(golden));
    EXPECT_EQ(written, golden) << written.toString();

    const auto text = written.toString();
    // The file begins with the XML declaration, two CRLFs and the root tag whose first attribute
    // is in_level. Every line ends in CRLF, with no bare LF anywhere.
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<OV_Sorvane in_level="));
    EXPECT_TRUE(text.endsWith("/>\r\n"));
    EXPECT_EQ(text.replace("\r\n", "").indexOfChar('\n'), -1);
    // The attribute order is fixed: the parameters first, then uid, then preset_name, with is_user
    // last.
    EXPECT_LT(text.indexOf("sc_ch_link"), text.indexOf("SC_Lo_used"));
    EXPECT_LT(text.indexOf("SC_Hi_q"), text.indexOf("uid="));
    EXPECT_LT(text.indexOf("uid="), text.indexOf("preset_name="));
    EXPECT_LT(text.indexOf("preset_name="), text.indexOf("is_user=\"1\""));
}

TEST_F(PresetFiles, ExistingTargetIsRefusedSilentlyOrReplacedKeepingItsUid)
{
    const auto target = writePreset(home.getChildFile("a.ovsv_preset"), presetAttributes("Old", "{old}"));
    auto element = cmn::PluginPresetManager::makePresetXml(processor, "{new}", "New");

    // In silent mode an existing target is refused without a question.
    EXPECT_FALSE(cmn::PluginPresetManager::writePresetFile(*element, target, true));
    EXPECT_TRUE(questions.isEmpty());

    answerOk = false;
    // In non-silent mode the user is asked, and a "no" leaves the file alone and returns false.
    EXPECT_FALSE(cmn::PluginPresetManager::writePresetFile(*element, target, false));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], "'a.ovsv_preset' already exists. Do you want to replace it?");

    answerOk = true;
    EXPECT_TRUE(cmn::PluginPresetManager::writePresetFile(*element, target, false));
    const auto back = cmn::readPresetFile(target);
    // Replacing keeps the old file's uid, even though the new element was made with {new}.
    EXPECT_EQ(back->getStringAttribute("uid"), "{old}");
    EXPECT_EQ(back->getStringAttribute("preset_name"), "New");
}

TEST_F(PresetFiles, FailedWriteIsReportedUnlessSilent)
{
    const auto blocker = home.getChildFile("blocker");
    // A plain file called blocker makes any path below it unwritable, because it cannot serve as a
    // folder.
    blocker.replaceWithText("a file where a folder is needed");
    auto element = cmn::PluginPresetManager::makePresetXml(processor, {}, "X");

    EXPECT_FALSE(cmn::PluginPresetManager::writePresetFile(*element, blocker.getChildFile("x.ovsv_preset"), true));
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_FALSE(cmn::PluginPresetManager::writePresetFile(*element, blocker.getChildFile("x.ovsv_preset"), false));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], "Write error!: Unable to write file 'x.ovsv_preset'");
}

// A disk that fills up part-way through a user's save, save as or import: the write fails,
// the user is told where the path tells, and the preset folder is left exactly as it was: no
// empty or cut-short preset, no half-written file beside it, the saved-over preset whole.
TEST_F(PresetFiles, AWriteThatFailsPartWayLeavesThePresetFolderAsItWas)
{
    const auto warm = writePreset(userFolder().getChildFile("Warm.ovsv_preset"),
                                  presetAttributes("Warm", "{warm}", "0.25", true));
    const auto dropped = writePreset(home.getChildFile("in/Dropped.ovsv_preset"), presetAttributes("Dropped", "{dropped}"));
    makeManager();

    struct Case
    {
        const char* path;
        std::function<bool()> write;
        bool warns;
    };
    // Save writes over the loaded Warm, save as creates Fresh, and import reports success by
    // whether the imported file exists. Only save and save as are expected to warn.
    const Case cases[] = {
        { "save", [&] { return manager->saveCurrentPreset(); }, true },
        { "save as", [&] { return cmn::PluginPresetManager::savePresetAs(manager.get(), "Fresh", nullptr); }, true },
        { "import", [&] {
              manager->filesDropped({ dropped.getFullPathName() });
              return userFolder().getChildFile("Dropped.ovsv_preset").exists();
          }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Each pass starts with Warm loaded and then changed, so save has something to write and a
        // failed write must leave Warm selected.
        ASSERT_TRUE(manager->loadPreset(idOfName("Warm")));
        processor.param("threshold")->setValueNotifyingHost(0.75f);
        drainMessages();
        warnings.clear();
        const auto warmBefore = warm.loadFileAsString();
        // This listing is taken before the write. The one taken afterwards must match it exactly,
        // which rules out any leftover partial or temporary file.
        const auto before = presetFolder().findChildFiles(juce::File::findFilesAndDirectories, true, "*");

        {
            sorvane_test::FullDisk disk(100);
            EXPECT_FALSE(c.write());
            // A roomLeft of 0 shows the write did fill the limited disk, so the failure really
            // came part-way through.
            EXPECT_EQ(disk.roomLeft(), 0u) << "the write never reached the disk";
        }
        // Messages posted by the failed write are handled before the folder and the warnings are
        // checked.
        drainMessages();

        EXPECT_EQ(presetFolder().findChildFiles(juce::File::findFilesAndDirectories, true, "*"), before);
        EXPECT_EQ(warm.loadFileAsString(), warmBefore);
        EXPECT_EQ(warnings.size(), c.warns ? 1 : 0) << warnings.joinIntoString("\n");
        EXPECT_EQ(processor.currentPresetUid, "{warm}");
    }
}

// A preset file name as long as the file system takes (255 bytes) is saved as and saved over
// like any other, and nothing of the writer's own is left beside it.
TEST_F(PresetFiles, APresetWhoseFileNameIsAsLongAsTheFileSystemTakesIsSavedAsAndSavedOver)
{
    // 122 characters (a typed name keeps 128 at most), 243 bytes: with the ending 255 bytes.
    const auto name = juce::String::repeatedString(juce::CharPointer_UTF8("\xc3\xa9"), 121) + "a";
    const auto fileName = name + ".ovsv_preset";
    // 121 two-byte characters plus "a" give 243 bytes, and the 12-byte ending brings the total to
    // 255.
    ASSERT_EQ(fileName.getNumBytesAsUTF8(), 255u);
    makeManager();

    processor.param("threshold")->setValueNotifyingHost(0.25f);
    drainMessages();
    ASSERT_TRUE(cmn::PluginPresetManager::savePresetAs(manager.get(), name, nullptr)) << warnings.joinIntoString("\n");
    const auto file = userFolder().getChildFile(fileName);
    auto saved = cmn::readPresetFile(file);
    ASSERT_NE(saved, nullptr) << "no preset at " << file.getFullPathName();
    EXPECT_EQ(saved->getStringAttribute("preset_name"), name);
    EXPECT_NEAR(saved->getDoubleAttribute("threshold"), 0.25, 1.0e-6);

    processor.param("threshold")->setValueNotifyingHost(0.75f);
    drainMessages();
    ASSERT_TRUE(manager->saveCurrentPreset()) << warnings.joinIntoString("\n");
    saved = cmn::readPresetFile(file);
    ASSERT_NE(saved, nullptr);
    EXPECT_NEAR(saved->getDoubleAttribute("threshold"), 0.75, 1.0e-6);

    EXPECT_TRUE(warnings.isEmpty()) << warnings.joinIntoString("\n");
    // After save as and save over, User holds only the preset itself.
    EXPECT_EQ(userFolder().findChildFiles(juce::File::findFilesAndDirectories, true, "*"), juce::Array<juce::File>({ file }));
}

//==============================================================================
struct SaveAsCase
{
    const char* typed;
    const char* relativeFile; // below User
    const char* presetName;   // "" = no attribute
};

class PresetSaveAs : public PresetFixture, public ::testing::WithParamInterface<SaveAsCase>
{
};

TEST_P(PresetSaveAs, WritesTheUserPresetWhereTheNameSays)
{
    const auto& c = GetParam();
    makeManager();
    processor.param("threshold")->setValueNotifyingHost(0.125f);

    ASSERT_TRUE(cmn::PluginPresetManager::savePresetAs(manager.get(), c.typed, nullptr));

    const auto file = cmn::getChildFileNamed(userFolder(), c.relativeFile);
    ASSERT_TRUE(file.existsAsFile()) << file.getFullPathName();
    const auto xml = cmn::readPresetFile(file);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getStringAttribute("preset_name", "<none>"), juce::String(*c.presetName ? c.presetName : "<none>"));
    EXPECT_EQ(xml->getStringAttribute("is_user"), "1");
    // The uid of a saved-as preset is derived from its full path.
    EXPECT_EQ(xml->getStringAttribute("uid"), cmn::makePresetUid(file.getFullPathName()));
    EXPECT_DOUBLE_EQ(xml->getDoubleAttribute("threshold"), 0.125);

    // The new preset is current and selected.
    EXPECT_EQ(processor.currentPresetUid, xml->getStringAttribute("uid"));
    cmn::PresetInfo info;
    ASSERT_TRUE(manager->findPresetByUid(processor.currentPresetUid, info));
    // The combo's selection is the item ID that the manager lists for the new uid.
    EXPECT_EQ(combo->getSelectedId(), info.itemId);
    EXPECT_TRUE(warnings.isEmpty());
}

// Backslashes separate folders just as slashes do. Leading, trailing and doubled separators and
// blanks are dropped. Characters a file name cannot hold are left out of the file name but kept in
// preset_name. A quoted part keeps its slash out of the folder path, which gives folder Set and
// file 'AB'.
INSTANTIATE_TEST_SUITE_P(
    Names, PresetSaveAs,
    ::testing::Values(SaveAsCase { "Drums/Kick/Tight", "Drums/Kick/Tight.ovsv_preset", "Tight" },
                      SaveAsCase { "Drums\\Kick\\Tight", "Drums/Kick/Tight.ovsv_preset", "Tight" },
                      SaveAsCase { "  //Tight//  ", "Tight.ovsv_preset", "Tight" },
                      SaveAsCase { "Wa:rm?", "Warm.ovsv_preset", "Wa:rm?" },
                      SaveAsCase { "Set/'A/B'", "Set/'AB'.ovsv_preset", "'A/B'" },
                      // A leading "~" is an ordinary character, not the home folder.
                      SaveAsCase { "~Warm", "~Warm.ovsv_preset", "~Warm" },
                      SaveAsCase { "Drums/~Kick", "Drums/~Kick.ovsv_preset", "~Kick" },
                      SaveAsCase { "~/~", "~/~.ovsv_preset", "~" }));

TEST_F(PresetFiles, TildeNamesStayInsideTheUserFolder)
{
    makeManager();
    ASSERT_TRUE(cmn::PluginPresetManager::savePresetAs(manager.get(), "~Warm", nullptr));
    ASSERT_TRUE(cmn::PluginPresetManager::savePresetAs(manager.get(), "~Warm", nullptr));
    // The second save of the same name is numbered (2). The "./" keeps getChildFile from reading
    // the leading "~" as the home folder.
    EXPECT_TRUE(userFolder().getChildFile("./~Warm(2).ovsv_preset").existsAsFile());
    // Exactly two files exist in User and two presets below home, so neither save wrote anywhere
    // else.
    EXPECT_EQ(countFilesBelow(userFolder()), 2);
    // Desktop libraries may keep caches in the home folder; only presets count here.
    EXPECT_EQ(countFilesBelow(home, "*.ovsv_preset"), 2);
}

TEST_F(PresetFiles, SavingATakenNameNumbersTheFileWithoutAsking)
{
    makeManager();
    ASSERT_TRUE(cmn::PluginPresetManager::savePresetAs(manager.get(), "Bright", nullptr));
    ASSERT_TRUE(cmn::PluginPresetManager::savePresetAs(manager.get(), "Bright", nullptr));
    EXPECT_TRUE(userFolder().getChildFile("Bright.ovsv_preset").existsAsFile());
    EXPECT_TRUE(userFolder().getChildFile("Bright(2).ovsv_preset").existsAsFile());
    EXPECT_TRUE(questions.isEmpty());
}

//==============================================================================
struct RefusedName
{
    const char* typed;
    const char* reason; // words the warning holds
};

class RefusedPresetNames : public PresetFixture, public ::testing::WithParamInterface<RefusedName>
{
};

namespace
{
// Records the value the modal callback receives; a refused name must complete it with 0.
struct ResultRecorder : juce::ModalComponentManager::Callback
{
    explicit ResultRecorder(int& r) : result(r) {}
    void modalStateFinished(int value) override { result = value; }
    int& result;
};
} // namespace

TEST_P(RefusedPresetNames, WriteNothingAndSayWhy)
{
    makeManager();
    const int filesBefore = countFilesBelow(home);
    const auto uidBefore = processor.currentPresetUid;
    int result = -1;

    // Save as returns false and calls the recorder even though nothing is written.
    EXPECT_FALSE(cmn::PluginPresetManager::savePresetAs(manager.get(), GetParam().typed, new ResultRecorder(result)));

    EXPECT_EQ(countFilesBelow(home), filesBefore);
    // A refused name does not even create the User folder.
    EXPECT_FALSE(userFolder().exists());
    EXPECT_EQ(result, 0);
    EXPECT_EQ(processor.currentPresetUid, uidBefore);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Invalid preset name")) << warnings[0];
    EXPECT_TRUE(warnings[0].contains(GetParam().reason)) << warnings[0];
}

const char* const leavesTheFolder = "would leave the User preset folder";

// A ".." part, including one inside quotes or padded with blanks, and a leading "." part are
// refused, whether the parts are separated by slashes or backslashes.
INSTANTIATE_TEST_SUITE_P(LeavingTheUserFolder, RefusedPresetNames, ::testing::Values(
    RefusedName { "../Evil", leavesTheFolder }, RefusedName { "..", leavesTheFolder },
    RefusedName { "a/../../Evil", leavesTheFolder }, RefusedName { "./Evil", leavesTheFolder },
    RefusedName { "a\\..\\..\\..\\Evil", leavesTheFolder }, RefusedName { "'x/../../..'/Evil", leavesTheFolder },
    RefusedName { "Set/ .. /Evil", leavesTheFolder }, RefusedName { "Drums/..", leavesTheFolder }));

// Without a name the file would be named by its extension alone, hidden and listed unnamed.
INSTANTIATE_TEST_SUITE_P(WithoutAName, RefusedPresetNames, ::testing::Values(
    RefusedName { "", "Please type a name" }, RefusedName { "   ", "Please type a name" },
    RefusedName { "\t\n", "Please type a name" }, RefusedName { "//", "Please type a name" },
    RefusedName { " / \\ ", "Please type a name" }, RefusedName { "Drums/***", "no character that a file name" },
    RefusedName { "???", "no character that a file name" }, RefusedName { "A/**", "no character that a file name" }));

// A symbolic link inside "User" that leads elsewhere is followed before the inside check.
TEST_F(PresetFiles, SaveAsThroughALinkOutOfTheUserFolderWritesNothing)
{
    makeManager();
    const auto outside = home.getChildFile("outside");
    ASSERT_TRUE(outside.createDirectory().wasOk());
    ASSERT_TRUE(userFolder().createDirectory().wasOk());
    // User/away links to a folder outside User, while User/alias links to User/Real, which stays
    // inside.
    ASSERT_EQ(::symlink(outside.getFullPathName().toRawUTF8(),
                        userFolder().getChildFile("away").getFullPathName().toRawUTF8()),
              0);
    // A link that stays inside is an ordinary folder.
    ASSERT_TRUE(userFolder().getChildFile("Real").createDirectory().wasOk());
    ASSERT_EQ(::symlink(userFolder().getChildFile("Real").getFullPathName().toRawUTF8(),
                        userFolder().getChildFile("alias").getFullPathName().toRawUTF8()),
              0);

    // Both a file directly through away and a deeper folder through it are refused, and the deeper
    // folder is not created outside.
    for (const auto* typed : { "away/Evil", "away/deeper/Evil" })
    {
        warnings.clear();
        EXPECT_FALSE(cmn::PluginPresetManager::savePresetAs(manager.get(), typed, nullptr)) << typed;
        EXPECT_EQ(countFilesBelow(outside), 0) << typed;
        EXPECT_FALSE(outside.getChildFile("deeper").exists()) << typed;
        ASSERT_EQ(warnings.size(), 1) << typed;
        EXPECT_TRUE(warnings[0].startsWith("Invalid preset name")) << warnings[0];
    }

    // Through alias the file lands in Real, because the link resolves inside User.
    EXPECT_TRUE(cmn::PluginPresetManager::savePresetAs(manager.get(), "alias/Fine", nullptr));
    EXPECT_TRUE(userFolder().getChildFile("Real/Fine.ovsv_preset").existsAsFile());
}

TEST(PresetSaveTarget, ResolvesInsideTheUserFolderOnly)
{
    // A user folder below a name of this test's own, which no other program creates: the
    // target is resolved through the links of whatever part of the path exists.
    const juce::TemporaryFile place;
    const auto user = place.getFile().getChildFile("User").getFullPathName();
    struct Case { const char* typed; bool valid; const char* folder; const char* name; };
    // A leading "/" or "~" does not escape User: "/etc/passwd" gives folder User/etc and name
    // passwd, and "~/x" gives User/~ and x. The folder is listed relative to User, and is empty
    // for a bare name.
    const Case cases[] = {
        { "A/B/C", true, "/A/B", "C" },
        { "C", true, "", "C" },
        { "", false, "", "" },
        { " / ", false, "", "" },
        { "A/../C", false, "", "" },
        { "/etc/passwd", true, "/etc", "passwd" },
        { "~/x", true, "/~", "x" },
        { "~root/x", true, "/~root", "x" },
    };
    for (const auto& c : cases)
    {
        const auto target = cmn::resolvePresetSaveTarget(juce::File(user), c.typed);
        EXPECT_EQ(target.valid, c.valid) << c.typed;
        if (c.valid)
        {
            EXPECT_EQ(target.folder.getFullPathName(), user + c.folder) << c.typed;
            EXPECT_EQ(target.name, juce::String(c.name)) << c.typed;
        }
    }
}

//==============================================================================
TEST_F(PresetFiles, UniqueNamesCountUpInBrackets)
{
    writePreset(presetFolder().getChildFile("a.ovsv_preset"), presetAttributes("Warm", "{a}"));
    writePreset(presetFolder().getChildFile("b.ovsv_preset"), presetAttributes("Bass(3)", "{b}"));
    writePreset(presetFolder().getChildFile("c.ovsv_preset"), presetAttributes("(3)", "{c}"));
    writePreset(presetFolder().getChildFile("d.ovsv_preset"), presetAttributes("Bass()", "{d}"));
    writePreset(presetFolder().getChildFile("Sub/e.ovsv_preset"), presetAttributes("My Preset", "{e}"));
    writePreset(presetFolder().getChildFile("f.ovsv_preset"), presetAttributes("Cold", "{f}"));
    writePreset(presetFolder().getChildFile("g.ovsv_preset"), presetAttributes("Cold(1)", "{g}"));
    makeManager();

    struct Case { const char* in; const char* out; };
    // Name lookups ignore case ("warm" clashes with Warm) and span subfolders: "" falls back to My
    // Preset, which is taken in Sub. Cold and Cold(1) are both taken, so Cold gets (2). A trailing
    // number counts up, so Bass(3) becomes Bass(4). The empty brackets of Bass() are replaced,
    // giving Bass(1), while "(3)" with nothing before it gains a new (1).
    const Case cases[] = {
        { "Fresh", "Fresh" }, { "Warm", "Warm(1)" }, { "warm", "warm(1)" }, { "Cold", "Cold(2)" },
        { "Bass(3)", "Bass(4)" }, { "(3)", "(3)(1)" }, { "Bass()", "Bass(1)" }, { "", "My Preset(1)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager->makeUniquePresetName(c.in), juce::String(c.out)) << c.in;
}

//==============================================================================
TEST_F(PresetFiles, ImportKeepsAForeignFilesAttributesAndSelectsTheLastImport)
{
    makeManager();
    auto attributes = presetAttributes("Foreign", "{F0000000-0000-0000-0000-000000000001}");
    attributes.set("foreign_param", "0.3");
    // The third argument sets a foreign root tag, and the extension is upper case.
    const auto foreign = writePreset(home.getChildFile("in/foreign.OVSV_PRESET"), attributes, "Other_Product");
    const auto second = writePreset(home.getChildFile("in/second.ovsv_preset"), presetAttributes("Second", "{S}"));
    const auto text = home.getChildFile("in/readme.txt");
    text.replaceWithText("not a preset");

    const juce::StringArray paths { foreign.getFullPathName(), text.getFullPathName(), second.getFullPathName() };
    // A drag is wanted when at least one path is a preset, and refused when none is.
    EXPECT_TRUE(cmn::isInterestedInFileDrag(processor, paths));
    EXPECT_FALSE(cmn::isInterestedInFileDrag(processor, { text.getFullPathName() }));

    manager->filesDropped(paths);
    // The last preset in the drop becomes current once the message loop runs.
    pumpUntil([&] { return processor.currentPresetUid == "{S}"; });

    const auto imported = cmn::readPresetFile(userFolder().getChildFile("Foreign.ovsv_preset"));
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->getTagName(), "Other_Product");
    EXPECT_EQ(imported->getStringAttribute("foreign_param"), "0.3");
    EXPECT_EQ(imported->getStringAttribute("uid"), "{F0000000-0000-0000-0000-000000000001}");
    EXPECT_FALSE(imported->hasAttribute("is_user"));
    EXPECT_TRUE(userFolder().getChildFile("Second.ovsv_preset").existsAsFile());
    // Two files: the text file was skipped.
    EXPECT_EQ(userFolder().findChildFiles(juce::File::findFiles, false).size(), 2);

    EXPECT_EQ(processor.currentPresetUid, "{S}");
    EXPECT_EQ(combo->getText(), "Second");
}

TEST_F(PresetFiles, ImportReplacesClashingUidsAndAlwaysEnds)
{
    // A preset moved by hand still carries the uid made from the path an import will choose,
    // so the first replacement clashes as well.
    const auto chosen = userFolder().getChildFile("Name.ovsv_preset");
    // movedUid is both the dropped file's uid and the uid the chosen path would produce, so the
    // import can use neither.
    const auto movedUid = cmn::makePresetUid(chosen.getFullPathName());
    writePreset(presetFolder().getChildFile("Moved.ovsv_preset"), presetAttributes("Moved", movedUid));
    makeManager();

    const auto dropped = writePreset(home.getChildFile("Name.ovsv_preset"), presetAttributes("Name", movedUid));
    manager->filesDropped({ dropped.getFullPathName() });

    const auto imported = cmn::readPresetFile(chosen);
    ASSERT_NE(imported, nullptr);
    const auto uid = imported->getStringAttribute("uid");
    EXPECT_NE(uid, movedUid);
    cmn::PresetInfo info;
    ASSERT_TRUE(manager->findPresetByUid(uid, info));
    EXPECT_EQ(info.file, chosen);

    // The same file dropped again gets a new name and a uid of its own.
    manager->filesDropped({ dropped.getFullPathName() });
    const auto again = cmn::readPresetFile(userFolder().getChildFile("Name(1).ovsv_preset"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getStringAttribute("preset_name"), "Name(1)");
    EXPECT_EQ(again->getStringAttribute("uid"), cmn::makePresetUid(userFolder().getChildFile("Name(1).ovsv_preset").getFullPathName()));
}

TEST_F(PresetFiles, ImportOfATildeNameLandsInTheUserFolder)
{
    makeManager();
    const auto dropped = writePreset(home.getChildFile("in/~Kick.ovsv_preset"), presetAttributes("~Kick", "{K}"));
    manager->filesDropped({ dropped.getFullPathName() });

    // The "./" keeps the leading "~" from being read as the home folder.
    const auto imported = cmn::readPresetFile(userFolder().getChildFile("./~Kick.ovsv_preset"));
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->getStringAttribute("preset_name"), "~Kick");
    pumpUntil([&] { return processor.currentPresetUid == "{K}"; });
    EXPECT_EQ(combo->getText(), "~Kick");
}

// Dropped files that give no preset are not imported as empty presets: nothing is written for
// them, the user is told which ones, and a pipe among them keeps nothing waiting.
TEST_F(PresetFiles, DroppedFilesThatGiveNoPresetAreNotImportedAndNamedInAWarning)
{
    makeManager();
    const auto in = home.getChildFile("in");
    ASSERT_TRUE(in.createDirectory().wasOk());
    const auto deep = in.getChildFile("deep.ovsv_preset");
    // Four bad inputs: 30000 nested elements, a file that is not XML, a link to /dev/zero, which
    // never ends, and a named pipe that no one writes to. The watchdog reports through rescued()
    // whether the import had to be freed from the pipe.
    ASSERT_TRUE(deep.replaceWithText("<OV_Sorvane preset_name=\"Deep\">" + sorvane_test::nestedElements(30000)
                                     + "</OV_Sorvane>"));
    const auto garbage = in.getChildFile("garbage.ovsv_preset");
    ASSERT_TRUE(garbage.replaceWithText("%%% not a preset"));
    const auto device = in.getChildFile("device.ovsv_preset");
    ASSERT_EQ(::symlink("/dev/zero", device.getFullPathName().toRawUTF8()), 0);
    const auto pipe = in.getChildFile("pipe.ovsv_preset");
    sorvane_test::FifoWatchdog watchdog(pipe);
    ASSERT_TRUE(watchdog.wasMade());
    const auto good = writePreset(in.getChildFile("good.ovsv_preset"), presetAttributes("Good", "{good}"));

    manager->filesDropped({ deep.getFullPathName(), garbage.getFullPathName(), device.getFullPathName(),
                            pipe.getFullPathName(), good.getFullPathName() });

    EXPECT_FALSE(watchdog.rescued()) << "the import waited on a pipe";
    EXPECT_EQ(userFolder().findChildFiles(juce::File::findFiles, false),
              juce::Array<juce::File>({ userFolder().getChildFile("Good.ovsv_preset") }));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Import failed")) << warnings[0];
    // The single warning names every bad file in quotes, and does not name the good one.
    for (const auto& bad : { deep, garbage, device, pipe })
        EXPECT_TRUE(warnings[0].contains("'" + bad.getFileName() + "'")) << warnings[0];
    EXPECT_FALSE(warnings[0].contains("good")) << warnings[0];
    // Good is still imported and selected despite the failures dropped alongside it.
    EXPECT_TRUE(pumpUntil([&] { return processor.currentPresetUid == "{good}"; }));
}
