// The virtual display runs without a window manager, so window-manager atoms that JUCE only
// looks up (never creates) do not exist yet, and setting or reading window properties with them
// fails with an X error that ends the process. Creating them before any window exists is what a
// window manager would have done.
#include <X11/Xlib.h>

#include <initializer_list>

namespace
{
const bool atomsCreated = []
{
    if (auto* display = XOpenDisplay (nullptr))
    {
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);

        // The connection stays open: the server drops its atoms when its last client leaves.
        return true;
    }

    return false;
}();
} // namespace
