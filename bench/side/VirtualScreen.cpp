#include "VirtualScreen.h"

#include "RunnerProcess.h"

#include <QElapsedTimer>

#include <csignal>
#include <cstdio>
#include <sys/prctl.h>

namespace corvane::bench {

void endWithTool(QProcess &process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

bool VirtualScreen::start(QSize size)
{
    endWithTool(m_process);
    // Its warnings (keymap compiler chatter) are of no use here and would fill a pipe.
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // -displayfd picks a free display number and writes it on the descriptor once the server serves.
    m_process.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()), QStringLiteral("-nolisten"),
                     QStringLiteral("tcp")});
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    while (!said.contains('\n') && waited.elapsed() < 20000 && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(100);
        said += m_process.readAllStandardOutput();
    }
    if (!said.contains('\n')) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return false;
    }
    m_display = u':' + QString::fromLatin1(said.trimmed());
    return true;
}

bool VirtualScreen::startForThisTool(QSize size)
{
    if (!start(size))
        return false;
    qputenv("DISPLAY", m_display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}

VirtualScreen::~VirtualScreen()
{
    runner::bench::endProcess(m_process);
}

} // namespace corvane::bench
