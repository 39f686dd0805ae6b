#pragma once

namespace sorvane_test
{

// Moves the pointer to the screen position (x, y) and presses and releases the left button
// there, through the display's XTEST extension on a connection of its own, and returns once
// the server has handled all of it. Nothing runs the caller's message loop meanwhile. False
// without a display or without the extension.
bool clickThroughXTest(int x, int y);

} // namespace sorvane_test
