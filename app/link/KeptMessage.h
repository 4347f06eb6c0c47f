#pragma once

#include "link/Agent.h"
#include "link/Snapshot.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>

#include <memory>
#include <vector>

namespace corvane {

// A stream's last message that decoded, kept so that the next one is read only where it
// differs: its bytes, where each agent of its list stands, each agent's record and the snapshot.
struct KeptMessage {
    QByteArray bytes; // padded for the parser past `size`
    qsizetype size = 0;
    // The separators of the list: its opening bracket, then the comma or closing bracket after
    // each agent. Agent `i` is written between `separators[i]` and `separators[i + 1]`.
    std::vector<qsizetype> separators;
    std::vector<std::shared_ptr<const Agent>> agents;
    Snapshot snapshot;

    QByteArrayView text() const { return QByteArrayView(bytes.constData(), size); }
    // The bytes of agent `i`, with the white space around it.
    QByteArrayView agentBytes(std::size_t i) const
    {
        return text().sliced(separators[i] + 1, separators[i + 1] - separators[i] - 1);
    }
};

// Finds the agents of a new message among the last message's by their exact bytes: a record is
// only ever served for the very bytes it was decoded from, wherever they stand in the list.
class KeptAgentFinder {
public:
    explicit KeptAgentFinder(const KeptMessage &last) : m_last(last) {}

    // The record of the agent written as `bytes` at `index` of the new list, or null.
    std::shared_ptr<const Agent> find(qsizetype index, QByteArrayView bytes);

private:
    const KeptMessage &m_last;
    // The last message's agents by their bytes; made only once a message misses twice, as when
    // agents come, go or move, so one changed agent costs no hashing of the others.
    QHash<QByteArrayView, qsizetype> m_byBytes;
    // How far the new list has moved from the last one, as the last hit showed.
    qsizetype m_shift = 0;
    int m_misses = 0;
};

} // namespace corvane
