#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace corvane::platform {

struct TermRow;

// Where packed rows lie: end to end in blocks, so that a line costs no allocation of its own.
// Lines leave the scroll-back oldest first, so a block goes once the last of its rows has gone.
class TermPackedArena {
public:
    // Room for up to `bound` bytes at the end of the newest block, written in place; commit()
    // then keeps the first `size` of them and tells which block they lie in, for release().
    uint8_t *reserve(size_t bound);
    uint32_t commit(size_t size);
    void release(uint32_t block);

private:
    struct Block {
        std::unique_ptr<uint8_t[]> data;
        size_t size = 0;
        size_t used = 0;
        int rows = 0;
    };
    std::deque<Block> m_blocks;
    uint32_t m_first = 0; // the number of the front block
};

// A row kept in the scroll-back, a fraction of its cells' size: the cells up to the last one
// that is not blank, as runs of one look, the characters as variable-length numbers (one byte
// for ASCII, a count for a character repeated), the few cells of another width and the
// combining marks beside them. Unpacking gives back the row it was packed from; cells past
// the row's `used` count as blank.
class TermPackedRow {
public:
    TermPackedRow() = default;
    TermPackedRow(const TermPackedRow &) = delete;
    TermPackedRow &operator=(const TermPackedRow &) = delete;
    TermPackedRow(TermPackedRow &&other) noexcept { *this = std::move(other); }
    TermPackedRow &operator=(TermPackedRow &&other) noexcept
    {
        m_data = std::exchange(other.m_data, nullptr);
        m_block = other.m_block;
        m_cols = other.m_cols;
        m_wrapped = other.m_wrapped;
        return *this;
    }
    // Room packing works in, kept by the caller between calls so that packing allocates nothing.
    struct Scratch {
        std::vector<uint32_t> columns;
        std::vector<uint8_t> bytes;
        std::vector<uint64_t> beyondAscii;
    };
    static TermPackedRow pack(const TermRow &row, Scratch &scratch, TermPackedArena &arena);
    void unpack(TermRow &row) const;
    // Gives the bytes back to the arena; the row is blank after.
    void release(TermPackedArena &arena);

    bool wrapped() const { return m_wrapped; }
    void setWrapped() { m_wrapped = true; }

private:
    const uint8_t *m_data = nullptr; // null for a blank row
    uint32_t m_block = 0;
    uint32_t m_cols : 31 = 0;
    uint32_t m_wrapped : 1 = 0;
};

} // namespace corvane::platform
