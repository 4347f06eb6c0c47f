#pragma once

namespace corvane::platform {

// Gives the memory freed since the last time back to the system, once the process's resident
// memory has grown by more than `slackBytes` since then. The C library keeps freed heap pages for
// later allocations, so pictures made and dropped while the board moves would stay in the
// process's resident memory for good: the board calls this when the camera has rested and its
// work is done. Giving back walks the whole heap, and each page given back costs a fault when it
// is used again, so a small growth is left for a later call.
void returnFreedMemory(long slackBytes = 8L << 20);

} // namespace corvane::platform
