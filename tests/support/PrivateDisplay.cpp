#include "support/PrivateDisplay.h"

#include <QByteArray>
#include <QtGlobal>

#include <csignal>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvane::test {

namespace {

// How long a loaded machine may take to bring the server up.
constexpr int startTimeoutMs = 20000;

// Reads the display number that the server writes once it accepts connections.
std::string readDisplayNumber(int fd)
{
    std::string number;
    pollfd waiting{fd, POLLIN, 0};
    while (poll(&waiting, 1, startTimeoutMs) > 0) {
        char c = 0;
        if (read(fd, &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    return number;
}

} // namespace

PrivateDisplay::PrivateDisplay()
{
    if (!qEnvironmentVariableIsSet("DISPLAY"))
        return;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    // Made before the fork: the child only calls what is safe between fork and exec.
    const std::string fd = std::to_string(pipeFds[1]);
    const pid_t parent = getpid();
    m_server = fork();
    if (m_server == 0) {
        // The server ends with the test program, even one killed at its time-out.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        close(pipeFds[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    const std::string number = m_server > 0 ? readDisplayNumber(pipeFds[0]) : std::string();
    close(pipeFds[0]);
    if (number.empty()) {
        // No server of its own: the given display serves, shared as it is.
        std::fprintf(stderr, "No private X server could start; the shared display serves.\n");
        stop();
        return;
    }
    qputenv("DISPLAY", QByteArray(":") + QByteArray::fromStdString(number));
}

PrivateDisplay::~PrivateDisplay()
{
    stop();
}

void PrivateDisplay::stop()
{
    if (m_server <= 0)
        return;
    kill(m_server, SIGTERM);
    waitpid(m_server, nullptr, 0);
    m_server = -1;
}

} // namespace corvane::test
