#include "link/Names.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

const QChar fsi(0x2068), rli(0x2067), pdi(0x2069);

// Marks written as letters, so a failure reads: [ for an isolate's start, ] for its end.
QString shown(QString text)
{
    return text.replace(fsi, u'[').replace(rli, u'[').replace(pdi, u']');
}

QString marked(const char *text)
{
    return QString::fromUtf8(text).replace(u'[', fsi).replace(u']', pdi);
}

} // namespace

TEST(Names, OneLineReadsEachLineBreakAsOneSpace)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Ana", "Ana"},
        {"Ana\nMaría", "Ana María"},
        {"Ana \r\n  María\n", "Ana María"},
        {"Ana\n\n\nMaría", "Ana María"},
        {"Ana\u2028María\u2029Luz", "Ana María Luz"},
        {"Ana\tMaría", "Ana\tMaría"},
    };
    for (const auto &[text, line] : cases)
        EXPECT_EQ(Names::oneLine(QString::fromUtf8(text)), QString::fromUtf8(line)) << text;
}

// A name is a run of its own, on one line, whose own marks stay inside it.
TEST(Names, InLineIsolatesTheNameAndKeepsItsMarksInside)
{
    const std::pair<const char *, const char *> cases[] = {
        {"פרויקט שלום", "[פרויקט שלום]"},
        {"مساعد\nمحادثات", "[مساعد محادثات]"},
        {"Ana]", "[Ana]"}, // a stray closing mark would end the run early
        {"Ana[ y", "[Ana[ y]]"}, // an isolate the name leaves open is closed inside the run
        {"[x] y", "[[x] y]"},
    };
    for (const auto &[name, line] : cases)
        EXPECT_EQ(shown(Names::inLine(marked(name))), shown(marked(line))) << name;
}

// A line cut in the middle keeps each side's isolates closed on that side.
TEST(Names, BalancedClosesAtTheCutWhatTheOtherSideDoesNot)
{
    struct Case {
        const char *text;
        qsizetype at;
        const char *balanced;
    };
    const Case cases[] = {
        {"ab [name… 3 mensajes", 8, "ab [name]… 3 mensajes"}, // the rest of the line stays outside
        {"ab [na…me] · 3", 6, "ab [na…me] · 3"}, // cut inside the name: already whole
        {"…] mensajes", 0, "… mensajes"}, // its start went with the cut
        {"[[a…] b", 3, "[[a]…] b"},
        {"a] [b", 5, "a [b]"},
    };
    for (const Case &each : cases)
        EXPECT_EQ(shown(Names::balanced(marked(each.text), each.at)), shown(marked(each.balanced))) << each.text;
}
