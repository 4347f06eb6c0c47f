#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace corvane::runner {

class Terminal;

// Whether the program in a terminal is busy, judged the only way a terminal
// allows: it is working while it has printed within the quiet spell, and ready
// once a whole spell has passed without output. A program that has just started
// counts as working until its first quiet spell.
class TermActivity : public QObject {
    Q_OBJECT
public:
    TermActivity(Terminal *terminal, std::chrono::milliseconds quietSpell);

    bool isWorking() const { return m_working; }

signals:
    void changed(bool working);

private:
    void printed();
    void check();

    std::chrono::milliseconds m_quietSpell;
    // One timer armed per spell, never per chunk: output can arrive thousands of
    // times a second.
    QTimer m_timer;
    QElapsedTimer m_sincePrinted;
    bool m_working = true;
};

} // namespace corvane::runner
