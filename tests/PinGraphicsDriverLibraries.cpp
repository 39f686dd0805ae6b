// Mesa's software rasteriser compiles with LLVM, which keeps a few records reachable only from
// its own data. The driver, and LLVM with it, is unloaded when the display closes at the end of
// a run; a leak scan after that finds those records unreferenced, in a module that no longer
// exists (so no suppression can name it). Leak-checked builds therefore keep LLVM mapped and
// run the scan while the display, and with it the driver, is still open.
#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

void pinGraphicsDriverLibraries()
{
#if defined(__SANITIZE_ADDRESS__)
    dlopen("libLLVM-15.so.1", RTLD_NOW | RTLD_NODELETE);
#endif
}

// Called after the tests, before JUCE shuts down: everything JUCE still holds is reachable,
// so only real leaks are reported. The scan at exit is then skipped.
void checkForLeaksWhileTheDriverIsLoaded()
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
}
