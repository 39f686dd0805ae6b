// The application's settings file under damage: files it cannot read are kept aside and the
// defaults used; saves that fail are reported (log, settings page) and retried.
#include <gtest/gtest.h>

#include "standalone/SettingsComponent.h"
#include "standalone/StndlSettingsFile.h"
#include "plugin_core/processor/RegularFileReader.h"
#include "tests/support/FifoWatchdog.h"
#include "tests/support/MessagePump.h"

#include <unistd.h>

namespace
{

// Maps a file path to PropertiesFile options that resolve back to that same file, which SetUp
// checks. The application name is the file name without its extension, the suffix is the
// extension, and the folder is the parent's full path.
juce::PropertiesFile::Options optionsFor(const juce::File& file)
{
    juce::PropertiesFile::Options options;
    options.applicationName = file.getFileNameWithoutExtension();
    options.filenameSuffix = file.getFileExtension();
    options.folderName = file.getParentDirectory().getFullPathName();
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // The tests save explicitly through saveIfNeededAndReport rather than waiting out this delay.
    options.millisecondsBeforeSaving = 3000;
    return options;
}

class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // TemporaryFile only names a path; the folder itself is created here, and every file the
        // fixture uses lives in it.
        ASSERT_TRUE(folder.getFile().createDirectory());
        ASSERT_EQ(optionsFor(file()).getDefaultFile(), file());
    }

    juce::File file() const { return folder.getFile().getChildFile("OV_Sorvane_app.cfg"); }

    juce::Array<juce::File> keptFiles() const
    {
        // A set-aside file takes the settings file's name plus ".unreadable-" and a suffix; only
        // the folder's top level is searched.
        return folder.getFile().findChildFiles(juce::File::findFiles, false, "OV_Sorvane_app.cfg.unreadable-*");
    }

    juce::TemporaryFile folder;
};

struct Damage
{
    const char* name;
    std::function<void(const juce::File&)> write;
};

std::string nested(int depth)
{
    // Nests depth empty elements inside PROPERTIES, so nested(2) is
    // "<PROPERTIES><a><a></a></a></PROPERTIES>".
    std::string text = "<PROPERTIES>";
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text + "</PROPERTIES>";
}

class UnreadableSettings : public SettingsFileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(UnreadableSettings, AreKeptAsideAndTheDefaultsUsed)
{
    // The damage is written before the settings are opened, and its bytes are kept for comparison
    // with the set-aside copy.
    GetParam().write(file());
    juce::MemoryBlock original;
    ASSERT_TRUE(file().loadFileAsData(original));

    {
        cmn::StndlSettingsFile settings(optionsFor(file()));
        // An unreadable file yields no properties at all, never a partial read.
        EXPECT_EQ(settings.getAllProperties().size(), 0);

        const auto kept = settings.getSetAsideFile();
        ASSERT_TRUE(kept.existsAsFile());
        // Exactly one set-aside file exists, and it is the one the settings report.
        EXPECT_EQ(keptFiles(), juce::Array<juce::File> { kept });
        juce::MemoryBlock keptData;
        ASSERT_TRUE(kept.loadFileAsData(keptData));
        EXPECT_EQ(keptData.toBase64Encoding(), original.toBase64Encoding()); // the bytes, empty ones included

        settings.setValue("posX", 12);
        // A save after setting the damaged file aside writes a fresh file in the original place.
        EXPECT_TRUE(settings.saveIfNeededAndReport());
    }

