/*
 * Checks the settings-file helpers: the name cleaner that strips characters unsafe in file names,
 * the options that makeSettingsOptions fills for a juce::PropertiesFile, and where that file ends
 * up. The location tests swap XDG_CONFIG_HOME through a scoped guard, so each case sees only its
 * own value and the variable is put back afterwards. The last test goes from the options to a
 * PropertiesFile that saves to disk, then parses what was written.
 */
#include "plugin_core/resources/SettingsOptions.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
    // Sets or clears XDG_CONFIG_HOME for one test and restores it afterwards.
    struct ScopedConfigHome : sorvane_test::ScopedEnvironment
    {
        // A null pointer becomes std::nullopt while "" becomes an empty juce::String, so the unset
        // and empty cases below reach the base as different values.
        explicit ScopedConfigHome (const char* value)
            : ScopedEnvironment ("XDG_CONFIG_HOME", value != nullptr ? std::optional<juce::String> (juce::String::fromUTF8 (value)) : std::nullopt)
        {
        }
    };
}

TEST (NameCleaning, RemovesTheFourteenUnsafeCharactersAndTurnsSpacesIntoUnderscores)
{
    struct Case { const char* in; const char* out; };
    // The second row holds all fourteen removed characters and cleans to nothing; in "Vocal /
    // Lead: bright?" the slash, colon and question mark go and each of the three spaces becomes an
    // underscore, giving "Vocal__Lead_bright".
    const Case cases[] = {
        { "OV Sorvane", "OV_Sorvane" },
        { "\"#@,;:<>*^|?\\/", "" },
        { "a\"b#c@d,e;f:g<h>i*j^k|l?m\\n/o", "abcdefghijklmno" },
        { "  two  spaces ", "__two__spaces_" },
        { "Keep.these-(chars)_&+=!'%$~", "Keep.these-(chars)_&+=!'%$~" },
        { "Vocal / Lead: bright?", "Vocal__Lead_bright" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (cmn::cleanNameForFileSystem (juce::CharPointer_UTF8 (c.in)), juce::String (juce::CharPointer_UTF8 (c.out))) << c.in;
}

TEST (SettingsOptions, FileNameAndSuffixWithOrWithoutTheDot)
{
    for (const auto* ext : { ".cfg", "cfg" })
    {
        SCOPED_TRACE (ext);
        // Both spellings of the extension must give the same dotted suffix; the other checks pin
        // the defaults: per-user file, case-sensitive keys, saving after 3000 ms, XML storage and
        // no process lock.
        const auto o = cmn::makeSettingsOptions ("_app", ext);
        EXPECT_EQ (o.applicationName, "OV_Sorvane_app");
        EXPECT_EQ (o.filenameSuffix, ".cfg");
        EXPECT_EQ (o.osxLibrarySubFolder, "Application Support");
        EXPECT_FALSE (o.commonToAllUsers);
        EXPECT_FALSE (o.ignoreCaseOfKeyNames);
        EXPECT_FALSE (o.doNotSave);
        EXPECT_EQ (o.millisecondsBeforeSaving, 3000);
        EXPECT_EQ (o.storageFormat, juce::PropertiesFile::storeAsXML);
        EXPECT_EQ (o.processLock, nullptr);
    }
}

TEST (SettingsOptions, FileLivesInTheMakersFolderOfTheConfigurationFolder)
{
    // createTempFile returns a fresh absolute path in the temp folder; the first case only needs
    // an absolute value.
    const auto temp = juce::File::createTempFile ("cfg-home");
    struct Case { const char* configHome; juce::File expectedFolder; };
    // An absolute value is used as the folder itself; unset, empty and relative values all fall
    // back to ~/.config.
    const Case cases[] = {
        { temp.getFullPathName().toRawUTF8(), temp },
        { nullptr, juce::File ("~/.config") },
        { "", juce::File ("~/.config") },
        { "relative/path", juce::File ("~/.config") },   // not absolute: ignored
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.configHome != nullptr ? c.configHome : "(unset)");
        // The guard lives inside the loop, so each case restores the variable before the next one
        // sets it.
        const ScopedConfigHome env (c.configHome);
        const auto file = cmn::makeSettingsOptions ("_app", ".cfg").getDefaultFile();
        EXPECT_EQ (file, c.expectedFolder.getChildFile ("Orvalis").getChildFile ("OV_Sorvane_app.cfg"));
    }
}

TEST (SettingsOptions, PropertiesFileWritesWhereTheOptionsSay)
{
    const juce::TemporaryFile home;
    // The TemporaryFile only supplies a unique path; it is turned into a directory to act as the
    // config home.
    ASSERT_TRUE (home.getFile().createDirectory());
    const ScopedConfigHome env (home.getFile().getFullPathName().toRawUTF8());

    {
        // The inner block ends the PropertiesFile's life before its file is inspected.
        juce::PropertiesFile props (cmn::makeSettingsOptions ("_app", "cfg"));
        props.setValue ("posX", 42);
        // Saving explicitly writes the file now instead of after the 3000 ms delay.
        ASSERT_TRUE (props.saveIfNeeded());
    }
    const auto expected = home.getFile().getChildFile ("Orvalis/OV_Sorvane_app.cfg");
    ASSERT_TRUE (expected.existsAsFile());
    // Parsing confirms the output is well-formed XML, as storeAsXML asks.
    const auto xml = juce::parseXML (expected);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (expected.loadFileAsString().contains ("posX"));
    // The folder and the saved file inside it are removed by hand before the TemporaryFile goes
    // out of scope.
    home.getFile().deleteRecursively();
}
