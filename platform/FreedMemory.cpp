#include "platform/FreedMemory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace corvane::platform {

void returnFreedMemory()
{
#if defined(__GLIBC__)
    // Releases the free pages of every arena, not only those at the top of the heap.
    malloc_trim(0);
#endif
}

} // namespace corvane::platform
