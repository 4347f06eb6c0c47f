// Text frames of a terminal stream: a size frame parses to a size or to nothing, and a
// size it accepts reads back the same through the frame we send.
#include "card/TerminalConnection.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using corvane::TerminalConnection;
    const QByteArrayView bytes(data, qsizetype(size));
    (void)TerminalConnection::isTerminalReply(bytes);
    const auto parsed = TerminalConnection::parseSizeFrame(QString::fromUtf8(bytes));
    if (parsed && TerminalConnection::parseSizeFrame(TerminalConnection::sizeFrame(*parsed)) != parsed)
        std::abort();
    return 0;
}
