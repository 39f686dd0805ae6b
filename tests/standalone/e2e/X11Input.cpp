#include "tests/standalone/e2e/X11Input.h"
#include "tests/support/MessagePump.h"

#include "tests/standalone/e2e/XTestDisplay.h"

namespace sorvane_test
{

X11Input::X11Input() : display(openXTestDisplay())
{
}

X11Input::~X11Input()
{
    if (display != nullptr)
        XCloseDisplay(display);
}

void X11Input::settle(int ms)
{
    sorvane_test::flushMessages(ms);
}

void X11Input::moveTo(juce::Point<int> position)
{
    XTestFakeMotionEvent(display, DefaultScreen(display), position.x, position.y, CurrentTime);
    XSync(display, False);
    settle();
}

void X11Input::button(bool press)
{
    XTestFakeButtonEvent(display, 1, press ? True : False, CurrentTime);
    XSync(display, False);
    settle();
}

void X11Input::click(juce::Point<int> position)
{
    // Arrives with two moves, as a hand does: the application knows what is under the pointer
    // before the press, even when a window appearing nearby made it forget.
    moveTo(position + juce::Point<int>(2, 1));
    settle(250);
    moveTo(position);
    settle(250);
    button(true);
    settle(100);
    button(false);
    settle(300);
}

void X11Input::drag(juce::Point<int> from, juce::Point<int> to, int steps)
{
    moveTo(from);
    button(true);
    for (int i = 1; i <= steps; ++i)
        moveTo(from + (to - from) * i / steps);
    button(false);
    settle(200);
}

bool X11Input::waitForFocusIn(::Window window, int timeoutMs)
{
    return sorvane_test::pumpUntil([&]
    {
        ::Window focused = 0;
        int revert = 0;
        XGetInputFocus(display, &focused, &revert);
        // Up from the focused window: it is `window` or lies inside it.
        while (focused != 0 && focused != PointerRoot && focused != window)
        {
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(display, focused, &root, &parent, &children, &count) == 0)
                return false;
            if (children != nullptr)
                XFree(children);
            focused = parent == root ? 0 : parent;
        }
        return focused == window;
    }, timeoutMs);
}

} // namespace sorvane_test
