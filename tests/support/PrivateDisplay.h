#pragma once

#include <sys/types.h>

namespace corvane::test {

// An X server of the test program's own. On one shared display with no window manager, a
// window that another program shows takes the input focus: this program's windows go
// inactive under it and its open popups close, whatever step of a test they are in.
//
// Started only when the program was given a display (the test command's virtual one), so
// a run with none still paints offscreen; DISPLAY then names the private server. Stopped
// with the program, and by the kernel should the program die first.
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay &) = delete;
    PrivateDisplay &operator=(const PrivateDisplay &) = delete;

private:
    void stop();

    pid_t m_server = -1;
};

} // namespace corvane::test
