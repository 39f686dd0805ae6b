#pragma once

#include <JuceHeader.h>

namespace cmn
{

// The three numbers of a version, compared field by field as signed integers.
struct VersionNumbers
{
    int major = 0;
    int minor = 0;
    int patch = 0;

    bool operator==(const VersionNumbers& o) const noexcept
    {
        return major == o.major && minor == o.minor && patch == o.patch;
    }
    bool operator!=(const VersionNumbers& o) const noexcept { return ! operator==(o); }
    // Major first, then minor, then patch: the first unequal field decides.
    bool isNewerThan(const VersionNumbers& o) const noexcept;
};

// A version text and the numbers read from it. The text is split at every "," and ".", the
// pieces are trimmed and empty ones dropped; the first three remaining pieces give major, minor
// and patch (see readDecimalPrefix), a missing piece 0.
class PluginVersion
{
public:
    explicit PluginVersion(const juce::String& versionText);
    virtual ~PluginVersion() = default;

    const juce::String& getText() const noexcept { return text; }
    VersionNumbers getNumbers() const noexcept { return { major, minor, patch }; }

    // The running product's version text.
    static const juce::String& running();

    const juce::String text;
    const int major;
    const int minor;
    const int patch;

private:
    PluginVersion(const juce::String& versionText, const VersionNumbers& numbers);
};

// The numbers of the running product's version.
VersionNumbers currentVersionNumbers();

// Reads an offered version text: exactly three "."-separated pieces (nothing trimmed, empty
// pieces count), each read with readDecimalPrefix, are stored in `out` and true is returned;
// any other text leaves `out` unchanged and returns false. "2.4.0-beta" gives (2, 4, 0);
// "2.4", "2.4.0.1" and "2,4,0" are refused.
bool parseVersionNumbers(const juce::String& text, VersionNumbers& out);

// Reads a decimal integer from the start of `text`: leading white space is skipped, then an
// optional sign and the digits up to the first other character count; no digits give 0.
// Values beyond the type's range are held at its limit instead of wrapping.
int readDecimalPrefix(const juce::String& text);
juce::int64 readDecimalPrefix64(const juce::String& text);

} // namespace cmn
