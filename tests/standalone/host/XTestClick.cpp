#include "tests/standalone/host/XTestClick.h"
#include "tests/standalone/e2e/XTestDisplay.h"

namespace sorvane_test
{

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

} // namespace sorvane_test
