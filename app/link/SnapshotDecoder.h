#pragma once

#include "link/Snapshot.h"

#include <QByteArrayView>

#include <memory>

namespace simdjson::dom {
class parser;
}

namespace corvane {

// Decodes the runner's state documents ("ws/events" messages, "api/state" replies).
// Keep one per stream: it reuses its parse buffers from one document to the next.
class SnapshotDecoder {
public:
    SnapshotDecoder();
    ~SnapshotDecoder();
    SnapshotDecoder(const SnapshotDecoder &) = delete;
    SnapshotDecoder &operator=(const SnapshotDecoder &) = delete;

    // The whole snapshot, or a `DecodeError` naming the first field that breaks the rules.
    Snapshot decode(QByteArrayView json);

private:
    std::unique_ptr<simdjson::dom::parser> m_parser;
};

} // namespace corvane
