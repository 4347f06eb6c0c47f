#include "term/TermPackedRow.h"

#include "term/TermScreen.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

namespace corvane::platform {

namespace {

// Cells are read as 128-bit words: SSE2 is there on every x86-64. The character comes first,
// then the colours; the link, the attributes and the width fill the last 32 bits.
static_assert(sizeof(TermCell) == sizeof(__m128i));
static_assert(offsetof(TermCell, ch) == 0 && offsetof(TermCell, fg) == 4 && offsetof(TermCell, bg) == 8);

__m128i load(const TermCell &cell)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(&cell));
}

// A cell as two words, the character in the low half of the first.
struct CellWords {
    uint64_t low;
    uint64_t high;
};

CellWords wordsOf(const TermCell &cell)
{
    CellWords words;
    std::memcpy(&words, &cell, sizeof words);
    return words;
}

// The bits of the second word that a width sets.
uint64_t widthBits(unsigned width)
{
    TermCell cell;
    cell.width = width;
    return wordsOf(cell).high & ~wordsOf(TermCell{.width = 0}).high;
}

const uint64_t kWidthBits = widthBits(3);
const uint64_t kWidthOne = widthBits(1);

// Whether a cell starts a run: its look, all but the character and the width, is not the
// look of the cell before.
bool startsRun(CellWords cell, CellWords before)
{
    return ((cell.low ^ before.low) >> 32 | ((cell.high ^ before.high) & ~kWidthBits)) != 0;
}

// Of four cells, as four bits each: those whose look differs from the cell before's, and
// those whose width is not 1. `before` is the cell before the first, loaded; it becomes the
// last of the four.
struct Changes {
    unsigned looks;
    unsigned widths;
};

Changes changesOfFour(const TermCell *cells, __m128i &before)
{
    const __m128i c0 = load(cells[0]);
    const __m128i c1 = load(cells[1]);
    const __m128i c2 = load(cells[2]);
    const __m128i c3 = load(cells[3]);
    const __m128i x0 = _mm_xor_si128(c0, before);
    const __m128i x1 = _mm_xor_si128(c1, c0);
    const __m128i x2 = _mm_xor_si128(c2, c1);
    const __m128i x3 = _mm_xor_si128(c3, c2);
    before = c3;
    // Turned so that each 32-bit lane is one cell; the character, in the first lane of a
    // cell, is left out, and the width, in the top bits of the last, is looked at apart.
    const auto lastLanes = [](__m128i a, __m128i b, __m128i c, __m128i d) {
        return _mm_unpackhi_epi64(_mm_unpackhi_epi32(a, b), _mm_unpackhi_epi32(c, d));
    };
    const __m128i back01 = _mm_unpackhi_epi32(x0, x1);
    const __m128i back23 = _mm_unpackhi_epi32(x2, x3);
    const __m128i widthMask = _mm_set1_epi32(int32_t(kWidthBits >> 32));
    const __m128i looks = _mm_or_si128(
        _mm_or_si128(_mm_unpackhi_epi64(_mm_unpacklo_epi32(x0, x1), _mm_unpacklo_epi32(x2, x3)),
                     _mm_unpacklo_epi64(back01, back23)),
        _mm_andnot_si128(widthMask, _mm_unpackhi_epi64(back01, back23)));
    const __m128i widths = _mm_and_si128(lastLanes(c0, c1, c2, c3), widthMask);
    const auto zeroLanes = [](__m128i equal) { return unsigned(_mm_movemask_ps(_mm_castsi128_ps(equal))); };
    return {~zeroLanes(_mm_cmpeq_epi32(looks, _mm_setzero_si128())) & 0xF,
            ~zeroLanes(_mm_cmpeq_epi32(widths, _mm_set1_epi32(int32_t(kWidthOne >> 32)))) & 0xF};
}

