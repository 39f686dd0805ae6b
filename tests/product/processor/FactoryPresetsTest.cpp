#include "tests/product/processor/ProcessorFixture.h"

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
};
} // namespace factory_presets_test
using namespace factory_presets_test;

TEST_F(PresetFolder, InstallCreatesTheFoldersAndPresets)
{
    processor.installFactoryPresets(folder);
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
    processor.installFactoryPresets(folder);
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
    processor.installFactoryPresets(folder);
    const auto preset = folder.getChildFile("Parallel compression.ovsv_preset");
    const auto original = preset.loadFileAsString();
    ASSERT_TRUE(preset.replaceWithText("changed"));
    const auto user = folder.getChildFile("User/Mine.ovsv_preset");
    ASSERT_TRUE(user.create().wasOk() && user.replaceWithText("mine"));

    processor.installFactoryPresets(folder);
    EXPECT_EQ(preset.loadFileAsString(), original);
    EXPECT_EQ(user.loadFileAsString(), "mine");
}

TEST_F(PresetFolder, InstallIntoAFileOrMissingFolderWritesNothing)
{
    const auto file = folder.getChildFile("plain.txt");
    ASSERT_TRUE(file.replaceWithText("x"));
    processor.installFactoryPresets(file);
    processor.installFactoryPresets(folder.getChildFile("missing"));
    processor.installFactoryPresets(juce::File());
    EXPECT_EQ(count(juce::File::findFilesAndDirectories), 1);
}
