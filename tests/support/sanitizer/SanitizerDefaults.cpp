// Options the sanitizers read before main, so that every run of a test program (ctest, its
// test discovery, or by hand) reports the same way. Their suppression files name
// third-party code only.

#include <dlfcn.h>

#include <initializer_list>

extern "C" {

const char *__lsan_default_options()
{
    return "suppressions=" CORVANE_SANITIZER_DIR "/lsan.supp";
}

// Halts on the first finding: the build recovers only where a suppression must be able to apply.
const char *__ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1:suppressions=" CORVANE_SANITIZER_DIR "/ubsan.supp";
}
}

namespace {

// Mesa's GL libraries (loaded for a real display) are unloaded before the leak check runs,
// and what they leak then has no library to be named by. Kept loaded, their leaks carry
// their names, which the suppressions match.
const bool mesaKeptLoaded = [] {
    for (const char *library : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(library, RTLD_LAZY | RTLD_NODELETE);
    return true;
}();

} // namespace
