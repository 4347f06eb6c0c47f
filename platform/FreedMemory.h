#pragma once

namespace corvane::platform {

// Gives the memory freed since the last call back to the system. The C library keeps freed heap
// pages for later allocations, so pictures made and dropped while the board moves would stay in
// the process's resident memory for good: the board calls this once when the camera has rested
// and its work is done. A few milliseconds for a heap of a hundred megabytes.
void returnFreedMemory();

} // namespace corvane::platform
