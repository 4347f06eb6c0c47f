#pragma once

#include <QByteArray>
#include <QList>

namespace corvane::runner {

// The last bytes a terminal printed, kept for watchers that attach later. Large
// chunks are kept as they arrived, shared with whoever else holds them, so that
// fast output is never copied or moved here (a chunk over the limit is kept whole:
// copying its tail took as long as sending it to a watcher); small ones are
// gathered into blocks of their own so that a trickle of short writes costs no
// more than its bytes.
class RecentOutput {
public:
    explicit RecentOutput(qsizetype limit);

    void append(const QByteArray &chunk);
    // The last `limit` bytes (fewer when less was printed), in one piece.
    QByteArray bytes() const;

private:
    static constexpr qsizetype blockSize = 64 * 1024;

    qsizetype m_limit;
    qsizetype m_size = 0;
    QList<QByteArray> m_chunks;
    bool m_lastIsBlock = false; // the last chunk is a block of our own, open for more
};

} // namespace corvane::runner
