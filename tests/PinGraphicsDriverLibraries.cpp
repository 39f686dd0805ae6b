// Mesa's software rasteriser compiles with LLVM, which keeps a few records reachable only from
// its own data. The driver, and LLVM with it, is unloaded while the process ends; whether that
// happens before the leak checker scans depends on timing, and when it does the records turn
// into leaks in a module that no longer exists (so no suppression can name it). Keeping LLVM
// mapped until exit keeps those records reachable. Only leak-checked builds need it.
#include <dlfcn.h>

void pinGraphicsDriverLibraries()
{
#if defined(__SANITIZE_ADDRESS__)
    dlopen("libLLVM-15.so.1", RTLD_NOW | RTLD_NODELETE);
#endif
}
