#pragma once

#include <QProcess>
#include <QSize>
#include <QString>

namespace corvane::bench {

// An X server of its own (Xvfb) on a free display number, for a timed tool that measures what
// programs cost the X server as well as themselves.
class VirtualScreen {
public:
    // Starts it; false (with a line on standard error) when it does not come up.
    bool start(QSize size);
    // Starts it and shows this tool's own windows there: call it before the application is made.
    bool startForThisTool(QSize size);
    ~VirtualScreen();

    // ":N", for DISPLAY.
    QString display() const { return m_display; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QString m_display;
};

// Makes a child started by `process` end with this tool, also when the tool is interrupted.
void endWithTool(QProcess &process);

} // namespace corvane::bench
