#pragma once

#include <JuceHeader.h>

#include <X11/Xlib.h>


namespace sorvane_test
{

// Mouse input as a user's hands make it: pointer moves, button presses and releases generated
// in the X server itself (XTEST), so the application receives them exactly as real input.
// Positions are screen coordinates. Each step lets the test's message loop run briefly, so a
// slow application sees every move in order.
class X11Input
{
public:
    X11Input();
    ~X11Input();

    bool isOpen() const noexcept { return display != nullptr; }

    void moveTo(juce::Point<int> position);
    // Leaves the pointer at `position`: moving it away at once could turn the click into a
    // release outside the button in an application that handles the release late.
    void click(juce::Point<int> position);
    // Presses at `from`, moves to `to` in `steps` moves, releases there.
    void drag(juce::Point<int> from, juce::Point<int> to, int steps = 12);
    // Waits until the keyboard focus is in `window` or one of its subwindows.
    bool waitForFocusIn(::Window window, int timeoutMs);

private:
    void button(bool press);
    void settle(int ms = 60);

    Display* display = nullptr;
};

} // namespace sorvane_test
