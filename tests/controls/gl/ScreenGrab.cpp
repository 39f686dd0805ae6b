/*
 * Copies an area of the X root window into a JUCE RGB image, pixel by pixel, from an XGetImage
 * snapshot. It returns a null image when no display opens, when the area is empty, or when the
 * snapshot fails.
 */
#include "tests/controls/gl/ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace controls_test
{
juce::Image grabScreen (juce::Rectangle<int> area)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr || area.isEmpty())
        return {};

    juce::Image image;

    if (auto* xi = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                              (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        image = juce::Image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint32) (0xff000000u | (XGetPixel (xi, x, y) & 0xffffffu))));

        XDestroyImage (xi);
    }

    XCloseDisplay (display);
    return image;
}
} // namespace controls_test
