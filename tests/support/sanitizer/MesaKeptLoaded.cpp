// Linked into the sanitized test programs that draw on a real display, the only ones that load
// Mesa: loading it costs every other program a tenth of a second for nothing.

#include <dlfcn.h>

#include <initializer_list>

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
