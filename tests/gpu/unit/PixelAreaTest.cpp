/*
 * Checks that pixelAreaFor returns the smallest whole-pixel rectangle that holds a logical area
 * scaled by a factor. Left and top edges round down and right and bottom edges round up.
 */
#include "gpu/render/Render3DManager.h"

#include <gtest/gtest.h>

using juce::Rectangle;

TEST (Render3DPixelArea, SmallestPixelRectangleHoldingTheScaledArea)
{
    struct Case
    {
        Rectangle<int> area;
        float scale;
        Rectangle<int> expected;
    };

    // (-3, -1, 2, 2) at 1.5 spans -4.5 to -1.5 and -1.5 to 1.5. Rounded outward that is x -5 to -1
    // and y -2 to 2, a 4 by 4 rectangle.
    const Case cases[] = {
        { { 3, 3, 5, 5 }, 1.5f, { 4, 4, 8, 8 } },
        { { 3, 3, 5, 5 }, 1.0f, { 3, 3, 5, 5 } },
        { { 1, 2, 3, 4 }, 2.0f, { 2, 4, 6, 8 } },
        { { -3, -1, 2, 2 }, 1.5f, { -5, -2, 4, 4 } },
        { { 0, 0, 0, 0 }, 1.5f, { 0, 0, 0, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (juce::Render3DManager::pixelAreaFor (c.area, c.scale), c.expected)
            << c.area.toString() << " at " << c.scale;
}

TEST (Render3DPixelArea, SaturatesToTheIntRange)
{
    // A right edge of 2e9 scaled by 2 goes past the int range, so it is clamped to the largest int
    // while x stays at 0.
    const auto big = juce::Render3DManager::pixelAreaFor ({ 0, 0, 2000000000, 10 }, 2.0f);
    EXPECT_EQ (big.getRight(), std::numeric_limits<int>::max());
    EXPECT_EQ (big.getX(), 0);
}
