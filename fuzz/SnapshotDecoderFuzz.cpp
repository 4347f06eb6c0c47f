// Any bytes from the runner's state stream either decode or throw a DecodeError, and a stream's
// decoder, which keeps what it read of the last message, reads each message exactly as a
// decoder reading it alone does.
#include "link/DecodeError.h"
#include "link/SnapshotDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <variant>

namespace {

using Reading = std::variant<corvane::Snapshot, std::string>;

template <typename Read>
Reading readWith(Read read)
{
    try {
        return read();
    } catch (const corvane::DecodeError &error) {
        return std::string(error.what());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // One decoder for the whole run, as one stream keeps one: each input is the stream's next
    // message after the last one that decoded.
    static corvane::SnapshotDecoder stream;
    static corvane::SnapshotDecoder alone;
    const QByteArrayView message(data, qsizetype(size));
    const Reading inStream = readWith([&] { return stream.decode(message); });
    if (inStream != readWith([&] { return alone.decodeWhole(message); }))
        std::abort();
    if (const auto *snapshot = std::get_if<corvane::Snapshot>(&inStream))
        for (const corvane::Agent &agent : snapshot->agents)
            (void)snapshot->claudeModel(agent);
    return 0;
}
