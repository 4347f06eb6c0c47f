/*
 * Output restarts a clock, not the running timer; when the timer fires, the clock tells whether
 * the spell has really passed.
 */
#include "runner/TermActivity.h"

#include "runner/Terminal.h"

namespace corvane::runner {

TermActivity::TermActivity(Terminal *terminal, std::chrono::milliseconds quietSpell)
    : QObject(terminal), m_quietSpell(quietSpell)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TermActivity::check);
    connect(terminal, &Terminal::output, this, &TermActivity::printed);
    // Otherwise the pending check could still report quiet after the program's end.
    connect(terminal, &Terminal::finished, &m_timer, &QTimer::stop);
    m_sincePrinted.start();
    m_timer.start(m_quietSpell);
}

void TermActivity::printed()
{
    m_sincePrinted.start();
    if (m_working)
        return;
    m_working = true;
    m_timer.start(m_quietSpell);
    emit changed(true);
}

void TermActivity::check()
{
    const auto quietFor = std::chrono::milliseconds(m_sincePrinted.elapsed());
    // Printed since the timer was armed: with a 1000 ms spell and output 300 ms ago, wait another
    // 700.
    if (quietFor < m_quietSpell) {
        m_timer.start(m_quietSpell - quietFor);
        return;
    }
    m_working = false;
    emit changed(false);
}

} // namespace corvane::runner
