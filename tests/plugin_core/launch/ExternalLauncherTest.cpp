/*
 * Checks that opening an external target hands the text to the desktop opener as one untouched
 * argument, refuses empty or dash-led text, reports an opener that cannot start, lets scoped
 * overrides nest, and accepts only plain https addresses. The desktop tests put a shell script
 * named xdg-open in a temporary folder at the front of PATH. The script writes what it got to the
 * file named by SORVANE_LAUNCH_RECORD, and awaitRecord waits for that file. TearDown restores PATH
 * and removes the folder.
 */
#include "plugin_core/launch/ExternalLauncher.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

// A stand-in opener on PATH: records how many arguments it got and the first one, byte for
// byte, into the file named by SORVANE_LAUNCH_RECORD.
class DesktopLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // createTempFile only picks an unused name; createDirectory then turns it into the folder.
        folder = juce::File::createTempFile("launch");
        ASSERT_TRUE(folder.createDirectory());
        record = folder.getChildFile("record.txt");
        marker = folder.getChildFile("marker");

        auto opener = folder.getChildFile("xdg-open");
        // The script writes to a .tmp file and renames it last, so awaitRecord, which waits only
        // for the record to exist, never reads a half-written record. printf '%s' adds no newline,
        // so the argument is kept byte for byte.
        ASSERT_TRUE(opener.replaceWithText("#!/bin/sh\n"
                                           "printf '%s\\n' \"$#\" > \"$SORVANE_LAUNCH_RECORD.tmp\"\n"
                                           "printf '%s' \"$1\" >> \"$SORVANE_LAUNCH_RECORD.tmp\"\n"
                                           "mv \"$SORVANE_LAUNCH_RECORD.tmp\" \"$SORVANE_LAUNCH_RECORD\"\n",
                                           false, false, "\n"));
        ASSERT_TRUE(opener.setExecutePermission(true));

        const char* path = std::getenv("PATH");
        oldPath = path != nullptr ? path : "";
        // Prepending the folder makes this xdg-open the first one found on PATH. oldPath keeps the
        // previous value, or empty when PATH was unset, for TearDown to restore.
        setenv("PATH", (folder.getFullPathName() + ":" + juce::String(oldPath)).toRawUTF8(), 1);
        setenv("SORVANE_LAUNCH_RECORD", record.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        setenv("PATH", oldPath.c_str(), 1);
        unsetenv("SORVANE_LAUNCH_RECORD");
        folder.deleteRecursively();
    }

    // The opener's record once it has run: argument count, a newline, the first argument.
    juce::String awaitRecord()
    {
        // If the record never appears, an empty string is returned, and the caller's comparison
        // then fails.
        if (! waitUntil([this] { return record.existsAsFile(); }))
            return {};
        return record.loadFileAsString();
    }

    juce::File folder, record, marker;
    std::string oldPath;
};

TEST_F(DesktopLauncherTest, HandsTheTextToTheOpenerAsOneUnchangedArgument)
{
    const auto m = marker.getFullPathName();
    // Each text carries shell syntax that would create the marker file if a shell interpreted it.
    // The last text holds a non-ASCII character and a newline.
    const juce::String texts[] = {
        "https://example.org/download?a=1&b=2#top",
        "https://example.org/$(touch " + m + ")",
        "https://example.org/`touch " + m + "`",
        "https://example.org/\"; touch " + m + "; echo \"",
        "/home/user/My Presets/it's $HOME",
        juce::CharPointer_UTF8("/tmp/pr\xc3\xa9sets\nnext line"),
    };

    for (const auto& text : texts)
    {
        // The record is removed before each call, so awaitRecord waits for this call's record and
        // not the previous one.
        record.deleteFile();
        cmn::DesktopLauncher launcher;
        ASSERT_TRUE(launcher.open(text)) << text;
        // The leading 1 proves exactly one argument arrived, and the rest must equal the text
        // unchanged.
        EXPECT_EQ(awaitRecord(), "1\n" + text);
    }

    EXPECT_FALSE(marker.exists()) << "a text was run as a command";
}

