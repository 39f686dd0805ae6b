/*
 * Installs an Xlib error handler that returns zero, ignoring every protocol error.
 */
#include "tests/standalone/support/XErrors.h"

#include <X11/Xlib.h>

namespace sorvane_test
{

namespace
{
    int ignoreError(Display*, XErrorEvent*) { return 0; }
}

void ignoreXErrorsLikeTheApplication()
{
    XSetErrorHandler(ignoreError);
}

} // namespace sorvane_test
