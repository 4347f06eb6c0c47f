#include "term/TermOutputQueue.h"

namespace corvane::platform {

bool TermOutputQueue::add(Kind kind, QByteArrayView bytes, const QByteArray &held)
{
    const bool output = kind == Kind::Output || kind == Kind::Replay;
    if (bytes.isEmpty() && output)
        return false;
    // Output joins the step before it while that one is untouched, so many small writes make
    // few steps, and a step being worked off never grows.
    if (!m_steps.empty()) {
        Step &last = m_steps.back();
        const bool joins = last.kind == kind && last.at == 0 && last.bytes.size() < m_slice * 64;
        if (joins && output) {
            last.bytes.append(bytes);
            m_bytes += bytes.size();
            return false;
        }
        if (joins && kind == Kind::Fit)
            return false;
    }
    m_steps.push_back(Step{kind, held.isNull() ? bytes.toByteArray() : held, 0, {}});
    m_bytes += bytes.size();
    return true;
}

void TermOutputQueue::addGrid(QSize grid)
{
    m_steps.push_back(Step{Kind::Grid, {}, 0, grid});
}

std::optional<TermOutputQueue::Work> TermOutputQueue::take()
{
    if (m_steps.empty())
        return std::nullopt;
    Step &step = m_steps.front();
    if (step.kind == Kind::Grid || step.kind == Kind::Fit) {
        const Work work{step.kind, {}, 0, 0, step.grid};
        m_steps.pop_front();
        return work;
    }
    // A slice ends after a line when one ends in its last sixteenth, else never inside a
    // character. A character has at most three continuation bytes, so stray ones (output that
    // is not UTF-8) are cut where they lie rather than one byte a slice.
    Work work{step.kind, step.bytes, step.at, std::min(step.bytes.size(), step.at + m_slice), {}};
    const QByteArray &bytes = work.bytes;
    if (work.to < bytes.size()) {
        const qsizetype newline = work.slice().lastIndexOf('\n');
        if (newline >= 0 && work.from + newline + 1 > work.to - m_slice / 16)
            work.to = work.from + newline + 1;
        else
            for (int back = 0; back < 3 && work.to > work.from + 1 && (uchar(bytes[work.to]) & 0xC0) == 0x80; ++back)
                --work.to;
    }
    if (work.to == bytes.size())
        m_steps.pop_front();
    else
        step.at = work.to;
    m_bytes -= work.to - work.from;
    return work;
}

void TermOutputQueue::clear()
{
    m_steps.clear();
    m_bytes = 0;
}

} // namespace corvane::platform
