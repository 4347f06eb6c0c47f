// Random program output fed to the terminal engine in chunks, with resizes between them.
// The input is a series of records: a head byte, then a chunk of up to 255 bytes (its length
// is the next byte). A head byte with the top bit set first resizes the screen to the size
// given by its next two bytes; one equal to 0x7F resets the terminal.
#include "platform/TermEngine.h"

#include <cstddef>
#include <cstdint>

using corvane::platform::TermEngine;

namespace {

// Sizes of real terminals, from one column to a wide window on a large screen.
constexpr int kMaxRows = 120;
constexpr int kMaxCols = 400;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TermEngine engine(24, 80);
    engine.output = [](const QByteArray &) {};
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        const uint8_t head = next();
        if (head & 0x80) {
            const int rows = 1 + next() % kMaxRows;
            const int cols = 1 + (next() * 2) % kMaxCols;
            engine.resize(rows, cols);
        } else if (head == 0x7F) {
            engine.reset();
        }
        const size_t length = std::min<size_t>(next(), size - std::min(at, size));
        engine.feed(reinterpret_cast<const char *>(data + at), qsizetype(length));
        at += length;
    }
    // Reading the screen back touches every line the model holds.
    const auto &screen = engine.screen();
    for (int line = 0; line < screen.buffer().lineCount(); ++line)
        (void)screen.lineText(line);
    return 0;
}
