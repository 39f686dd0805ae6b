/*
 * Checks how version texts become three numbers and how those numbers compare. PluginVersion reads
 * the running version leniently, while parseVersionNumbers accepts an offered version only when it
 * has exactly three dot-separated pieces, and leaves its output alone when it refuses one.
 * isNewerThan compares the numbers, not the texts. readDecimalPrefix64 and readDecimalPrefix read
 * a leading decimal and saturate at their type's limits instead of wrapping.
 */
#include "standalone/update/PluginVersion.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
using cmn::VersionNumbers;

TEST(PluginVersion, ReadsTheRunningVersionText)
{
    // The running text splits on dots or commas, trims spaces and drops empty pieces. Each piece
    // is read by its leading digits, so "3rc1" gives 3, while "beta" gives 0 but keeps its place.
    // Missing pieces become 0 and a fourth piece is ignored. Signs are read, so "-1" stays
    // negative.
    const struct { const char* text; VersionNumbers expected; } cases[] = {
        { "2.3.0", { 2, 3, 0 } },
        { "2,3,1", { 2, 3, 1 } },
        { " 2 . 3 , 4 ", { 2, 3, 4 } },
        { "2..3.4", { 2, 3, 4 } },          // empty pieces are dropped
        { "2.3", { 2, 3, 0 } },
        { "7", { 7, 0, 0 } },
        { "", { 0, 0, 0 } },
        { "2.3.4.5", { 2, 3, 4 } },
        { "2.beta.4", { 2, 0, 4 } },        // a piece that is not a number stays in place
        { "2.3rc1.4", { 2, 3, 4 } },
        { "-1.+2.3", { -1, 2, 3 } },
    };

    for (const auto& c : cases)
    {
        const cmn::PluginVersion version(c.text);
        EXPECT_EQ(version.getNumbers(), c.expected) << c.text;
        // getText returns the text exactly as given, not one rebuilt from the numbers.
        EXPECT_EQ(version.getText(), juce::String(c.text));
    }

    // This is the running version that the checker tests compare offers against.
    EXPECT_EQ(cmn::currentVersionNumbers(), (VersionNumbers { 2, 3, 0 }));
}

TEST(PluginVersion, ParsesOfferedVersionsOfExactlyThreeParts)
{
    const VersionNumbers untouched { 9, 9, 9 };
    // The offered text must split on dots into exactly three pieces, so "2,4,0" counts as one
    // piece and is refused. Unlike the running text, "2..0" keeps its empty middle piece and reads
    // it as 0. Pieces are read by prefix: "v2" gives 0 and "0-beta" gives 0. Values past int clamp
    // to int's limits.
    const struct { const char* text; bool accepted; VersionNumbers expected; } cases[] = {
        { "2.4.0", true, { 2, 4, 0 } },
        { "2.10.0", true, { 2, 10, 0 } },
        { "2.4.0-beta", true, { 2, 4, 0 } },
        { "v2.4.0", true, { 0, 4, 0 } },
        { " 2.4.0", true, { 2, 4, 0 } },
        { "2..0", true, { 2, 0, 0 } },
        { "2.4", false, untouched },
        { "3.0", false, untouched },
        { "2.4.0.1", false, untouched },
        { "2,4,0", false, untouched },
        { "", false, untouched },
        { "99999999999.0.0", true, { std::numeric_limits<int>::max(), 0, 0 } },
        { "-99999999999.0.0", true, { std::numeric_limits<int>::min(), 0, 0 } },
    };

    for (const auto& c : cases)
    {
        VersionNumbers out = untouched;
        EXPECT_EQ(cmn::parseVersionNumbers(c.text, out), c.accepted) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(PluginVersion, ComparesNumbersFieldByField)
{
    const VersionNumbers running { 2, 3, 0 };
    // Fields compare in the order major, minor, patch: 2.10.0 is newer than 2.3.0 although "10"
    // sorts before "3" as text, and 1.99.99 is older because its major is lower.
    const struct { VersionNumbers offered; bool newer; } cases[] = {
        { { 2, 10, 0 }, true },   // numbers, not texts
        { { 2, 3, 1 }, true },
        { { 3, 0, 0 }, true },
        { { 2, 3, 0 }, false },
        { { 2, 2, 9 }, false },
        { { 1, 99, 99 }, false },
        { { -3, 0, 0 }, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ(c.offered.isNewerThan(running), c.newer)
            << c.offered.major << "." << c.offered.minor << "." << c.offered.patch;
}

TEST(PluginVersion, ReadsLargeDecimalsWithoutWrapping)
{
    // Leading spaces are skipped and reading stops at the first non-digit, so "  42 MB" gives 42.
    // No digits gives 0, and digits beyond int64 saturate.
    EXPECT_EQ(cmn::readDecimalPrefix64("12345678901"), 12345678901LL);
    EXPECT_EQ(cmn::readDecimalPrefix64("  42 MB"), 42);
    EXPECT_EQ(cmn::readDecimalPrefix64("abc"), 0);
    EXPECT_EQ(cmn::readDecimalPrefix64("99999999999999999999999"), std::numeric_limits<juce::int64>::max());
    EXPECT_EQ(cmn::readDecimalPrefix64("-99999999999999999999999"), std::numeric_limits<juce::int64>::min());
    // The int reader reaches int's minimum exactly, with no overflow on the last digit.
    EXPECT_EQ(cmn::readDecimalPrefix("-2147483648"), std::numeric_limits<int>::min());
}

} // namespace
