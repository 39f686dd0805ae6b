#include "tests/product/processor/ProcessorFixture.h"

#include "plugin_core/presets/PluginPresetManager.h"
#include "plugin_core/presets/PresetFiles.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TemporaryHome.h"

#include <functional>
#include <map>

using namespace sorvane_test;

namespace factory_presets_test
{
struct PresetFolder : ::testing::Test
{
    juce::TemporaryFile temp;
    juce::File folder = temp.getFile();
    SorvaneProcessor processor;

    void SetUp() override { ASSERT_TRUE(folder.createDirectory().wasOk()); }
    void TearDown() override { folder.deleteRecursively(); }

    int count(int what) const { return folder.findChildFiles(what, true, "*").size(); }

    // The factory presets as unpacked into a folder of their own, by path below it.
    std::map<juce::String, juce::MemoryBlock> referencePresets()
    {
        juce::TemporaryFile reference;
        const auto root = reference.getFile();
        EXPECT_TRUE(root.createDirectory().wasOk());
        EXPECT_TRUE(processor.installFactoryPresets(root, cmn::FactoryPresetWrite::all));
        std::map<juce::String, juce::MemoryBlock> contents;
        for (const auto& file : root.findChildFiles(juce::File::findFiles, true, "*"))
            file.loadFileAsData(contents[file.getRelativePathFrom(root)]);
        root.deleteRecursively();
        return contents;
    }

    // Every file below the folder, by path, with its content.
    std::map<juce::String, juce::MemoryBlock> filesBelow() const
    {
        std::map<juce::String, juce::MemoryBlock> contents;
        for (const auto& file : folder.findChildFiles(juce::File::findFiles, true, "*"))
            file.loadFileAsData(contents[file.getRelativePathFrom(folder)]);
        return contents;
    }
};
} // namespace factory_presets_test
using namespace factory_presets_test;

TEST_F(PresetFolder, InstallCreatesTheFoldersAndPresets)
{
    EXPECT_TRUE(processor.installFactoryPresets(folder, cmn::FactoryPresetWrite::all));
    EXPECT_EQ(count(juce::File::findDirectories), 10);
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, true, "*.ovsv_preset").size(), 49);

    const char* const expectedFiles[] = { "Bass/Bass attack enhancer", "Drums/Kick/Punchy kick 2", "Drums/Toms/Floor low tom",
                                          "EDM/EDM mid Control", "Mid does side", "Mix/Low-mid control 5",
                                          "Vocal/Agressive vocal", "Side does mid", "Piano/Choked piano" };
    for (const auto* name : expectedFiles)
        EXPECT_TRUE(folder.getChildFile(juce::String(name) + ".ovsv_preset").existsAsFile()) << name;

    // Every file is a factory preset: the 42 parameters, a distinct upper-case uid, its own name.
    juce::StringArray uids;
    for (const auto& file : folder.findChildFiles(juce::File::findFiles, true, "*.ovsv_preset"))
    {
        auto xml = juce::parseXML(file);
        ASSERT_NE(xml, nullptr) << file.getFullPathName();
        EXPECT_EQ(xml->getTagName(), "OV_Sorvane");
        EXPECT_EQ(xml->getNumAttributes(), 44);
        EXPECT_EQ(xml->getAttributeName(0), "in_level");
        EXPECT_EQ(xml->getAttributeName(41), "SC_Hi_q");
        EXPECT_EQ(xml->getAttributeName(42), "uid");
        EXPECT_EQ(xml->getStringAttribute("preset_name"), file.getFileNameWithoutExtension());
        EXPECT_FALSE(xml->hasAttribute("is_user"));
        const auto uid = xml->getStringAttribute("uid");
        const auto any = [](int n) { return juce::String::repeatedString("?", n); };
        EXPECT_TRUE(uid.matchesWildcard("{" + any(8) + "-" + any(4) + "-" + any(4) + "-" + any(4) + "-" + any(12) + "}", false)) << uid;
        EXPECT_EQ(uid, uid.toUpperCase());
        EXPECT_FALSE(uids.contains(uid));
        uids.add(uid);
        EXPECT_TRUE(file.loadFileAsString().contains("\r\n"));
    }
}