// The columns of a group of eight cells that the bits of `mask` name, written to `to` without
// a branch: eight are stored, as many kept as there are bits.
struct SetBits {
    std::array<std::array<uint8_t, 8>, 256> columns{};
    std::array<uint8_t, 256> count{};
};

constexpr SetBits kSetBits = [] {
    SetBits bits;
    for (unsigned mask = 0; mask < 256; ++mask)
        for (unsigned bit = 0; bit < 8; ++bit)
            if (mask & 1U << bit)
                bits.columns[mask][bits.count[mask]++] = uint8_t(bit);
    return bits;
}();

size_t putColumns(uint32_t *to, unsigned mask, size_t first)
{
    __m128i columns;
    std::memcpy(&columns, kSetBits.columns[mask].data(), 8);
    const __m128i wide = _mm_unpacklo_epi8(columns, _mm_setzero_si128());
    const __m128i base = _mm_set1_epi32(int32_t(first));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to),
                     _mm_add_epi32(_mm_unpacklo_epi16(wide, _mm_setzero_si128()), base));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to + 4),
                     _mm_add_epi32(_mm_unpackhi_epi16(wide, _mm_setzero_si128()), base));
    return kSetBits.count[mask];
}

bool isBlank(const TermCell &cell)
{
    return cell.ch == 0 && cell.width == 1 && cell.attrs == 0 && cell.link == 0 && cell.bg == TermColor::standard()
        && cell.fg == TermColor::standard();
}

// Numbers of seven bits a byte, low bits first: ASCII and small counts take one byte.
constexpr size_t kMaxNumberBytes = 5;

uint8_t *putNumber(uint8_t *out, uint32_t value)
{
    while (value >= 0x80) {
        *out++ = uint8_t(value | 0x80);
        value >>= 7;
    }
    *out++ = uint8_t(value);
    return out;
}

uint32_t takeNumber(const uint8_t *&in)
{
    uint32_t value = 0;
    for (int shift = 0;; shift += 7) {
        const uint8_t byte = *in++;
        value |= uint32_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            return value;
    }
}

// In the characters, a number no character is written as (zero in two bytes): the character
// before it comes again as many more times as the number after it says. Rules and bars of
// box-drawing characters take a few bytes this way.
constexpr uint8_t kRepeat[] = {0x80, 0x00};

// The characters of eight cells as bytes, right where they are ASCII; returns which are not.
unsigned asciiOfEight(const TermCell *cells, uint8_t *bytes)
{
    // The character is the first 32 bits of a cell: gathered four cells at a time.
    const __m128i low = _mm_unpacklo_epi64(_mm_unpacklo_epi32(load(cells[0]), load(cells[1])),
                                           _mm_unpacklo_epi32(load(cells[2]), load(cells[3])));
    const __m128i high = _mm_unpacklo_epi64(_mm_unpacklo_epi32(load(cells[4]), load(cells[5])),
                                            _mm_unpacklo_epi32(load(cells[6]), load(cells[7])));
    // Narrowed to 16 bits with saturation, a character beyond ASCII stays beyond it.
    const __m128i words = _mm_packs_epi32(low, high);
    const __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(words, _mm_set1_epi16(int16_t(0xFF80))), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i *>(bytes), _mm_packus_epi16(words, words));
    return ~unsigned(_mm_movemask_epi8(_mm_packs_epi16(ascii, ascii))) & 0xFF;
}

// A character beyond ASCII as a number, without a branch for those of Unicode: three bytes
// written, two or three kept.
uint8_t *putBeyondAscii(uint8_t *out, uint32_t ch)
{
    if (ch >= 1U << 21) [[unlikely]]
        return putNumber(out, ch);
    const bool three = ch >= 1U << 14;
    out[0] = uint8_t(ch | 0x80);
    out[1] = uint8_t(ch >> 7 | (three ? 0x80 : 0));
    out[2] = uint8_t(ch >> 14);
    return out + 2 + three;
}

