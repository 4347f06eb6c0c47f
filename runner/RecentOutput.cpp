/*
 * Keeps the tail of a byte stream as a list of chunks. Appending adds at the back and drops whole
 * chunks at the front, so more than the limit may be held. Reading trims that excess and joins the
 * rest.
 */
#include "runner/RecentOutput.h"

namespace corvane::runner {

RecentOutput::RecentOutput(qsizetype limit) : m_limit(limit)
{
}

void RecentOutput::append(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return;
    if (chunk.size() >= blockSize) {
        m_chunks.append(chunk);
        m_lastIsBlock = false;
    } else if (m_lastIsBlock && m_chunks.last().size() + chunk.size() <= blockSize) {
        m_chunks.last().append(chunk);
    } else {
        QByteArray block;
        block.reserve(blockSize);
        block.append(chunk);
        m_chunks.append(block);
        m_lastIsBlock = true;
    }
    m_size += chunk.size();
    // Drop whole chunks that lie entirely before the last `limit` bytes.
    while (m_size - m_chunks.first().size() >= m_limit) {
        // With a limit of 100 and chunks of 60, 50 and 70, the 60 goes; the 50 stays, as 70 alone
        // is too few.
        m_size -= m_chunks.first().size();
        m_chunks.removeFirst();
    }
}

QByteArray RecentOutput::bytes() const
{
    const qsizetype total = std::min(m_size, m_limit);
    QByteArray out;
    out.reserve(total);
    qsizetype skip = m_size - total;
    for (const QByteArray &chunk : m_chunks) {
        if (skip >= chunk.size()) {
            skip -= chunk.size();
            continue;
        }
        out.append(chunk.constData() + skip, chunk.size() - skip);
        skip = 0;
    }
    return out;
}

} // namespace corvane::runner
