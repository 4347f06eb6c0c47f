/*
 * The first step of a grab, a settle and a drop each advance the turn, so a late release carrying
 * an older one leaves the frame alone.
 */
#include "card/CardGrab.h"

namespace corvane {

QRectF CardGrab::take(const QRectF &current)
{
    if (!m_frame)
        m_frame = current;
    if (!m_byPointer) {
        m_byPointer = true;
        ++m_turn; // a settle's pending release no longer applies
    }
    return *m_frame;
}

int CardGrab::settle(const QRectF &target)
{
    m_frame = target;
    m_byPointer = false;
    return ++m_turn;
}

void CardGrab::release(int turn)
{
    if (turn == m_turn)
        m_frame.reset();
}

void CardGrab::drop()
{
    m_frame.reset();
    m_byPointer = false;
    ++m_turn;
}

} // namespace corvane