// The first column from `col` on whose character is beyond ASCII, or `n`.
size_t nextBeyondAscii(const uint64_t *beyond, size_t col, size_t n)
{
    size_t word = col / 64;
    uint64_t bits = beyond[word] & (~uint64_t(0) << (col % 64));
    while (bits == 0) {
        if (++word * 64 >= n)
            return n;
        bits = beyond[word];
    }
    return word * 64 + size_t(std::countr_zero(bits));
}

// The characters of a row, given its ASCII as bytes and where the others are: stretches of
// ASCII copied sixteen bytes at a time, a character beyond ASCII that comes again counted
// rather than written. Writes up to 15 bytes past what it returns, and reads as many past the
// last byte.
uint8_t *putChars(uint8_t *out, const TermCell *cells, size_t n, const uint8_t *bytes, const uint64_t *beyond)
{
    for (size_t col = 0; col < n;) {
        const size_t next = nextBeyondAscii(beyond, col, n);
        // Most stretches are a word or two: one copy of sixteen bytes.
        std::memcpy(out, bytes + col, 16);
        for (size_t at = col + 16; at < next; at += 16)
            std::memcpy(out + (at - col), bytes + at, 16);
        out += next - col;
        if (next == n)
            break;
        const char32_t ch = cells[next].ch;
        out = putBeyondAscii(out, uint32_t(ch));
        // A rule or a bar: the same character over and over.
        size_t end = next + 1;
        while (end < n && cells[end].ch == ch)
            ++end;
        if (end > next + 1) {
            out = std::copy_n(kRepeat, 2, out);
            out = putNumber(out, uint32_t(end - next - 1));
        }
        col = end;
    }
    return out;
}

// A colour's payload after its kind: none for the default, the index, or three bytes of RGB
// (blue first). Four bytes are written whatever the kind, so that no branch picks them.
static_assert(std::endian::native == std::endian::little);
constexpr size_t kColorBytes = 3;

uint8_t *putColor(uint8_t *out, TermColor color)
{
    const auto value = std::bit_cast<uint32_t>(color);
    std::memcpy(out, &value, sizeof value);
    const unsigned kind = value >> 24; // 0, 1 or 2: as many bytes as 0, 1 or 3
    return out + kind + (kind >> 1);
}

TermColor takeColor(const uint8_t *&in, unsigned kind)
{
    switch (TermColor::Kind(kind)) {
    case TermColor::Kind::Indexed: return TermColor::indexed(*in++);
    case TermColor::Kind::Rgb: {
        const TermColor color = TermColor::rgb(in[2], in[1], in[0]);
        in += 3;
        return color;
    }
    default: return TermColor::standard();
    }
}

// A run's look starts with one byte: the kinds of its two colours and whether a link and
// attributes follow, so that the common plain run takes three bytes.
enum LookBits : uint8_t { kBgShift = 2, kHasLink = 1 << 4, kHasAttrs = 1 << 5 };
// With the colours' fourth bytes, written and not kept.
constexpr size_t kLookBytes = 1 + 2 * kColorBytes + 3 + 2 + 1;

uint8_t *putLook(uint8_t *out, const TermCell &cell)
{
    // The plain look, between the coloured words of most lines, is its first byte alone.
    const CellWords words = wordsOf(cell);
    if (((words.low >> 32) | (words.high & ~kWidthBits)) == 0) {
        *out = 0;
        return out + 1;
    }
    const unsigned attrs = cell.attrs;
    *out++ = uint8_t(unsigned(cell.fg.kind()) | unsigned(cell.bg.kind()) << kBgShift | (cell.link ? kHasLink : 0)
                     | (attrs ? kHasAttrs : 0));
    out = putColor(out, cell.fg);
    out = putColor(out, cell.bg);
    if (cell.link) [[unlikely]]
        out = putNumber(out, cell.link);
    // Attributes are a number of 14 bits: two bytes written, as many kept as it takes.
    out[0] = uint8_t(attrs | (attrs >= 0x80 ? 0x80 : 0));
    out[1] = uint8_t(attrs >> 7);
    return out + (attrs != 0) + (attrs >= 0x80);
}

