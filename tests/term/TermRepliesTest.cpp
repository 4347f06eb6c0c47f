/*
 * Gives TermReplies single OSC and CSI queries and compares the exact bytes it answers with. The
 * colour test loads a palette first and the size test a cell size, because the answers are
 * computed from that state. Each table row is then one independent call.
 */
#include "term/TermReplies.h"

#include <gtest/gtest.h>

using namespace corvane::platform;

// The engine's own tests ask one colour at a time; these are the forms around them.
TEST(TermReplies, ColourQueriesAnswerEachColourAskedForAndNothingElse)
{
    std::array<QColor, 16> ansi{};
    // Each 8-bit channel is answered as 16 bits by repeating its byte, so 0x12, 0x34, 0x56 reads
    // back as 1212/3434/5656.
    ansi[2] = QColor(0x12, 0x34, 0x56);
    TermReplies replies;
    replies.setPalette(TermPalette::make(ansi, QColor(1, 2, 3), QColor(4, 5, 6), QColor(0xAB, 0xCD, 0xEF)));
    using Answers = QList<QByteArray>;
    struct Case {
        const char *code;
        const char *rest;
        // An empty list and nullopt are different results: "4;2" gives a list without answers,
        // while "11;" gives nullopt.
        std::optional<Answers> answers;
    };
    const Case cases[] = {
        {"12", "?", Answers{"\x1b]12;rgb:abab/cdcd/efef\x1b\\"}},
        {"4", "2;?;2;?", Answers{"\x1b]4;2;rgb:1212/3434/5656\x1b\\", "\x1b]4;2;rgb:1212/3434/5656\x1b\\"}},
        // Entries that are no query are skipped, the others still answered.
        {"4", "256;?;-1;?;x;?;2;rgb:0/0/0;2;?", Answers{"\x1b]4;2;rgb:1212/3434/5656\x1b\\"}},
        {"4", "2", Answers{}},
        // Setting a colour is no query.
        {"10", "rgb:00/00/00", std::nullopt},
        {"11", "", std::nullopt},
        {"2", "?", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(replies.answerOsc(c.code, c.rest), c.answers) << c.code << ';' << c.rest;
}

TEST(TermReplies, SizeReportsFollowTheGridAndTheCell)
{
    TermReplies replies;
    replies.setCellSize(9, 18);
    struct Case {
        const char *leader;
        char command;
        std::optional<long> first;
        std::optional<QByteArray> answer;
    };
    // Sizes are height before width: with 30 rows of 18 pixels and 100 columns of 9, request 14
    // answers 540;900.
    const Case cases[] = {
        {"", 't', 18, "\x1b[8;30;100t"},
        {"", 't', 14, "\x1b[4;540;900t"},
        {"", 't', 16, "\x1b[6;18;9t"},
        {"", 't', std::nullopt, std::nullopt},
        {"", 't', 21, std::nullopt}, // the title is never told
        {"?", 't', 18, std::nullopt},
        {"?", 'u', std::nullopt, "\x1b[?0u"},
        {">", 'u', std::nullopt, std::nullopt},
        {"", 'u', std::nullopt, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(replies.answerCsi(c.leader, c.command, c.first, 30, 100), c.answer)
            << c.leader << c.command << c.first.value_or(-1);
}