TEST_F(DesktopLauncherTest, RefusesEmptyTextAndOptionLikeTextWithoutStartingTheOpener)
{
    cmn::DesktopLauncher launcher;
    EXPECT_FALSE(launcher.open({}));
    // Text beginning with '-' is refused just like empty text.
    EXPECT_FALSE(launcher.open("--version"));
    EXPECT_FALSE(launcher.open("-h"));

    // A later, valid call is the first one the opener sees.
    ASSERT_TRUE(launcher.openFile(folder));
    // The record holds only the folder's path, so none of the refused calls reached the opener
    // before it.
    EXPECT_EQ(awaitRecord(), "1\n" + folder.getFullPathName());
}

TEST_F(DesktopLauncherTest, ReportsAnOpenerThatCannotBeStarted)
{
    // The constructor argument names the opener to run. One that cannot be found makes open return
    // false.
    cmn::DesktopLauncher launcher("sorvane-no-such-opener");
    EXPECT_FALSE(launcher.open("https://example.org/"));
}

struct RecordingLauncher : cmn::ExternalLauncher
{
    bool open(const juce::String& target) override
    {
        opened.add(target);
        return true;
    }
    juce::StringArray opened;
};

TEST(ExternalLauncher, OverridesNestAndRestoreTheLauncherInForce)
{
    // With no override in force, the current launcher is a DesktopLauncher.
    auto& desktop = cmn::ExternalLauncher::getCurrent();
    EXPECT_NE(dynamic_cast<cmn::DesktopLauncher*>(&desktop), nullptr);

    RecordingLauncher outer, inner;
    {
        cmn::ExternalLauncher::ScopedOverride o(outer);
        EXPECT_EQ(&cmn::ExternalLauncher::getCurrent(), &outer);
        {
            cmn::ExternalLauncher::ScopedOverride i(inner);
            // The inner override is in force here, so only inner records this address. Leaving its
            // scope brings outer back, and leaving outer's scope brings back the desktop launcher.
            cmn::ExternalLauncher::getCurrent().open("https://a.example/");
        }
        cmn::ExternalLauncher::getCurrent().open("https://b.example/");
    }

    EXPECT_EQ(&cmn::ExternalLauncher::getCurrent(), &desktop);
    EXPECT_EQ(inner.opened, juce::StringArray("https://a.example/"));
    EXPECT_EQ(outer.opened, juce::StringArray("https://b.example/"));
}

TEST(SafeHttpsAddress, AcceptsOnlyPlainHttpsAddresses)
{
    // Accepted: a lowercase https scheme with a host, optionally with a port, a query, a fragment
    // or a bracketed IPv6 host. Refused: other schemes, an upper-case scheme, a missing host or
    // scheme, leading or inner whitespace, quotes, a backslash, angle brackets, dollar and
    // backtick syntax, and non-ASCII bytes.
    const struct { const char* address; bool safe; } cases[] = {
        { "https://www.example.com/download/OV_Sorvane_2.4.0.deb", true },
        { "https://example.com", true },
        { "https://example.com:8443/a/b?x=1&y=%20z#part", true },
        { "https://[::1]/x", true },
        { "http://example.com/", false },
        { "file:///usr/bin/xterm", false },
        { "HTTPS://example.com/", false },
        { "https://", false },
        { "https:///path", false },
        { "", false },
        { "/usr/bin/xterm", false },
        { "https://example.com/$(touch /tmp/x)", false },
        { "https://example.com/`id`", false },
        { "https://example.com/\"quoted\"", false },
        { "https://example.com/'quoted'", false },
        { "https://example.com/a b", false },
        { "https://example.com/a\tb", false },
        { "https://example.com/a\nb", false },
        { "https://example.com/a\\b", false },
        { "https://example.com/<script>", false },
        { " https://example.com/", false },
        { "https://example.com/\xc3\xa9", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ(cmn::isSafeHttpsAddress(juce::String::fromUTF8(c.address)), c.safe) << c.address;
}

} // namespace