    // The new file is a good one, and the kept file stays untouched.
    cmn::StndlSettingsFile again(optionsFor(file()));
    // The fresh file reads cleanly, so nothing is set aside this time and the first kept file is
    // left alone.
    EXPECT_FALSE(again.getSetAsideFile().exists());
    EXPECT_EQ(again.getIntValue("posX"), 12);
    EXPECT_EQ(keptFiles().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Damages, UnreadableSettings, ::testing::Values(
    Damage { "garbage", [](const juce::File& f) { f.replaceWithText("this is not XML <"); } },
    Damage { "otherDocument", [](const juce::File& f) { f.replaceWithText("<PRESET><VALUE name=\"a\" val=\"1\"/></PRESET>"); } },
    Damage { "truncated", [](const juce::File& f) { f.replaceWithText("<?xml version=\"1.0\"?>\n<PROPERTIES>\n  <VALUE name=\"posX\" val=\"1"); } },
    Damage { "empty", [](const juce::File& f) { f.replaceWithText({}); } },
    // JUCE's parser recurses once per level: this depth would overflow its stack.
    Damage { "nestedTooDeep", [](const juce::File& f) { f.replaceWithText(nested(200000)); } },
    Damage { "tooManyAttributes", [](const juce::File& f)
    {
        juce::String text("<PROPERTIES><VALUE");
        // Five thousand attributes go on a single element.
        for (int i = 0; i < 5000; ++i)
            text << " a" << i << "=\"1\"";
        f.replaceWithText(text + "/></PROPERTIES>");
    } },
    Damage { "entityDeclarations", [](const juce::File& f)
    {
        // Entity b expands to eight copies of a, so the value is built from declarations rather
        // than plain text.
        f.replaceWithText("<!DOCTYPE PROPERTIES [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                          "<PROPERTIES><VALUE name=\"x\" val=\"&b;\"/></PROPERTIES>");
    } },
    Damage { "tooLarge", [](const juce::File& f)
    {
        juce::FileOutputStream out(f);
        out.writeString("<PROPERTIES>");
        // Each comment carries 2^20 'x' characters, and seventeen of them make the file larger
        // than 17 MiB.
        const juce::String comment("<!-- " + juce::String::repeatedString("x", 1 << 20) + " -->");
        for (int i = 0; i < 17; ++i)
            out.writeString(comment);
        out.writeString("</PROPERTIES>");
    } },
    Damage { "binary", [](const juce::File& f)
    {
        const unsigned char bytes[] = { 'P', 'R', 'O', 'P', 0xff, 0xff, 0xff, 0x7f, 1, 2, 3 };
        f.replaceWithData(bytes, sizeof(bytes));
    } }),
    [](const auto& info) { return std::string(info.param.name); });

// A settings file that is a pipe or a device is set aside unread: reading it would wait for a
// writer or never end, and JUCE reads the file again after the check.
TEST_F(SettingsFileTest, EntriesThatAreNoRegularFilesAreSetAsideUnread)
{
    for (const bool pipe : { true, false })
    {
        SCOPED_TRACE(pipe ? "pipe" : "link to a device");
        std::unique_ptr<sorvane_test::FifoWatchdog> watchdog;
        if (pipe)
            ASSERT_TRUE((watchdog = std::make_unique<sorvane_test::FifoWatchdog>(file()))->wasMade());
        else
            ASSERT_EQ(::symlink("/dev/zero", file().getFullPathName().toRawUTF8()), 0);

        {
            cmn::StndlSettingsFile settings(optionsFor(file()));
            EXPECT_EQ(settings.getAllProperties().size(), 0);
            // Either check accepts the kept entry, whether it is seen through the moved link or as
            // the link itself.
            EXPECT_TRUE(settings.getSetAsideFile().exists() || settings.getSetAsideFile().isSymbolicLink());
            settings.setValue("posX", 12);
            EXPECT_TRUE(settings.saveIfNeededAndReport());
        }
        // A rescue reported by the watchdog would mean that opening the settings blocked on the
        // pipe.
        EXPECT_FALSE(watchdog != nullptr && watchdog->rescued()) << "the settings waited on a pipe";
        // After the save the path holds a regular file, not the pipe or the link.
        EXPECT_TRUE(cmn::isRegularFile(file()));
        EXPECT_EQ(cmn::StndlSettingsFile(optionsFor(file())).getIntValue("posX"), 12);

        // Kept entries and the new file are removed so the next round starts from an empty folder.
        for (const auto& kept : keptFiles())
            kept.deleteFile();
        file().deleteFile();
    }
}

TEST_F(SettingsFileTest, ReadableSettingsStayWhereTheyAre)
{
    {
        cmn::StndlSettingsFile settings(optionsFor(file()));
        settings.setValue("posX", 420);
        settings.setValue("audioSetup", "<DEVICESETUP deviceType=\"JACK\"/>");
        EXPECT_TRUE(settings.saveIfNeededAndReport());
    }

    cmn::StndlSettingsFile settings(optionsFor(file()));
    EXPECT_FALSE(settings.getSetAsideFile().exists());
    EXPECT_TRUE(keptFiles().isEmpty());
    EXPECT_EQ(settings.getIntValue("posX"), 420);
    // The quoted XML value comes back exactly as written.
    EXPECT_EQ(settings.getValue("audioSetup"), "<DEVICESETUP deviceType=\"JACK\"/>");
}

struct Obstacle
{
    const char* name;
    // Puts something in the way of `file`; returns the word the report should contain.
    std::function<juce::String(const juce::File& file)> block;
    std::function<void(const juce::File& file)> clear;
};

class UnwritableSettings : public SettingsFileTest, public ::testing::WithParamInterface<Obstacle> {};

TEST_P(UnwritableSettings, AreReportedAndSavedOnceTheWayIsClear)
{
    // The settings live one folder further down so that a file can stand in for that folder.
    const auto target = folder.getFile().getChildFile("Orvalis").getChildFile("OV_Sorvane_app.cfg");
    // An obstacle returns an empty word when it does not stop the current user, and the test is
    // then skipped.
    const auto expectedWord = GetParam().block(target);
    if (expectedWord.isEmpty())
        GTEST_SKIP() << "the obstacle does not stop this user";

    cmn::StndlSettingsFile settings(optionsFor(target));
    // Counts change notifications from the settings, to see that a successful save announces
    // itself.
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback(juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } listener;
    settings.addChangeListener(&listener);

    // What the user sees: the holder's report on the settings page.
    cmn::StndlPluginHolder holder(&settings);
    holder.deviceManager.closeAudioDevice();
    // The page's device notice is where the holder's settings problem reaches the user.
    cmn::StndlPluginHolder::SettingsComponent page(holder, holder.deviceManager, 2, 2);
    page.setSize(500, 550);

    settings.setValue("posX", 7);
    // The failed save returns false, and the problem text stays until a later save succeeds.
    EXPECT_FALSE(settings.saveIfNeededAndReport());
    const auto problem = settings.getWriteProblem();
    EXPECT_TRUE(problem.startsWith("The settings could not be saved to " + target.getFullPathName())) << problem;
    EXPECT_TRUE(problem.contains(expectedWord)) << problem;
    EXPECT_EQ(holder.getSettingsProblem(), problem);
    // The notice updates through the message loop, so the pump waits for it.
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return page.getDeviceNotice().getText().contains(problem); }));
    EXPECT_TRUE(page.getDeviceNotice().isVisible());

    // Out of the way again: the next save goes through and the report goes.
    GetParam().clear(target);
    // Reset so that only notifications from the coming save are counted.
    listener.count = 0;
    EXPECT_TRUE(settings.saveIfNeededAndReport());
    EXPECT_TRUE(settings.getWriteProblem().isEmpty());
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return listener.count > 0; }));
    ASSERT_TRUE(sorvane_test::pumpUntil([&] { return ! page.getDeviceNotice().getText().contains(problem); }));
    // A plain PropertiesFile on the same path reads the saved value, so the file really was
    // written.
    EXPECT_EQ(juce::PropertiesFile(optionsFor(target)).getIntValue("posX"), 7);

    // The listener is declared after the settings and so is destroyed before them, which is why it
    // is removed first.
    settings.removeChangeListener(&listener);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, UnwritableSettings, ::testing::Values(
    Obstacle { "folderWhereTheFileShouldBe",
               [](const juce::File& f) { f.createDirectory(); return juce::String("a folder of that name is in the way"); },
               [](const juce::File& f) { f.deleteRecursively(); } },
    Obstacle { "fileWhereTheFolderShouldBe",
               [](const juce::File& f) { f.getParentDirectory().replaceWithText("x"); return f.getParentDirectory().getFullPathName() + " is a file"; },
               [](const juce::File& f) { f.getParentDirectory().deleteFile(); } },
    Obstacle { "readOnlyFolder",
               [](const juce::File& f)
               {
                   // The folder is made first so that it can then be marked read-only.
                   f.getParentDirectory().createDirectory();
                   f.getParentDirectory().setReadOnly(true);
                   // The superuser writes into read-only folders.
                   return ::geteuid() == 0 ? juce::String() : juce::String("read-only");
               },
               [](const juce::File& f) { f.getParentDirectory().setReadOnly(false); } }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
