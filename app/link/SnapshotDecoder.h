#pragma once

#include "link/Snapshot.h"

#include <QByteArrayView>

#include <memory>
#include <optional>

namespace simdjson::dom {
class parser;
}

namespace corvane {

// Decodes the runner's state documents ("ws/events" messages, "api/state" replies).
// Keep one per stream: it reuses its parse buffers from one document to the next, and the
// agents of the last document, so that an agent whose bytes did not change is not decoded
// again: a stream's message costs what changed, while it still carries the whole state.
class SnapshotDecoder {
public:
    SnapshotDecoder();
    ~SnapshotDecoder();
    SnapshotDecoder(const SnapshotDecoder &) = delete;
    SnapshotDecoder &operator=(const SnapshotDecoder &) = delete;

    // The whole snapshot, or a `DecodeError` naming the first field that breaks the rules.
    // Always what `decodeWhole` gives for the same bytes.
    Snapshot decode(QByteArrayView json);
    // The same, reading every agent afresh and keeping nothing.
    Snapshot decodeWhole(QByteArrayView json);

private:
    struct Kept;
    // Reads a message that differs from the last one within one agent; none for any other.
    std::optional<Snapshot> decodeOneAgent(QByteArrayView json);
    // Reads again the agents whose bytes are not among the last message's; none for a
    // document that is not an object with one list of agent objects.
    std::optional<Snapshot> decodeAgents(QByteArrayView json);
    // Copies the message as the one being read.
    void keep(QByteArrayView json);

    std::unique_ptr<simdjson::dom::parser> m_parser;
    std::unique_ptr<Kept> m_kept;
};

} // namespace corvane
