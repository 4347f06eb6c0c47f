/*
 * Checks the UTF-8 helpers on byte strings chosen at the edges of what they accept: decoding and
 * encoding, the length of an ASCII prefix, runs cut inside a character, and character widths. The
 * helpers are called without any shared state, so each case stands alone. A length or width of 0
 * is how they decline an input.
 */
#include "term/TermUtf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace corvane::platform;

TEST(TermUtf8, DecodesOnlyShortestWellFormedSequences)
{
    struct Case {
        std::string_view bytes;
        char32_t ch;
        size_t length;
    };
    const Case cases[] = {
        {"\xC2\xA0", 0xA0, 2},
        {"\xE2\x82\xAC!", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"A", 0, 0}, // ASCII is no sequence
        {"\x80", 0, 0}, // a continuation byte alone
        {"\xC1\x81", 0, 0}, // overlong
        {"\xE0\x80\x80", 0, 0}, // overlong
        {"\xF4\x90\x80\x80", 0, 0}, // past U+10FFFF
        {"\xF5\x80\x80\x80", 0, 0},
        {"\xE2\x82", 0, 0}, // cut short
        {"\xE2\x28\xA1", 0, 0}, // a byte that does not continue it
        {"", 0, 0},
    };
    for (const Case &c : cases) {
        const auto [ch, length] = TermUtf8::decode(c.bytes);
        EXPECT_EQ(length, c.length) << testing::PrintToString(std::string(c.bytes));
        // A refused sequence is recognised by length 0 alone, so the character is compared only
        // when something was decoded.
        if (c.length) {
            EXPECT_EQ(ch, c.ch) << testing::PrintToString(std::string(c.bytes));
        }
    }
    for (const char32_t c :
         {U'A', char32_t(0xE9), char32_t(0x7FF), char32_t(0x20AC), char32_t(0x1F600), char32_t(0x10FFFF)}) {
        std::string bytes;
        TermUtf8::append(bytes, c);
        // decode() refuses ASCII with length 0, so a round trip cannot work here and the appended
        // byte is compared directly.
        if (c < 0x80) {
            EXPECT_EQ(bytes, std::string(1, char(c)));
            continue;
        }
        EXPECT_EQ(TermUtf8::decode(bytes), std::pair(c, bytes.size())) << unsigned(c);
    }
}

TEST(TermUtf8, AsciiPrefixStopsAtTheFirstByteBeyondAsciiWhereverItFalls)
{
    // Both the eight-at-a-time part and the byte-at-a-time tail.
    for (size_t n = 0; n < 20; ++n) {
        const std::string ascii(n, 'a');
        EXPECT_EQ(TermUtf8::asciiPrefix(ascii), n);
        // The 20 letters after the two-byte character keep the stopping byte well away from the
        // end of the string, while n moves it through every position of an eight-byte block.
        EXPECT_EQ(TermUtf8::asciiPrefix(ascii + "\xC3\xA9" + std::string(20, 'b')), n);
    }
}

TEST(TermUtf8, RunsEndingInsideACharacterAndInvalidText)
{
    struct Case {
        std::string_view run;
        bool valid;
        // Not the same as invalid: "a\xFFb" is invalid but false here, while a stray continuation
        // byte at the end, as in "a\x80", counts as true.
        bool endsInside;
    };
    const Case cases[] = {
        {"abc", true, false},
        {"ab\xC3\xA9", true, false},
        {"\xF0\x9F\x98\x80", true, false},
        {"ab\xC3", false, true},
        {"\xF0\x9F\x98", false, true},
        {"a\x80", false, true},
        {"a\xFF"
         "b",
         false, false},
        {"\xC3\xA9\xA9", false, true},
    };
    for (const Case &c : cases) {
        const std::string shown = testing::PrintToString(std::string(c.run));
        EXPECT_EQ(TermUtf8::isValid(c.run), c.valid) << shown;
        EXPECT_EQ(TermUtf8::endsInsideCharacter(c.run), c.endsInside) << shown;
    }
}

TEST(TermUtf8, WidthsAreKnownOnlyWhereLibvtermGivesThemWithoutLookingBack)
{
    struct Case {
        char32_t ch;
        // 0 means the width is not known here, which covers emoji as well as combining marks.
        int width;
    };
    const Case cases[] = {
        {0xE9, 1},   {0x2FF, 1},   {0x300, 0}, // a combining mark joins the character before
        {0x482, 1},  {0x483, 0},   {0x48A, 1}, // a block only partly in a range
        {0x4E2D, 2}, {0xAC00, 2},  {0xD7A3, 2},
        {0xD7A4, 0}, {0x1F600, 0}, // emoji: their width changed between Unicode versions
        {0x200B, 0}, // zero width
    };
    for (const Case &c : cases)
        EXPECT_EQ(TermUtf8::knownWidth(c.ch), c.width) << std::hex << unsigned(c.ch);

    // U+4E2D takes three bytes and two columns, so a mix-up of length and width would show. The
    // mark U+0301 has no known width, hence its known length of 0.
    std::string wide;
    TermUtf8::append(wide, 0x4E2D);
    const TermUtf8::Char read = TermUtf8::read(wide.data(), wide.data() + wide.size());
    EXPECT_EQ(read.ch, char32_t(0x4E2D));
    EXPECT_EQ(read.length, 3);
    EXPECT_EQ(read.width, 2);
    EXPECT_EQ(TermUtf8::knownLength(wide), 3u);
    EXPECT_EQ(TermUtf8::knownLength("\xCC\x81"), 0u);
}
