// The OpenGL driver keeps process-wide allocations until exit and is unloaded before the leak
// check runs, so the check sees them from an unknown module and the library-name suppressions
// in tests/lsan.supp cannot match. Loading the driver libraries up front with RTLD_NODELETE
// keeps them mapped for the life of the process: their allocations then carry their library
// names. The handles are kept on purpose; nothing is unloaded.
#include <dlfcn.h>

#include <initializer_list>

namespace
{
const bool driverKeptLoaded = []
{
    bool any = false;

    for (auto* name : { "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so" })
        any = (dlopen (name, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE) != nullptr) || any;

    return any;
}();
} // namespace
