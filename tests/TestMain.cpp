// Shared entry point of every test executable: JUCE's message manager and GUI state live for
// the whole run, so JUCE objects behave as they do in the application.
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include "engine/threads/LetGoThreads.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>

void installIgnoringXErrorHandler();
void pinGraphicsDriverLibraries();
void checkForLeaksWhileTheDriverIsLoaded();

namespace
{
// When the test runner hands this test a display of the pool ("id:<number>,slots:1"), windows
// go there instead of to the display the run was started on. Returns whether it did.
bool useAllocatedDisplay()
{
    const char* count = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
    const char* allocation = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAYS");
    if (count == nullptr || std::atoi(count) < 1 || allocation == nullptr)
        return false;
    const std::string text(allocation);
    const auto start = text.find("id:");
    if (start == std::string::npos)
        return false;
    const auto end = text.find(',', start);
    const auto id = text.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
        return false;
    setenv("DISPLAY", (":" + id).c_str(), 1);
    return true;
}

// A test that opens windows and has no display of its own (the runner was given no pool) waits
// until no other such test runs on its display: the keyboard focus belongs to one window of a
// display, and a test beside it would take it away between a click and the keys that follow.
// The turn is a lock on a file named after the display, held until the process ends. Returns
// why the test cannot have its turn, or nothing once it has it.
std::string waitForTurnOnSharedDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (std::getenv("SORVANE_TEST_OPENS_WINDOWS") == nullptr || display == nullptr)
        return {};
    std::string name;
    for (const char* c = display; *c != 0; ++c)
        name += std::isalnum((unsigned char) *c) ? *c : '_';
    const char* folder = std::getenv("TMPDIR");
    const auto path = std::string(folder != nullptr && *folder != 0 ? folder : "/tmp") + "/sorvane-test-display" + name + ".lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return "cannot open " + path + " (" + std::strerror(errno) + "), which gives the window tests their turns on the display "
             + display;
    // Bounded below the runner's own time limit of a test, so that the test fails saying why.
    constexpr int turnWaitSeconds = 240;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(turnWaitSeconds);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        if (std::chrono::steady_clock::now() > giveUp)
            return "no turn on the shared display " + std::string(display) + " within " + std::to_string(turnWaitSeconds)
                 + " s: another window test held it all the while, and beside it the keyboard focus would go back and forth";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}
} // namespace

int main(int argc, char** argv)
{
    if (! useAllocatedDisplay())
    {
        const auto problem = waitForTurnOnSharedDisplay();
        if (! problem.empty())
        {
            std::fprintf(stderr, "Not run: %s\n", problem.c_str());
            return 1;
        }
    }
    pinGraphicsDriverLibraries();
    ::testing::InitGoogleTest(&argc, argv);
    installIgnoringXErrorHandler();
    juce::ScopedJuceInitialiser_GUI juce;
    auto result = RUN_ALL_TESTS();
    // Threads that the tests let go (finishers of workers, web requests and their stops) end
    // before the exit handlers tear down the static state they may still use.
    constexpr int letGoThreadsBoundMs = 30000;
    if (! cmn::LetGoThreads::waitUntilNoneRuns(letGoThreadsBoundMs))
    {
        std::fprintf(stderr, "%d thread(s) that the tests let go still ran %d ms after the last test\n",
                     cmn::LetGoThreads::numberRunning(), letGoThreadsBoundMs);
        std::fflush(stderr);
        std::_Exit(1);
    }
    checkForLeaksWhileTheDriverIsLoaded();
    return result;
}
