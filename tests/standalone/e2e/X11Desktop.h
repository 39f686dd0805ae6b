#pragma once

#include <JuceHeader.h>

#include <X11/Xlib.h>

namespace sorvane_test
{

// The test's own connection to the X server: finds, moves, closes and photographs top-level
// windows, and watches for requests to activate a window (what an application sends the
// window manager when it wants to come to the front).
class X11Desktop
{
public:
    X11Desktop();
    ~X11Desktop();

    bool isOpen() const noexcept { return display != nullptr; }

    // Top-level windows whose name is `name`.
    juce::Array<::Window> findWindows(const juce::String& name);

    // Waits for a top-level window named `name`; 0 after `timeoutMs`.
    ::Window waitForWindow(const juce::String& name, int timeoutMs);

    juce::Point<int> positionOf(::Window window);
    void move(::Window window, int x, int y);

    // The window's inner size, and a request to change it (as a window manager's resize does).
    juce::Point<int> sizeOf(::Window window);
    void resize(::Window window, int width, int height);

    // Sends the window the close request of its title bar's close button.
    void requestClose(::Window window);

    // Waits for an activation request naming `window`.
    bool waitForActivationRequest(::Window window, int timeoutMs);
    void forgetActivationRequests() { activationRequests.clear(); }

    juce::Image capture(::Window window);
    // What the screen shows in `area`, windows stacked as they are.
    juce::Image captureScreen(juce::Rectangle<int> area);

private:
    juce::String titleOf(::Window window);
    juce::Image read(::Drawable drawable, juce::Rectangle<int> area);
    // Reads pending events; waits up to `timeoutMs` for the first.
    void readEvents(int timeoutMs);
    ::Atom atom(const char* name) { return XInternAtom(display, name, False); }

    Display* display = nullptr;
    ::Window root = 0;
    juce::Array<::Window> activationRequests;
};

} // namespace sorvane_test
