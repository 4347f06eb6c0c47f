#pragma once

// How the terminal engine's fuzz inputs read: a series of records, each a head byte, then a
// chunk of up to 255 bytes (its length is the next byte). A head byte with the top bit set
// first resizes the screen to the size given by its next two bytes; one equal to 0x7F resets
// the terminal; one with the bit 0x40 feeds its chunk as a replay, where the output sizes the
// grid itself. Shared with the benchmark that feeds the slowest inputs found.
#include "term/TermEngine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace corvane::fuzz {

// Sizes of real terminals, from one column to a wide window on a large screen.
constexpr int kMaxRows = 120;
constexpr int kMaxCols = 400;

// Feeds the record starting at `at`; returns where the next one starts.
inline size_t feedRecord(platform::TermEngine &engine, const uint8_t *data, size_t size, size_t at)
{
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    const uint8_t head = next();
    if (head & 0x80) {
        const int rows = 1 + next() % kMaxRows;
        const int cols = 1 + (next() * 2) % kMaxCols;
        engine.resize(rows, cols);
    } else if (head == 0x7F) {
        engine.reset();
    }
    const size_t length = std::min<size_t>(next(), size - std::min(at, size));
    engine.setReplaying(head & 0x40);
    engine.feed(reinterpret_cast<const char *>(data + at), qsizetype(length));
    engine.setReplaying(false);
    return at + length;
}

inline void feedRecords(platform::TermEngine &engine, const uint8_t *data, size_t size)
{
    for (size_t at = 0; at < size;)
        at = feedRecord(engine, data, size, at);
}

} // namespace corvane::fuzz
