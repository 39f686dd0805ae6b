/*
 * Turns version texts into three signed numbers and compares them. readDecimal is the one digit
 * reader behind the lenient split at ',' and '.' used for the running version, behind the strict
 * three-piece reading of an offered version, and behind both readDecimalPrefix functions. It holds
 * out-of-range values at the type's limit. The running version is a fixed text read through the
 * lenient path.
 */
#include "standalone/update/PluginVersion.h"

#include <limits>

namespace cmn
{

namespace
{
    template <typename Int>
    Int readDecimal(const juce::String& text)
    {
        auto p = text.getCharPointer();
        while (! p.isEmpty() && p.isWhitespace())
            ++p;

        bool negative = false;
        if (*p == '-' || *p == '+')
        {
            negative = *p == '-';
            ++p;
        }

        // Accumulated as a negative number, whose range is the larger one.
        constexpr Int lowest = std::numeric_limits<Int>::min();
        Int value = 0;
        for (; *p >= '0' && *p <= '9'; ++p)
        {
            const Int digit = (Int) (*p - '0');
            // Before multiplying, this checks whether value * 10 - digit would fall below lowest.
            // If it would, the value sticks at lowest, and later digits keep it there. For int,
            // "-2147483648" reaches exactly lowest, and "-2147483649" is held at it.
            value = value < (lowest + digit) / 10 ? lowest : (Int) (value * 10 - digit);
        }

        if (negative)
            return value;
        // A positive result is the negated value. The exception is lowest, which has no positive
        // counterpart and becomes max, so "2147483648" gives 2147483647.
        return value < -std::numeric_limits<Int>::max() ? std::numeric_limits<Int>::max() : (Int) -value;
    }

    VersionNumbers readRunningStyle(const juce::String& text)
    {
        juce::StringArray pieces;
        pieces.addTokens(text, ",.", "");
        pieces.trim();
        pieces.removeEmptyStrings(true);

        // Pieces past the third are ignored, and a missing piece reads as 0: "2.3" gives (2, 3,
        // 0).
        auto piece = [&pieces](int i) { return i < pieces.size() ? readDecimal<int>(pieces[i]) : 0; };
        return { piece(0), piece(1), piece(2) };
    }
}

bool VersionNumbers::isNewerThan(const VersionNumbers& o) const noexcept
{
    if (major != o.major)
        return major > o.major;
    if (minor != o.minor)
        return minor > o.minor;
    return patch > o.patch;
}

PluginVersion::PluginVersion(const juce::String& versionText)
    : PluginVersion(versionText, readRunningStyle(versionText))
{
}

PluginVersion::PluginVersion(const juce::String& versionText, const VersionNumbers& numbers)
    : text(versionText), major(numbers.major), minor(numbers.minor), patch(numbers.patch)
{
}

const juce::String& PluginVersion::running()
{
    // This is the text that offered versions are compared against; currentVersionNumbers reads it
    // as (2, 3, 0).
    static const juce::String version { "2.3.0" };
    return version;
}

VersionNumbers currentVersionNumbers()
{
    return PluginVersion(PluginVersion::running()).getNumbers();
}

bool parseVersionNumbers(const juce::String& text, VersionNumbers& out)
{
    juce::StringArray pieces;
    // Empty pieces are kept and read as 0, so "2..4" has three pieces and gives (2, 0, 4).
    pieces.addTokens(text, ".", "");

    if (pieces.size() != 3)
        return false;

    out = { readDecimal<int>(pieces[0]), readDecimal<int>(pieces[1]), readDecimal<int>(pieces[2]) };
    return true;
}

int readDecimalPrefix(const juce::String& text) { return readDecimal<int>(text); }
juce::int64 readDecimalPrefix64(const juce::String& text) { return readDecimal<juce::int64>(text); }

} // namespace cmn
