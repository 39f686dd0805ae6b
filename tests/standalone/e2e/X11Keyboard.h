#pragma once

#include <JuceHeader.h>

#include <X11/Xlib.h>

namespace sorvane_test
{

// Key strokes as a user's keyboard makes them, generated in the X server (XTEST); they go to
// the window that has the keyboard focus. Each stroke lets the test's message loop run briefly.
class X11Keyboard
{
public:
    X11Keyboard();
    ~X11Keyboard();

    bool isOpen() const noexcept { return display != nullptr; }

    // Types `text` (letters, digits, space and the characters of an unshifted US layout).
    void type(const juce::String& text);
    // One stroke of the key named `keysym` ("a", "Return", "Escape", ...), with Control held
    // when `control` is set.
    void press(const char* keysym, bool control = false);

private:
    void stroke(unsigned long keysym, bool shift, bool control);

    Display* display = nullptr;
};

} // namespace sorvane_test
