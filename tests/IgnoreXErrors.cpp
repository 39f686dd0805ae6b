// Outside a JUCE application object no X error handler is installed, so Xlib's default one
// would end a test run on the first harmless error (a window-manager property set on a bare
// virtual display). The application ignores such errors the same way.
#include <X11/Xlib.h>

namespace
{
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

void installIgnoringXErrorHandler()
{
    XSetErrorHandler(ignoreXError);
}
