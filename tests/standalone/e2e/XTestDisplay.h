#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace sorvane_test
{

// A connection of its own to the display for generating input there (XTEST); null without a
// display or without the extension.
inline Display* openXTestDisplay()
{
    auto* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay(display);
        return nullptr;
    }
    return display;
}

} // namespace sorvane_test
