#include "link/Names.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Marks written as letters, so a failure reads: > for a left-to-right mark, < for a right-to-left
// override, [ and ] for an isolate's ends.
QString shown(QString text)
{
    return text.replace(QChar(0x200E), u'>')
        .replace(QChar(0x202E), u'<')
        .replace(QChar(0x2068), u'[')
        .replace(QChar(0x2069), u']');
}

QString marked(const char *text)
{
    return QString::fromUtf8(text)
        .replace(u'>', QChar(0x200E))
        .replace(u'<', QChar(0x202E))
        .replace(u'[', QChar(0x2068))
        .replace(u']', QChar(0x2069));
}

} // namespace

// A name is one line: each line break with the blanks around it reads as one space, and every
// other control character (a tab, an escape, a bell) as a space of its own.
TEST(Names, OneLineReadsEachLineBreakAsOneSpaceAndEveryControlAsASpace)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Ana", "Ana"},
        {"Ana\nMaría", "Ana María"},
        {"Ana \r\n  María\n", "Ana María"},
        {"Ana\n\n\nMaría", "Ana María"},
        {"Ana\u2028María\u2029Luz", "Ana María Luz"},
        {"Ana\u0085María", "Ana María"},
        {"Ana\tMaría", "Ana María"},
        {"R&D\t\tnocturno", "R&D  nocturno"},
        {"Ana\x1b[1mMaría\x07", "Ana [1mMaría "},
        {"Ana\x7f\u009bMaría", "Ana  María"},
        {"Ana & María_", "Ana & María_"},
    };
    for (const auto &[text, line] : cases)
        EXPECT_EQ(Names::oneLine(QString::fromUtf8(text)), QString::fromUtf8(line)) << text;
}

// A name is a run of its own, on one line, and no direction control of its own reaches past it.
TEST(Names, InLineKeepsTheNameARunOfItsOwn)
{
    const std::pair<const char *, const char *> cases[] = {
        {"פרויקט שלום", ">פרויקט שלום>"},
        {"مساعد\nمحادثات", ">مساعد محادثات>"},
        {"Ana<", ">Ana>"}, // an override left open would turn the rest of the line around
        {"[Ana] y", ">Ana y>"}, // an isolate of its own would take the line's height from a fallback font
    };
    for (const auto &[name, line] : cases)
        EXPECT_EQ(shown(Names::inLine(marked(name))), shown(marked(line))) << name;
}
