/*
 * Turns text and named keys into key strokes generated in the X server on a connection of its own
 * that supports XTEST. Both type and press go through stroke, which maps a keysym to a keycode,
 * wraps the key's press and release in the chosen modifiers, waits for the server and then lets
 * the message loop run for 40 ms.
 */
#include "tests/standalone/e2e/X11Keyboard.h"
#include "tests/support/MessagePump.h"

#include "tests/standalone/e2e/XTestDisplay.h"
#include <X11/keysym.h>

namespace sorvane_test
{

X11Keyboard::X11Keyboard() : display(openXTestDisplay())
{
}

X11Keyboard::~X11Keyboard()
{
    if (display != nullptr)
        XCloseDisplay(display);
}

void X11Keyboard::stroke(unsigned long keysym, bool shift, bool control)
{
    const auto key = XKeysymToKeycode(display, (KeySym) keysym);
    // A keysym that no key of the current keyboard map produces gives keycode 0, and the stroke is
    // then dropped without a sound.
    if (key == 0)
        return;
    const auto shiftKey = XKeysymToKeycode(display, XK_Shift_L);
    const auto controlKey = XKeysymToKeycode(display, XK_Control_L);
    auto send = [this](unsigned int code, bool down) { XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime); };
    // Modifiers go down before the key and come up after it in reverse order, so the key arrives
    // with Shift or Control held.
    if (shift)
        send(shiftKey, true);
    if (control)
        send(controlKey, true);
    send(key, true);
    send(key, false);
    if (control)
        send(controlKey, false);
    if (shift)
        send(shiftKey, false);
    XSync(display, False);
    flushMessages(40);
}

void X11Keyboard::type(const juce::String& text)
{
    for (auto c : text)
    {
        // Latin-1 characters have keysyms of the same value; capitals are the shifted letters.
        const bool capital = juce::CharacterFunctions::isUpperCase(c);
        stroke((unsigned long) (capital ? juce::CharacterFunctions::toLowerCase(c) : c), capital, false);
    }
}

void X11Keyboard::press(const char* keysym, bool control)
{
    stroke(XStringToKeysym(keysym), false, control);
}

} // namespace sorvane_test
