/*
 * Chooses the launcher in force and implements the desktop one. getCurrent returns a test override
 * when one is installed, else a DesktopLauncher made on first use. open checks the target, spawns
 * the opener with a fixed argument vector, and a detached thread waits for the child.
 * isSafeHttpsAddress checks the scheme, the host and every character of an address.
 */
#include "plugin_core/launch/ExternalLauncher.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace cmn
{

std::atomic<ExternalLauncher*> ExternalLauncher::overrideInstance { nullptr };

ExternalLauncher& ExternalLauncher::getCurrent()
{
    if (auto* replacement = overrideInstance.load())
        return *replacement;

    // Made on first use; C++ makes this initialisation thread-safe.
    static DesktopLauncher desktop;
    return desktop;
}

// exchange installs the replacement and returns the launcher in force, which the destructor puts
// back. Restoring works only when overrides end in reverse order of creation.
ExternalLauncher::ScopedOverride::ScopedOverride(ExternalLauncher& replacement)
    : previous(overrideInstance.exchange(&replacement))
{
}

ExternalLauncher::ScopedOverride::~ScopedOverride()
{
    overrideInstance.store(previous);
}

bool ExternalLauncher::isAcceptableTarget(const juce::String& target)
{
    if (target.isEmpty())
    {
        juce::Logger::writeToLog("Nothing to open: the address is empty");
        return false;
    }

    if (target.startsWithChar('-'))
    {
        juce::Logger::writeToLog("Not opened, it would read as an option: " + target);
        return false;
    }

    return true;
}

DesktopLauncher::DesktopLauncher(juce::String programName) : program(std::move(programName)) {}

bool DesktopLauncher::open(const juce::String& target)
{
    if (! isAcceptableTarget(target))
        return false;

    const std::string programText = program.toStdString();
    const std::string targetText = target.toStdString();
    // posix_spawnp takes non-const char pointers. Both strings must outlive the call, so they are
    // locals held in this scope.
    std::vector<char*> argv { const_cast<char*>(programText.c_str()),
                              const_cast<char*>(targetText.c_str()), nullptr };

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);

    // The opener must not read the program's input nor inherit its blocked or ignored signals.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    sigset_t noSignals, allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    posix_spawnattr_setsigmask(&attributes, &noSignals);
    posix_spawnattr_setsigdefault(&attributes, &allSignals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    // posix_spawnp searches PATH for the program and returns the error number itself, hence
    // strerror(error) below.
    const int error = posix_spawnp(&child, programText.c_str(), &actions, &attributes, argv.data(), environ);

    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);

    if (error != 0)
    {
        juce::Logger::writeToLog("Could not start " + program + ": " + juce::String(std::strerror(error)));
        return false;
    }

    // The opener hands the target to the right application and ends; collect its exit status.
    std::thread([child] {
        int status = 0;
        // Retries only when a signal interrupted the wait; any other failure ends the thread.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }).detach();

    return true;
}

bool isSafeHttpsAddress(const juce::String& address)
{
    static const juce::String scheme { "https://" };

    if (! address.startsWith(scheme) || address.length() <= scheme.length())
        return false;

    // Host part must be present: something before the first "/", "?" or "#".
    const auto rest = address.substring(scheme.length());
    if (rest.isEmpty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#')
        return false;

    // RFC 3986 punctuation without the single quote, which shells and HTML treat as a quote.
    static const char* const allowedPunctuation = "-._~:/?#[]@!&()*+,;=%";

    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // c == 0 is tested because strchr would match the string's terminator; c > 127 refuses
        // anything outside ASCII. "$" is missing from the list as well as the quote, so both are
        // refused.
        if (! letterOrDigit && (c == 0 || c > 127 || std::strchr(allowedPunctuation, (int) c) == nullptr))
            return false;
    }

    return true;
}

} // namespace cmn