TEST_F(PresetFolder, TelllingPresetsLoadTheirExactValues)
{
    processor.installFactoryPresets(folder, cmn::FactoryPresetWrite::all);
    struct Value { const char* id; float parallel; float hardKnee; };
    const Value values[] = {
        { "in_level", 0.7408182f, 0.7408182f }, { "bypass", 0, 0 }, { "out_level", 0.7408182f, 0.7408182f },
        { "easy_power", 0, 0 }, { "threshold", -36, -10 }, { "ratio", 10.08f, 20 }, { "attack", 0.74f, 0.01f },
        { "release", 95, 95 }, { "knee", 24, 0 }, { "knee_depth", 33, 33 }, { "knee_slope", 50, 50 }, { "knee_range", 60, 60 },
        { "make_up", 0, 0 }, { "auto_makeup", 0, 1 }, { "dry_wet", 50, 100 }, { "sc_level", 0, 0 }, { "sc_processing", 0, 0 },
        { "sc_ch_link", 0, 100 },
        { "SC_Lo_used", 1, 1 }, { "SC_Lo_powered", 1, 1 }, { "SC_Lo_type", 4, 4 }, { "SC_Lo_slope", 2, 2 }, { "SC_Lo_freq", 34, 27 },
        { "SC_Mid_used", 1, 1 }, { "SC_Mid_powered", 0, 0 }, { "SC_Mid_type", 0, 0 },
        { "SC_Hi_used", 1, 1 }, { "SC_Hi_powered", 0, 0 }, { "SC_Hi_type", 2, 2 }, { "SC_Hi_freq", 5000, 5000 },
    };
    for (int which = 0; which < 2; ++which)
    {
        const auto file = folder.getChildFile(which == 0 ? "Parallel compression.ovsv_preset" : "Mix/Hard knee limit.ovsv_preset");
        auto xml = juce::parseXML(file);
        ASSERT_NE(xml, nullptr);
        processor.readStateFromXml(*xml);
        for (const auto& v : values)
        {
            const float expected = which == 0 ? v.parallel : v.hardKnee;
            EXPECT_NEAR(plainOf(processor, v.id), expected, std::abs(expected) * 1.0e-5f + 1.0e-5f)
                << file.getFileName() << " " << v.id;
        }
    }
}

TEST_F(PresetFolder, ReinstallReplacesFactoryCopiesAndKeepsUserFiles)
{
    processor.installFactoryPresets(folder, cmn::FactoryPresetWrite::all);
    const auto preset = folder.getChildFile("Parallel compression.ovsv_preset");
    const auto original = preset.loadFileAsString();
    ASSERT_TRUE(preset.replaceWithText("changed"));
    const auto user = folder.getChildFile("User/Mine.ovsv_preset");
    ASSERT_TRUE(user.create().wasOk() && user.replaceWithText("mine"));

    processor.installFactoryPresets(folder, cmn::FactoryPresetWrite::all);
    EXPECT_EQ(preset.loadFileAsString(), original);
    EXPECT_EQ(user.loadFileAsString(), "mine");
}

TEST_F(PresetFolder, InstallIntoAFileOrMissingFolderWritesNothing)
{
    const auto file = folder.getChildFile("plain.txt");
    ASSERT_TRUE(file.replaceWithText("x"));
    EXPECT_FALSE(processor.installFactoryPresets(file, cmn::FactoryPresetWrite::all));
    EXPECT_FALSE(processor.installFactoryPresets(folder.getChildFile("missing"), cmn::FactoryPresetWrite::all));
    EXPECT_FALSE(processor.installFactoryPresets(juce::File(), cmn::FactoryPresetWrite::all));
    EXPECT_EQ(count(juce::File::findFilesAndDirectories), 1);
}

