// JUCE's own display connection is reached through its window system, whose declarations come
// with the X headers; the GUI module alone, as modules after it use names that X defines.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/standalone/host/XTestClick.h"
#include "tests/standalone/e2e/XTestDisplay.h"

#include <X11/Xlib-xcb.h>
#include <poll.h>

#include <cstdlib>

namespace sorvane_test
{

namespace
{
::Display* programsDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
} // namespace

bool clickThroughXTest(int x, int y)
{
    auto* display = openXTestDisplay();
    if (display == nullptr)
        return false;
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}

bool roundTripThroughXcb()
{
    auto* display = programsDisplay();
    if (display == nullptr)
        return false;
    auto* connection = XGetXCBConnection(display);
    auto* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (reply == nullptr)
        return false;
    std::free(reply);
    return true;
}

WaitingXInput lookAtWaitingXInput()
{
    WaitingXInput waiting;
    if (auto* display = programsDisplay())
    {
        pollfd socket { ConnectionNumber(display), POLLIN, 0 };
        waiting.socketReadable = ::poll(&socket, 1, 0) > 0;
        waiting.inXlibQueue = XEventsQueued(display, QueuedAlready);
    }
    return waiting;
}

} // namespace sorvane_test