TermCell takeLook(const uint8_t *&in)
{
    const uint8_t bits = *in++;
    TermCell cell;
    cell.fg = takeColor(in, bits & 3);
    cell.bg = takeColor(in, (bits >> kBgShift) & 3);
    if (bits & kHasLink)
        cell.link = uint16_t(takeNumber(in));
    if (bits & kHasAttrs)
        cell.attrs = uint16_t(takeNumber(in));
    return cell;
}

} // namespace

uint8_t *TermPackedArena::reserve(size_t bound)
{
    if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < bound) {
        // Small at first, since most terminals keep little; larger as the scroll-back fills.
        constexpr size_t kFirst = 4 << 10;
        constexpr size_t kLargest = 64 << 10;
        const size_t grown = m_blocks.empty() ? kFirst : std::min(kLargest, m_blocks.back().size * 2);
        Block &added = m_blocks.emplace_back();
        added.size = std::max(grown, bound);
        added.data = std::make_unique_for_overwrite<uint8_t[]>(added.size);
    }
    Block &last = m_blocks.back();
    return last.data.get() + last.used;
}

uint32_t TermPackedArena::commit(size_t size)
{
    Block &last = m_blocks.back();
    last.used += size;
    ++last.rows;
    return m_first + uint32_t(m_blocks.size() - 1);
}

void TermPackedArena::release(uint32_t block)
{
    --m_blocks[block - m_first].rows;
    // The newest block stays for the rows to come.
    while (m_blocks.size() > 1 && m_blocks.front().rows == 0) {
        m_blocks.pop_front();
        ++m_first;
    }
    if (m_blocks.size() == 1 && m_blocks.front().rows == 0)
        m_blocks.front().used = 0;
}

// Layout: cell count; runs of one look (length, look) covering the cells;
// the characters; cells whose width is not 1 as (distance from the last one + 1, width), ended
// by 0; the count of combining marks, then each as (column, count, characters).
TermPackedRow TermPackedRow::pack(const TermRow &row, Scratch &scratch, TermPackedArena &arena)
{
    TermPackedRow packed;
    packed.m_cols = uint32_t(row.cells.size());
    packed.m_wrapped = row.wrapped;
    const TermCell *cells = row.cells.data();
    size_t n = std::min(row.cells.size(), size_t(std::max(row.used, 0)));
    while (n > 0 && isBlank(cells[n - 1]))
        --n;
    if (n == 0 && row.marks.empty())
        return packed;

    // First, eight cells at a time, where the runs start, which cells are not of width 1 and
    // which characters are beyond ASCII, the others taken as bytes. The columns are written
    // eight at a time, so each list has room for eight more.
    scratch.columns.resize(std::max(scratch.columns.size(), 2 * n + 24));
    scratch.bytes.resize(std::max(scratch.bytes.size(), n + 16));
    scratch.beyondAscii.assign(n / 64 + 1, 0);
    uint32_t *const starts = scratch.columns.data();
    uint32_t *const odd = starts + n + 9;
    uint8_t *const bytes = scratch.bytes.data();
    uint64_t *const beyond = scratch.beyondAscii.data();
    // The first run starts at the first cell, whatever the cell before it.
    size_t runs = 1;
    size_t odds = 0;
    starts[0] = 0;
    if (n > 0) {
        __m128i before = load(cells[0]);
        size_t col = 0;
        for (; col + 8 <= n; col += 8) {
            const Changes low = changesOfFour(cells + col, before);
            const Changes high = changesOfFour(cells + col + 4, before);
            runs += putColumns(starts + runs, low.looks | high.looks << 4, col);
            odds += putColumns(odd + odds, low.widths | high.widths << 4, col);
            beyond[col / 64] |= uint64_t(asciiOfEight(cells + col, bytes + col)) << (col % 64);
        }
        for (; col < n; ++col) {
            const CellWords cell = wordsOf(cells[col]);
            starts[runs] = uint32_t(col);
            runs += col > 0 && startsRun(cell, wordsOf(cells[col - 1]));
            odd[odds] = uint32_t(col);
            odds += (cell.high & kWidthBits) != kWidthOne;
            const char32_t ch = cells[col].ch;
            bytes[col] = uint8_t(ch);
            beyond[col / 64] |= uint64_t(ch >= 0x80) << (col % 64);
        }
    } else {
        runs = 0;
    }
    starts[runs] = uint32_t(n);

    // Then all of it straight into the arena, within a bound that covers the worst case and
    // what is written past the end.
    constexpr size_t kOverrun = 16;
    size_t bound = kMaxNumberBytes + runs * (kMaxNumberBytes + kLookBytes) + (n + 1) * kMaxNumberBytes + 2
        + odds * (kMaxNumberBytes + 1) + 1 + kMaxNumberBytes + kOverrun;
    for (const auto &[col, chars] : row.marks)
        bound += (2 + chars.size()) * kMaxNumberBytes;
    uint8_t *const begin = arena.reserve(bound);
    uint8_t *out = putNumber(begin, uint32_t(n));
    for (size_t run = 0; run < runs; ++run) {
        out = putNumber(out, starts[run + 1] - starts[run]);
        out = putLook(out, cells[starts[run]]);
    }
    out = putChars(out, cells, n, bytes, beyond);
    uint32_t lastOdd = 0;
    for (size_t k = 0; k < odds; ++k) {
        out = putNumber(out, odd[k] - lastOdd + 1);
        *out++ = uint8_t(cells[odd[k]].width);
        lastOdd = odd[k];
    }
    *out++ = 0;
    out = putNumber(out, uint32_t(row.marks.size()));
    for (const auto &[col, marks] : row.marks) {
        out = putNumber(out, uint32_t(col));
        out = putNumber(out, uint32_t(marks.size()));
        for (char32_t ch : marks)
            out = putNumber(out, uint32_t(ch));
    }
    packed.m_data = begin;
    packed.m_block = arena.commit(size_t(out - begin));
    return packed;
}

