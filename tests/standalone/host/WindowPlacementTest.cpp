// Where the main window opens, against one and two displays.
#include <gtest/gtest.h>

#include "standalone/WindowPlacement.h"

namespace
{

using Area = cmn::WindowPlacement::DisplayArea;

struct PlacementCase
{
    const char* name;
    int x, y;
    juce::Array<Area> displays;
    juce::Point<int> expected;
};

// 1920 x 1080 main display with a 30 px panel on top; a second 1280 x 1024 display to its right.
const Area mainDisplay { { 0, 0, 1920, 1080 }, { 0, 30, 1920, 1050 }, true };
const Area rightDisplay { { 1920, 0, 1280, 1024 }, { 1920, 0, 1280, 1000 }, false };

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, ChoosesTheExpectedPosition)
{
    const auto& c = GetParam();
    // Every case uses a 400 x 300 window. On the main display's usable area (y 30, height 1050)
    // centring gives x (1920 - 400) / 2 = 760 and y 30 + (1050 - 300) / 2 = 405.
    EXPECT_EQ(cmn::WindowPlacement::choose(c.x, c.y, 400, 300, c.displays), c.expected);
}

// The lambda names each instance after its name field, so a failure reports the case by name.
INSTANTIATE_TEST_SUITE_P(
    Displays, Placement,
    ::testing::Values(
        PlacementCase { "firstStartCentresOnMain", -100, -100, { mainDisplay }, { 760, 405 } },
        PlacementCase { "missingXCentres", -100, 200, { mainDisplay }, { 760, 405 } },
        PlacementCase { "missingYCentres", 200, -100, { mainDisplay, rightDisplay }, { 760, 405 } },
        PlacementCase { "storedInsideKept", 100, 200, { mainDisplay }, { 100, 200 } },
        PlacementCase { "underThePanelPulledDown", 100, 0, { mainDisplay }, { 100, 30 } },
        PlacementCase { "tooFarRight", 1800, 200, { mainDisplay }, { 1520, 200 } },
        PlacementCase { "tooFarDown", 100, 1000, { mainDisplay }, { 100, 780 } },
        PlacementCase { "negativePulledIn", -50, -40, { mainDisplay }, { 0, 30 } },
        PlacementCase { "onSecondDisplay", 2000, 100, { mainDisplay, rightDisplay }, { 2000, 100 } },
        PlacementCase { "mostlyOnSecondDisplay", 1800, 100, { mainDisplay, rightDisplay }, { 1920, 100 } },
        PlacementCase { "mostlyOnMainDisplay", 1700, 100, { mainDisplay, rightDisplay }, { 1520, 100 } },
        PlacementCase { "secondDisplayUnplugged", 2000, 100, { mainDisplay }, { 1520, 100 } },
        PlacementCase { "offEveryDisplayGoesToTheLast", 5000, 3000, { mainDisplay, rightDisplay }, { 2800, 700 } },
        PlacementCase { "centredOnMainWhenListedSecond", -100, -100, { rightDisplay, mainDisplay }, { 760, 405 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Placement, WindowLargerThanTheDisplaySitsAtItsTopLeft)
{
    const Area small { { 0, 0, 300, 200 }, { 0, 10, 300, 190 }, true };
    // The window is placed at the top-left of the usable area, (0, 10), even though it still
    // overhangs the display.
    EXPECT_EQ(cmn::WindowPlacement::choose(50, 50, 400, 300, { small }), juce::Point<int>(0, 10));
}

TEST(Placement, StoredCoordinatesAreReadWithinLimits)
{
    const struct { const char* text; int expected; } cases[] = {
        { "420", 420 }, { " -35 ", -35 }, { "+5", 5 }, { "-100", cmn::WindowPlacement::noPosition },
        { "", cmn::WindowPlacement::noPosition }, { "left", cmn::WindowPlacement::noPosition },
        { "-", cmn::WindowPlacement::noPosition },
        // Out of the int range: 2^32 + 100 would wrap to 100, the rest to anything.
        { "4294967396", cmn::WindowPlacement::coordinateLimit },
        { "99999999999999999999999999999999", cmn::WindowPlacement::coordinateLimit },
        { "-2147483649", -cmn::WindowPlacement::coordinateLimit },
        { "1000001", cmn::WindowPlacement::coordinateLimit },
    };

    for (const auto& c : cases)
    {
        juce::PropertySet settings;
        settings.setValue("posX", c.text);
        EXPECT_EQ(cmn::WindowPlacement::readCoordinate(settings, "posX"), c.expected) << c.text;
    }
    EXPECT_EQ(cmn::WindowPlacement::readCoordinate(juce::PropertySet(), "posX"), cmn::WindowPlacement::noPosition);

    // Even the limit keeps the window on a display without overflowing its arithmetic.
    const auto limit = cmn::WindowPlacement::coordinateLimit;
    // Clamping the far right edge gives 1920 - 400 = 1520, and the far top is pulled down to the
    // panel's edge at 30.
    EXPECT_EQ(cmn::WindowPlacement::choose(limit, -limit, 400, 300, { mainDisplay }), juce::Point<int>(1520, 30));
}

} // namespace
