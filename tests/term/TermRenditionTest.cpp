#include "term/TermRendition.h"

#include <gtest/gtest.h>

using namespace corvane::platform;

namespace {

// The control sequences of some output, as the scanner reads them.
struct Sequences final : TermScanner::Sink {
    std::vector<std::string> bytes;
    std::vector<TermCsi> read;

    void pass(std::string_view) override {}
    bool text(std::string_view) override { return true; }
    bool lineBreak(char) override { return true; }
    TermScanner::Action control(const TermCsi &csi) override
    {
        read.push_back(csi);
        bytes.emplace_back(csi.bytes);
        return TermScanner::Action::Handled;
    }
    void escape(std::string_view) override {}
};

TermCsi scanned(std::string_view sequence, std::string &keep)
{
    Sequences sink;
    TermScanner().feed(sequence, sink);
    EXPECT_EQ(sink.read.size(), 1u) << sequence;
    keep = sink.bytes.at(0);
    TermCsi csi = sink.read.at(0);
    csi.bytes = keep;
    return csi;
}

} // namespace

// libvterm is told our pen before every escape it reads: what it is told is our pen again, in
// sequences of no more parameters than libvterm holds (the scanner drops any longer one).
TEST(TermRendition, ThePenToldToLibvtermReadsBackAsThePen)
{
    using namespace TermAttr;
    struct Case {
        uint16_t attrs;
        TermColor fg;
        TermColor bg;
    };
    const Case cases[] = {
        {0, TermColor::standard(), TermColor::standard()},
        {Bold | Italic | Underline | Blink | Reverse | Strike, TermColor::indexed(3), TermColor::indexed(200)},
        {DoubleUnderline, TermColor::rgb(1, 2, 3), TermColor::rgb(255, 0, 128)},
        {Bold, TermColor::rgb(0, 0, 0), TermColor::standard()},
        {Bold | Italic | Underline | Blink | Reverse | Strike, TermColor::rgb(1, 2, 3), TermColor::rgb(4, 5, 6)},
    };
    for (const Case &c : cases) {
        TermCell pen;
        pen.attrs = c.attrs;
        pen.fg = c.fg;
        pen.bg = c.bg;
        std::string sgr;
        TermRendition::describe(pen, sgr);
        TermCell told;
        told.attrs = Faint | Concealed;
        told.fg = TermColor::indexed(9);
        told.bg = TermColor::indexed(9);
        Sequences sink;
        TermScanner().feed(sgr, sink);
        ASSERT_FALSE(sink.read.empty()) << sgr;
        for (size_t i = 0; i < sink.read.size(); ++i) {
            TermCsi csi = sink.read[i];
            csi.bytes = sink.bytes[i];
            ASSERT_TRUE(TermRendition::apply(csi, told)) << sgr;
        }
        EXPECT_EQ(told.attrs, c.attrs) << sgr;
        EXPECT_EQ(told.fg, c.fg) << sgr;
        EXPECT_EQ(told.bg, c.bg) << sgr;
    }
}

// A colour without a form at the end of a rendition is given an empty one, which libvterm reads
// as changing nothing; where the rendition already holds as many parameters as libvterm, the
// colour is left out instead, and what libvterm is given stays within its limit.
TEST(TermRendition, AColourWithoutAFormStaysWithinLibvtermsParameters)
{
    const std::string fifteen = "1;2;3;4;5;7;9;1;2;3;4;5;7;9;1;";
    struct Case {
        std::string sequence;
        const char *told;
    };
    const Case cases[] = {
        {"\x1b[1;38m", "\x1b[1;38;m"},
        {"\x1b[" + fifteen + "48m", "\x1b[1;2;3;4;5;7;9;1;2;3;4;5;7;9;1m"},
        // Without the colour space, which libvterm would read as red, there is room again.
        {"\x1b[" + fifteen.substr(0, 18) + "38:2:0:1:2:3;38m", "\x1b[1;2;3;4;5;7;9;1;2;38:2:1:2:3;38;m"},
    };
    for (const Case &c : cases) {
        std::string keep;
        const TermRendition::ForLibvterm rendition = TermRendition::forLibvterm(scanned(c.sequence, keep), 0);
        EXPECT_EQ(rendition.bytes, c.told) << c.sequence;
        Sequences sink;
        TermScanner().feed(rendition.bytes, sink);
        EXPECT_EQ(sink.read.size(), 1u) << rendition.bytes;
    }
}
