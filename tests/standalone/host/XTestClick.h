#pragma once

namespace sorvane_test
{

// Moves the pointer to the screen position (x, y) and presses and releases the left button
// there, through the display's XTEST extension on a connection of its own, and returns once
// the server has handled all of it. Nothing runs the caller's message loop meanwhile. False
// without a display or without the extension.
bool clickThroughXTest(int x, int y);

// A round trip through XCB on the program's own display connection, as a GL driver makes one
// beneath Xlib: the events that came before the reply are read off the socket into XCB's
// queue, where Xlib does not look until it is asked to read. False without a connection.
bool roundTripThroughXcb();

// What the program's display connection holds for its message loop, looked at without reading
// from it: whether the socket has anything to read, and how many events Xlib's queue holds.
struct WaitingXInput
{
    bool socketReadable = false;
    int inXlibQueue = 0;
};
WaitingXInput lookAtWaitingXInput();

} // namespace sorvane_test
