/*
 * Acts as a minimal desktop on a bare X server for end-to-end tests. It opens the default display,
 * finds top-level windows by title, and moves, resizes, closes and captures them. readEvents is
 * the one place that drains the event queue. It keeps the windows named in _NET_ACTIVE_WINDOW
 * client messages, so waitForActivationRequest can tell whether the application asked to be
 * activated. The waits re-check the server until a deadline from the millisecond counter.
 */
#include "tests/standalone/e2e/X11Desktop.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <poll.h>

namespace sorvane_test
{

namespace
{
    // Installed for the whole process, so X errors, such as those from a window that vanished
    // between query and use, are ignored instead of reaching Xlib's default handler, which exits.
    int ignoreError(Display*, XErrorEvent*) { return 0; }
}

X11Desktop::X11Desktop()
{
    XSetErrorHandler(ignoreError);
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;

    root = DefaultRootWindow(display);
    // Under EWMH, clients send activation requests to the root with substructure masks, so
    // selecting this on the root lets those messages reach this connection.
    XSelectInput(display, root, SubstructureNotifyMask);

    // A bare server has no window manager, so nobody has made the protocol atoms that
    // applications look up (and only use when they exist). Make them, as a desktop would.
    for (auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "_NET_WM_PING",
                        "WM_STATE", "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                        "_NET_ACTIVE_WINDOW", "_NET_WM_NAME" })
        atom(name);
    // Makes sure the atoms exist on the server before the application looks them up.
    XSync(display, False);
}

X11Desktop::~X11Desktop()
{
    if (display != nullptr)
        XCloseDisplay(display);
}

// The window's title as the application set it. Toolkits that write WM_NAME as UTF8_STRING
// are invisible to XFetchName, which only reads Latin-1 STRING titles.
juce::String X11Desktop::titleOf(::Window window)
{
    XTextProperty property {};
    if (XGetWMName(display, window, &property) == 0 || property.value == nullptr)
        return {};
    // The bytes are decoded as UTF-8 whether the property is STRING or UTF8_STRING. Plain ASCII
    // titles read the same either way.
    juce::String title = juce::String::fromUTF8((const char*) property.value, (int) property.nitems);
    XFree(property.value);
    return title;
}

juce::Array<::Window> X11Desktop::findWindows(const juce::String& name)
{
    juce::Array<::Window> result;
    ::Window rootReturn = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    // Only direct children of the root are searched. With no window manager there is no
    // reparenting, so application windows sit there.
    if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) == 0)
        return result;

    for (unsigned int i = 0; i < count; ++i)
        if (titleOf(children[i]) == name)
            result.add(children[i]);
    if (children != nullptr)
        XFree(children);
    return result;
}

void X11Desktop::readEvents(int timeoutMs)
{
    // Blocks on the connection only when nothing is queued, for at most the timeout.
    if (XPending(display) == 0)
    {
        pollfd fd { ConnectionNumber(display), POLLIN, 0 };
        ::poll(&fd, 1, timeoutMs);
    }

    const auto activeWindow = atom("_NET_ACTIVE_WINDOW");
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        // Every other event is dropped.
        if (event.type == ClientMessage && event.xclient.message_type == activeWindow)
            activationRequests.add(event.xclient.window);
    }
}

::Window X11Desktop::waitForWindow(const juce::String& name, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        auto windows = findWindows(name);
        for (auto w : windows)
        {
            XWindowAttributes attributes;
            // An unmapped window with the same title does not count.
            if (XGetWindowAttributes(display, w, &attributes) != 0 && attributes.map_state == IsViewable)
                return w;
        }
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= end)
            return 0;
        // Sleeps at most 200 ms before re-querying the tree: with 1000 ms left, it waits 200.
        readEvents((int) juce::jmin<juce::uint32>(end - now, 200));
    }
}

juce::Point<int> X11Desktop::positionOf(::Window window)
{
    int x = 0, y = 0;
    ::Window child = 0;
    // With no frames, the window's origin in root coordinates is its place on the screen.
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    return { x, y };
}

void X11Desktop::move(::Window window, int x, int y)
{
    XMoveWindow(display, window, x, y);
    XSync(display, False);
}

juce::Point<int> X11Desktop::sizeOf(::Window window)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return {};
    return { attributes.width, attributes.height };
}

void X11Desktop::resize(::Window window, int width, int height)
{
    XResizeWindow(display, window, (unsigned int) width, (unsigned int) height);
    XSync(display, False);
}

void X11Desktop::requestClose(::Window window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom("WM_PROTOCOLS");
    event.xclient.format = 32;
    // The ICCCM close request. The application decides whether to close.
    event.xclient.data.l[0] = (long) atom("WM_DELETE_WINDOW");
    event.xclient.data.l[1] = CurrentTime;
    // Sent straight to the window with no event mask, so it goes to the client that created the
    // window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

bool X11Desktop::waitForActivationRequest(::Window window, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    for (;;)
    {
        // Requests recorded during earlier reads count too, so one that arrived before this call
        // is not missed.
        if (activationRequests.contains(window))
            return true;
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= end)
            return false;
        readEvents((int) (end - now));
    }
}

juce::Image X11Desktop::capture(::Window window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0)
        return {};

    return read(window, { attributes.width, attributes.height });
}

juce::Image X11Desktop::captureScreen(juce::Rectangle<int> area)
{
    return read(root, area);
}

juce::Image X11Desktop::read(::Drawable drawable, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return {};

    auto* xImage = XGetImage(display, drawable, area.getX(), area.getY(), (unsigned) area.getWidth(),
                             (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    if (xImage == nullptr)
        return {};

    juce::Image image(juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel(xImage, x, y);
            // Reads red, green and blue from bits 16–23, 8–15 and 0–7, the layout of a 24-bit
            // TrueColor visual: 0x336699 becomes (0x33, 0x66, 0x99). Any other bits are dropped.
            image.setPixelAt(x, y, juce::Colour((juce::uint8) ((pixel >> 16) & 0xff),
                                                (juce::uint8) ((pixel >> 8) & 0xff),
                                                (juce::uint8) (pixel & 0xff)));
        }
    // Frees the X image and its pixel data once they have been copied.
    XDestroyImage(xImage);
    return image;
}

} // namespace sorvane_test
