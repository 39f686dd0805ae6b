// Shared entry point of every test executable: JUCE's message manager and GUI state live for
// the whole run, so JUCE objects behave as they do in the application.
#include <JuceHeader.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

void installIgnoringXErrorHandler();
void pinGraphicsDriverLibraries();
void checkForLeaksWhileTheDriverIsLoaded();

namespace
{
// When the test runner hands this test a display of the pool ("id:<number>,slots:1"), windows
// go there instead of to the display the run was started on.
void useAllocatedDisplay()
{
    const char* count = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
    const char* allocation = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAYS");
    if (count == nullptr || std::atoi(count) < 1 || allocation == nullptr)
        return;
    const std::string text(allocation);
    const auto start = text.find("id:");
    if (start == std::string::npos)
        return;
    const auto end = text.find(',', start);
    const auto id = text.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
        return;
    setenv("DISPLAY", (":" + id).c_str(), 1);
}
} // namespace

int main(int argc, char** argv)
{
    useAllocatedDisplay();
    pinGraphicsDriverLibraries();
    ::testing::InitGoogleTest(&argc, argv);
    installIgnoringXErrorHandler();
    juce::ScopedJuceInitialiser_GUI juce;
    const auto result = RUN_ALL_TESTS();
    checkForLeaksWhileTheDriverIsLoaded();
    return result;
}
