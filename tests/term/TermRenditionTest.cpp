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

// libvterm is told our pen before every escape it reads: what it is told is our pen again.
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
    };
    for (const Case &c : cases) {
        TermCell pen;
        pen.attrs = c.attrs;
        pen.fg = c.fg;
        pen.bg = c.bg;
        std::string sgr;
        TermRendition::describe(pen, sgr);
        std::string keep;
        TermCell told;
        told.attrs = Faint | Concealed;
        told.fg = TermColor::indexed(9);
        told.bg = TermColor::indexed(9);
        ASSERT_TRUE(TermRendition::apply(scanned(sgr, keep), told)) << sgr;
        EXPECT_EQ(told.attrs, c.attrs) << sgr;
        EXPECT_EQ(told.fg, c.fg) << sgr;
        EXPECT_EQ(told.bg, c.bg) << sgr;
    }
}
