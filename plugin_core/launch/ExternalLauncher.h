#pragma once

#include <JuceHeader.h>

#include <atomic>

namespace cmn
{

// Opens web addresses and folders in the desktop's own applications (browser, file manager).
//
// Everything the program shows outside itself goes through ExternalLauncher::getCurrent(), so
// tests can put a recording launcher in place with ScopedOverride and nothing reaches the
// desktop. The real launcher starts the opener program with an argument vector; no text ever
// passes through a shell, so quotes, "$(...)" or back-ticks in an address stay plain characters.
class ExternalLauncher
{
public:
    virtual ~ExternalLauncher() = default;

    // Hands `target` (an address such as "https://host/page", or an absolute path) to the
    // opener as one argument, unchanged. Returns whether the opener could be started; the
    // opener's own success is not awaited. An empty target, or one that begins with "-" (which
    // the opener would take for an option), is refused and logged.
    virtual bool open(const juce::String& target) = 0;

    // Opens a folder or file by its absolute path.
    bool openFile(const juce::File& file) { return open(file.getFullPathName()); }

    // The launcher in force: the innermost live ScopedOverride, else the desktop launcher.
    // May be called from any thread.
    static ExternalLauncher& getCurrent();

    // Puts `replacement` in force for the override's lifetime (tests). Overrides nest; each
    // restores the launcher that was in force when it was made.
    class ScopedOverride
    {
    public:
        explicit ScopedOverride(ExternalLauncher& replacement);
        ~ScopedOverride();

    private:
        ExternalLauncher* previous;
        JUCE_DECLARE_NON_COPYABLE(ScopedOverride)
    };

protected:
    // The common refusal of targets no opener should receive; logs the refusal.
    static bool isAcceptableTarget(const juce::String& target);

private:
    static std::atomic<ExternalLauncher*> overrideInstance;
};

// The desktop launcher: runs `program` (looked up on PATH, "xdg-open" by default) with the
// target as its only argument. The child gets /dev/null as input and the default signal
// dispositions; it is reaped in the background so no zombie stays behind.
class DesktopLauncher : public ExternalLauncher
{
public:
    explicit DesktopLauncher(juce::String programName = "xdg-open");
    bool open(const juce::String& target) override;

private:
    juce::String program;
};

// True for an "https://" address with a host, made only of the characters an address may hold
// unescaped (RFC 3986 unreserved, reserved and "%", less "'" and "$"): no white space, quotes,
// "$", back-ticks, angle brackets, back-slashes or control characters. Addresses that come from
// outside the program (a downloaded document) pass this test before they are offered.
bool isSafeHttpsAddress(const juce::String& address);

} // namespace cmn
