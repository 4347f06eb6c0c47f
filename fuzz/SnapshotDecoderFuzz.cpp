// Any bytes from the runner's state stream either decode or throw a DecodeError.
#include "link/DecodeError.h"
#include "link/SnapshotDecoder.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One decoder for the whole run, as one stream keeps one: its buffers are reused.
    static corvane::SnapshotDecoder decoder;
    try {
        const corvane::Snapshot snapshot = decoder.decode(QByteArrayView(data, qsizetype(size)));
        for (const corvane::Agent &agent : snapshot.agents)
            (void)snapshot.claudeModel(agent);
    } catch (const corvane::DecodeError &) {
    }
    return 0;
}
