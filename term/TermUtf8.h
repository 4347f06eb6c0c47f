#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

// Reading UTF-8 text as the emulator's fast path needs it: characters, their lengths and the
// widths libvterm gives them. What is read for every character is inline here, as the loops
// that write text straight into the screen spend their time in it.
namespace corvane::platform::TermUtf8 {

// A character of UTF-8 text: its length, 0 when the bytes are not UTF-8, and the columns
// libvterm gives it on its own, 0 where that is not known here.
struct Char {
    char32_t ch = 0;
    uint8_t length = 0;
    uint8_t width = 0;
};

namespace detail {

// Characters libvterm gives a width without looking back: 1 or 2 columns, never joined to the
// character before. Everything else (combining and zero-width marks, emoji whose width changed
// between Unicode versions, what lies outside the common scripts) is left to libvterm.
struct WidthRange {
    char32_t first;
    char32_t last;
    uint8_t width;
};
inline constexpr WidthRange kKnownWidths[] = {
    {0x00A0, 0x02FF, 1}, {0x0370, 0x0482, 1}, {0x048A, 0x0590, 1}, {0x2010, 0x2029, 1}, {0x202F, 0x205F, 1},
    {0x2070, 0x20CF, 1}, {0x20F0, 0x2319, 1}, {0x231C, 0x2328, 1}, {0x232B, 0x23E8, 1}, {0x23F4, 0x25FC, 1},
    {0x25FF, 0x2613, 1}, {0x2700, 0x2704, 1}, {0x2706, 0x2709, 1}, {0x270C, 0x2727, 1}, {0x2729, 0x274B, 1},
    {0x2758, 0x2794, 1}, {0x2798, 0x27AF, 1}, {0x27B1, 0x27BE, 1}, {0x27C0, 0x2B1A, 1}, {0x2E80, 0x3029, 2},
    {0x3030, 0x303E, 2}, {0x3040, 0x3098, 2}, {0x309B, 0xA4CF, 2}, {0xAC00, 0xD7A3, 2}, {0xF900, 0xFAFF, 2},
    {0xFF00, 0xFF60, 2}, {0xFFE0, 0xFFE6, 2},
};

// The width shared by each block of sixteen characters of the basic plane, where one range
// holds the whole block: one look-up for most characters.
inline constexpr auto kBlockWidths = [] {
    std::array<uint8_t, 0x1000> blocks{};
    for (const WidthRange &range : kKnownWidths)
        for (char32_t block = (range.first + 15) / 16; block < (range.last + 1) / 16; ++block)
            blocks[block] = range.width;
    return blocks;
}();

} // namespace detail

// The columns libvterm gives `c` on its own, or 0 where that is not known here.
inline int knownWidth(char32_t c)
{
    if (c < 0x10000 && detail::kBlockWidths[c >> 4])
        return detail::kBlockWidths[c >> 4];
    for (const detail::WidthRange &range : detail::kKnownWidths) {
        if (c < range.first)
            return 0;
        if (c <= range.last)
            return range.width;
    }
    return 0;
}

// The character a UTF-8 sequence of two to four bytes at the start of `bytes` encodes, with its
// length; a length of 0 when the bytes are not such a sequence.
inline std::pair<char32_t, size_t> decode(std::string_view bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
    const size_t size = bytes.size();
    const auto follow = [&](size_t n) {
        if (size < n)
            return false;
        for (size_t i = 1; i < n; ++i)
            if ((b[i] & 0xC0) != 0x80)
                return false;
        return true;
    };
    const unsigned lead = size ? b[0] : 0;
    if (lead < 0xC2)
        return {0, 0};
    if (lead < 0xE0)
        return follow(2) ? std::pair{char32_t((lead & 0x1F) << 6 | (b[1] & 0x3F)), size_t(2)}
                         : std::pair{U'\0', size_t(0)};
    if (lead < 0xF0) {
        if (!follow(3))
            return {0, 0};
        const char32_t c = (lead & 0x0F) << 12 | (b[1] & 0x3F) << 6 | (b[2] & 0x3F);
        return c >= 0x800 ? std::pair{c, size_t(3)} : std::pair{U'\0', size_t(0)};
    }
    if (lead > 0xF4 || !follow(4))
        return {0, 0};
    const char32_t c = (lead & 0x07) << 18 | (b[1] & 0x3F) << 12 | (b[2] & 0x3F) << 6 | (b[3] & 0x3F);
    return c >= 0x10000 && c <= 0x10FFFF ? std::pair{c, size_t(4)} : std::pair{U'\0', size_t(0)};
}

// The character of two to four bytes at `at`, read no further than `end`.
inline Char read(const char *at, const char *end)
{
    const auto [c, length] = decode(std::string_view(at, size_t(end - at)));
    return {c, uint8_t(length), uint8_t(length ? knownWidth(c) : 0)};
}

// How many bytes at the start of `bytes` are ASCII, eight at a time where it can.
inline size_t asciiPrefix(std::string_view bytes)
{
    size_t n = 0;
    for (uint64_t word; n + 8 <= bytes.size(); n += 8) {
        std::memcpy(&word, bytes.data() + n, 8);
        if (const uint64_t high = word & 0x8080808080808080u) {
            // The first byte is the lowest one where the word is little-endian.
            if constexpr (std::endian::native == std::endian::little)
                return n + size_t(std::countr_zero(high)) / 8;
            break;
        }
    }
    while (n < bytes.size() && static_cast<unsigned char>(bytes[n]) < 0x80)
        ++n;
    return n;
}

// Whether a combining diacritical mark (U+0300 to U+036F), two bytes, starts at `at`.
inline bool isDiacritic(const char *at, const char *end)
{
    if (end - at < 2)
        return false;
    const auto lead = static_cast<unsigned char>(at[0]);
    const auto next = static_cast<unsigned char>(at[1]);
    return (lead == 0xCC && next >= 0x80 && next <= 0xBF) || (lead == 0xCD && next >= 0x80 && next <= 0xAF);
}

// Whether all of `bytes` is ASCII or whole UTF-8 characters.
bool isValid(std::string_view bytes);

// Whether `run` (not empty) ends in bytes that are not a whole UTF-8 character.
bool endsInsideCharacter(std::string_view run);

// The length of the UTF-8 character at the start of `bytes` when its width is known here, else 0.
size_t knownLength(std::string_view bytes);

// Appends the UTF-8 form of `c`.
void append(std::string &out, char32_t c);

} // namespace corvane::platform::TermUtf8