void TermPackedRow::unpack(TermRow &row) const
{
    row.cells.assign(m_cols, TermCell{});
    row.marks.clear();
    row.wrapped = m_wrapped;
    row.used = 0;
    if (!m_data)
        return;
    const uint8_t *in = m_data;
    const uint32_t n = takeNumber(in);
    TermCell *cells = row.cells.data();
    for (uint32_t col = 0; col < n;) {
        const uint32_t length = takeNumber(in);
        const TermCell look = takeLook(in);
        std::fill_n(cells + col, length, look);
        col += length;
    }
    for (uint32_t col = 0; col < n; ++col) {
        if (*in < 0x80) [[likely]] {
            cells[col].ch = *in++;
            continue;
        }
        const char32_t ch = takeNumber(in);
        if (ch != 0) {
            cells[col].ch = ch;
            continue;
        }
        const uint32_t repeats = std::min(takeNumber(in), n - col);
        for (uint32_t k = 0; k < repeats; ++k)
            cells[col + k].ch = cells[col - 1].ch;
        col += repeats - 1;
    }
    for (uint32_t col = 0, step; (step = takeNumber(in)) != 0;) {
        col += step - 1;
        cells[col].width = *in++;
    }
    const uint32_t marks = takeNumber(in);
    row.marks.reserve(marks);
    for (uint32_t i = 0; i < marks; ++i) {
        const int col = int(takeNumber(in));
        std::u32string chars(takeNumber(in), U'\0');
        for (char32_t &ch : chars)
            ch = char32_t(takeNumber(in));
        row.marks.emplace_back(col, std::move(chars));
    }
    row.used = int(n);
}

void TermPackedRow::release(TermPackedArena &arena)
{
    if (m_data)
        arena.release(m_block);
    m_data = nullptr;
}

} // namespace corvane::platform