// A disk that fills up part-way through the unpack: the presets it still took are whole, the
// others are not there at all (no empty or cut-short file, nothing half-written beside them),
// and finishing the unpack later writes exactly the missing ones.
TEST_F(PresetFolder, AFullDiskLeavesOnlyWholePresetsAndFinishingWritesTheRest)
{
    const auto reference = referencePresets();
    ASSERT_EQ(reference.size(), 49u);

    // Which presets the disk still takes depends on the archive's order and the presets' sizes:
    // the log names one that it did not take, whichever that is.
    juce::StringArray notUnpacked;
    {
        sorvane_test::LogCapture log;
        sorvane_test::FullDisk disk(4 * 1400);
        EXPECT_FALSE(processor.installFactoryPresets(folder, cmn::FactoryPresetWrite::all));
        for (const auto& [path, content] : reference)
            if (log.mentions("The factory preset entry " + path + " was not unpacked"))
                notUnpacked.add(path);
        EXPECT_FALSE(notUnpacked.isEmpty()) << "no factory preset named as not unpacked:\n" << log.lines.joinIntoString("\n");
    }
    const auto partial = filesBelow();
    for (const auto& path : notUnpacked)
        EXPECT_EQ(partial.count(path), 0u) << path << " was named as not unpacked";
    EXPECT_GE(partial.size(), 1u);
    EXPECT_LT(partial.size(), reference.size());
    for (const auto& [path, content] : partial)
    {
        ASSERT_EQ(reference.count(path), 1u) << path << " is no factory preset";
        EXPECT_EQ(content, reference.at(path)) << path;
    }
    EXPECT_FALSE(processor.hasDamagedFactoryPresets(folder));

    EXPECT_TRUE(processor.installFactoryPresets(folder, cmn::FactoryPresetWrite::missingOrDamaged));
    EXPECT_EQ(filesBelow(), reference);
}

// Finishing an unpack rewrites the presets that are missing, empty or cut short, and leaves a
// preset that holds anything else alone.
TEST_F(PresetFolder, FinishingRewritesOnlyMissingAndCutShortPresets)
{
    const auto reference = referencePresets();
    ASSERT_TRUE(processor.installFactoryPresets(folder, cmn::FactoryPresetWrite::all));
    const auto empty = folder.getChildFile("Bass/Gentle bass.ovsv_preset");
    const auto cut = folder.getChildFile("Mix/Vocal tweak.ovsv_preset");
    const auto changed = folder.getChildFile("Piano/Accented piano.ovsv_preset");
    const auto missing = folder.getChildFile("Side does mid.ovsv_preset");

    ASSERT_TRUE(missing.deleteFile());
    ASSERT_TRUE(changed.replaceWithText("<OV_Sorvane preset_name=\"Mine now\"/>"));
    EXPECT_FALSE(processor.hasDamagedFactoryPresets(folder)) << "a missing or changed preset is no damage";

    const auto cutContent = reference.at(cut.getRelativePathFrom(folder));
    ASSERT_TRUE(cut.replaceWithData(cutContent.getData(), 300));
    EXPECT_TRUE(processor.hasDamagedFactoryPresets(folder));
    ASSERT_TRUE(cut.replaceWithData(cutContent.getData(), cutContent.getSize()));
    ASSERT_TRUE(empty.replaceWithText(""));
    EXPECT_TRUE(processor.hasDamagedFactoryPresets(folder));
    ASSERT_TRUE(cut.replaceWithData(cutContent.getData(), 300));

    EXPECT_TRUE(processor.installFactoryPresets(folder, cmn::FactoryPresetWrite::missingOrDamaged));
    EXPECT_FALSE(processor.hasDamagedFactoryPresets(folder));
    EXPECT_EQ(changed.loadFileAsString(), "<OV_Sorvane preset_name=\"Mine now\"/>");
    auto files = filesBelow();
    auto expected = reference;
    files.erase(changed.getRelativePathFrom(folder));
    expected.erase(changed.getRelativePathFrom(folder));
    EXPECT_EQ(files, expected);
}

//==============================================================================
// Starts of the preset manager in a fresh home: the factory presets are unpacked into the new
// preset folder, an unpack that a full disk stopped is finished at a later start, and presets
// deleted after a finished unpack stay deleted.
namespace factory_presets_test
{
struct FactoryPresetStarts : ::testing::Test
{
    sorvane_test::TemporaryHome home;
    SorvaneProcessor processor;

    void SetUp() override { home.enter("sorvane_factory_presets_"); }
    void TearDown() override { home.leave(); }

    static juce::File presetFolder() { return cmn::getPresetFolder(); }

    // One start of the preset manager; the number of factory presets it lists.
    int start()
    {
        cmn::PluginPresetManager manager(processor, nullptr);
        return manager.getItemCount() - 1;
    }

    // Preset files in the folder that hold less than a whole preset.
    static juce::StringArray brokenPresets()
    {
        juce::StringArray broken;
        for (const auto& file : presetFolder().findChildFiles(juce::File::findFiles, true, "*.ovsv_preset"))
            if (cmn::readPresetFile(file) == nullptr)
                broken.add(file.getRelativePathFrom(presetFolder()));
        return broken;
    }

    // The factory preset files below the folder, sorted by path.
    static juce::Array<juce::File> factoryFiles()
    {
        auto files = presetFolder().findChildFiles(juce::File::findFiles, true, "*.ovsv_preset");
        files.sort();
        return files;
    }
};
} // namespace factory_presets_test

TEST_F(FactoryPresetStarts, AnUnpackStoppedByAFullDiskIsFinishedAtALaterStart)
{
    {
        sorvane_test::FullDisk disk(3 * 1400);
        const int listed = start();
        EXPECT_GE(listed, 1);
        EXPECT_LT(listed, 49);
    }
    EXPECT_TRUE(brokenPresets().isEmpty()) << brokenPresets().joinIntoString(", ");

    EXPECT_EQ(start(), 49);

    // The finished unpack is not repeated: presets the user deletes stay deleted.
    ASSERT_TRUE(presetFolder().getChildFile("Mix").deleteRecursively());
    ASSERT_TRUE(presetFolder().getChildFile("Side does mid.ovsv_preset").deleteFile());
    EXPECT_EQ(start(), 49 - 14);
}

// Preset folders from before the unpack was marked finished: one unpacked whole long ago keeps
// the presets its user deleted; one in which an unpack on a full disk left empty or cut-short
// presets is finished, and from then on is like any other.
TEST_F(FactoryPresetStarts, FoldersFromBeforeTheMarkAreFinishedOnlyWhenAnUnpackLeftThemDamaged)
{
    struct Case
    {
        const char* name;
        std::function<void()> afterUnpack;
        int listed;
    };
    const Case cases[] = {
        { "whole, some deleted", [] {
              presetFolder().getChildFile("Mix").deleteRecursively();
              presetFolder().getChildFile("Side does mid.ovsv_preset").deleteFile();
          }, 49 - 14 },
        { "whole, every factory preset deleted", [] {
              for (const auto& file : factoryFiles())
                  file.deleteFile();
          }, 0 },
        { "all but four left empty", [] {
              const auto files = factoryFiles();
              for (int i = 4; i < files.size(); ++i)
                  files[i].replaceWithText("");
          }, 49 },
        { "one cut short, the rest never written", [] {
              const auto files = factoryFiles();
              juce::MemoryBlock content;
              files[10].loadFileAsData(content);
              files[10].replaceWithData(content.getData(), content.getSize() / 2);
              for (int i = 11; i < files.size(); ++i)
                  files[i].deleteFile();
          }, 49 },
    };
    // A whole unpack as it was made before the mark existed: the presets and nothing else.
    juce::TemporaryFile unpacked;
    ASSERT_TRUE(unpacked.getFile().createDirectory().wasOk());
    ASSERT_TRUE(processor.installFactoryPresets(unpacked.getFile(), cmn::FactoryPresetWrite::all));

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        presetFolder().deleteRecursively();
        ASSERT_TRUE(unpacked.getFile().copyDirectoryTo(presetFolder()));
        c.afterUnpack();

        EXPECT_EQ(start(), c.listed);
        EXPECT_TRUE(brokenPresets().isEmpty()) << brokenPresets().joinIntoString(", ");

        // Marked finished now: a preset deleted from here on stays deleted.
        const auto files = factoryFiles();
        if (! files.isEmpty())
        {
            ASSERT_TRUE(files.getFirst().deleteFile());
            EXPECT_EQ(start(), c.listed - 1);
        }
    }
    unpacked.getFile().deleteRecursively();
}
