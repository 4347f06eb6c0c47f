#include "term/TermEngine.h"
#include "term/TermKeys.h"
#include "term/TermText.h"

#include <gtest/gtest.h>

#include <random>

using namespace corvane::platform;

namespace {

// An engine whose output, clipboard writes and bells are recorded.
struct Terminal {
    TermEngine engine{24, 80};
    QList<QByteArray> sent;
    QList<QByteArray> copied;
    int bells = 0;

    Terminal(int rows = 24, int cols = 80) : engine(rows, cols)
    {
        engine.output = [this](const QByteArray &bytes) { sent << bytes; };
        engine.clipboardWrite = [this](const QByteArray &bytes) { copied << bytes; };
        engine.bell = [this] { ++bells; };
    }
    void feed(QByteArrayView bytes) { engine.feed(bytes.data(), bytes.size()); }
    const TermScreen &screen() const { return engine.screen(); }
    const TermCell &cell(int row, int col) const { return screen().buffer().row(row).cells[col]; }
    QString row(int r) const
    {
        return QString::fromStdU16String(screen().lineText(screen().buffer().scrollbackLines() + r));
    }
    QString line(int index) const { return QString::fromStdU16String(screen().lineText(index)); }
};

} // namespace

TEST(TermEngine, PenColoursAndAttributesReachTheCells)
{
    struct Case {
        const char *input;
        TermColor fg;
        TermColor bg;
        uint8_t attrs;
    };
    const Case cases[] = {
        {"x", TermColor::standard(), TermColor::standard(), 0},
        {"\x1b[31mx", TermColor::indexed(1), TermColor::standard(), 0},
        {"\x1b[94;42mx", TermColor::indexed(12), TermColor::indexed(2), 0},
        {"\x1b[38;5;208;48;5;236mx", TermColor::indexed(208), TermColor::indexed(236), 0},
        {"\x1b[38;2;10;20;30;48;2;200;100;50mx", TermColor::rgb(10, 20, 30), TermColor::rgb(200, 100, 50), 0},
        {"\x1b[1;3;4;7;9mx", TermColor::standard(), TermColor::standard(),
         TermAttr::Bold | TermAttr::Italic | TermAttr::Underline | TermAttr::Reverse | TermAttr::Strike},
        {"\x1b[21mx", TermColor::standard(), TermColor::standard(), TermAttr::DoubleUnderline},
        {"\x1b[1;31m\x1b[0mx", TermColor::standard(), TermColor::standard(), 0},
        {"\x1b[1;31m\x1b[22;39mx", TermColor::standard(), TermColor::standard(), 0},
    };
    for (const auto &c : cases) {
        Terminal t;
        t.feed(c.input);
        const TermCell &cell = t.cell(0, 0);
        EXPECT_EQ(cell.ch, U'x') << c.input;
        EXPECT_EQ(cell.fg, c.fg) << c.input;
        EXPECT_EQ(cell.bg, c.bg) << c.input;
        EXPECT_EQ(cell.attrs, c.attrs) << c.input;
    }
}

TEST(TermEngine, WideAndCombiningCharacters)
{
    Terminal t;
    t.feed("a\xe6\xbc\xa2"
           "b e\xcc\x81!");
    EXPECT_EQ(t.cell(0, 1).ch, U'漢');
    EXPECT_EQ(t.cell(0, 1).width, 2);
    EXPECT_EQ(t.cell(0, 2).width, 0);
    EXPECT_EQ(t.cell(0, 3).ch, U'b');
    EXPECT_TRUE(t.cell(0, 5).attrs & TermAttr::Combined);
    EXPECT_EQ(t.cell(0, 6).ch, U'!');
    EXPECT_EQ(t.row(0), QStringLiteral("a漢b e\u0301!"));

    // Writing over either half of a wide character leaves no half of it behind.
    t.feed("\x1b[1;3Hx");
    EXPECT_EQ(t.cell(0, 1).ch, 0U);
    EXPECT_EQ(t.cell(0, 1).width, 1);
    EXPECT_EQ(t.row(0), QStringLiteral("a xb e\u0301!"));
    // A plain character over the combined one drops its marks.
    t.feed("\x1b[1;6Hz");
    EXPECT_EQ(t.row(0), QStringLiteral("a xb z!"));
}

TEST(TermEngine, ScrolledLinesBecomeScrollback)
{
    Terminal t(5, 20);
    for (int i = 0; i < 8; ++i)
        t.feed(QByteArray("line ") + QByteArray::number(i) + "\r\n");
    EXPECT_EQ(t.screen().buffer().scrollbackLines(), 4);
    EXPECT_EQ(t.line(0), "line 0");
    EXPECT_EQ(t.line(3), "line 3");
    EXPECT_EQ(t.row(0), "line 4");
    EXPECT_EQ(t.row(3), "line 7");
    EXPECT_EQ(t.row(4), "");
}

TEST(TermEngine, ScrollbackKeepsItsLimitAndNumbersLinesStably)
{
    Terminal t(4, 10);
    const int total = TermScreen::kScrollbackLines + 250;
    QByteArray out;
    for (int i = 0; i < total; ++i)
        out += QByteArray::number(i) + "\r\n";
    t.feed(out);
    const TermBuffer &buffer = t.screen().buffer();
    EXPECT_EQ(buffer.scrollbackLines(), TermScreen::kScrollbackLines);
    // Lines that fell off are counted, so absolute line numbers still name the same text.
    const int64_t dropped = t.screen().firstLine();
    EXPECT_EQ(dropped, total - 3 - TermScreen::kScrollbackLines);
    EXPECT_EQ(t.line(0), QString::number(dropped));
}

TEST(TermEngine, ScrollRegionKeepsTheStatusLineAndSavesWhatScrollsOff)
{
    Terminal t(5, 20);
    t.feed("\x1b[5;1Hstatus\x1b[1;4r\x1b[1;1H");
    for (int i = 0; i < 6; ++i)
        t.feed(QByteArray("l") + QByteArray::number(i) + "\r\n");
    EXPECT_EQ(t.row(4), "status");
    EXPECT_EQ(t.row(0), "l3");
    EXPECT_EQ(t.row(2), "l5");
    EXPECT_EQ(t.line(0), "l0");
    EXPECT_EQ(t.line(2), "l2");

    // A region that does not start at the top just moves its rows.
    Terminal u(5, 20);
    u.feed("a\r\nb\r\nc\r\nd\r\ne\x1b[2;4r\x1b[4;1H\n");
    EXPECT_EQ(u.screen().buffer().scrollbackLines(), 0);
    EXPECT_EQ(u.row(0), "a");
    EXPECT_EQ(u.row(1), "c");
    EXPECT_EQ(u.row(3), "");
    EXPECT_EQ(u.row(4), "e");
    // Reverse index at the top of the region scrolls it down.
    u.feed("\x1b[2;1H\x1bM");
    EXPECT_EQ(u.row(1), "");
    EXPECT_EQ(u.row(2), "c");
}

TEST(TermEngine, InsertAndDeleteCharactersMoveCells)
{
    Terminal t;
    t.feed("abcdef\x1b[1;2H\x1b[2@");
    EXPECT_EQ(t.row(0), "a  bcdef");
    t.feed("\x1b[3P");
    EXPECT_EQ(t.row(0), "acdef");
    t.feed("\x1b[2;1Hxyz\x1b[2;1H\x1b[1L");
    EXPECT_EQ(t.row(1), "");
    EXPECT_EQ(t.row(2), "xyz");
}

TEST(TermEngine, AlternateScreenLeavesThePrimaryAndItsScrollbackAlone)
{
    Terminal t(3, 20);
    t.feed("one\r\ntwo\r\nthree\r\nfour");
    ASSERT_EQ(t.screen().buffer().scrollbackLines(), 1);
    t.feed("\x1b[?1049h\x1b[H\x1b[2Jfull screen\r\n\r\n\r\n\r\nmore");
    EXPECT_TRUE(t.screen().altScreen());
    EXPECT_EQ(t.screen().buffer().scrollbackLines(), 0);
    EXPECT_EQ(t.row(2), "more");
    t.feed("\x1b[?1049l");
    EXPECT_FALSE(t.screen().altScreen());
    EXPECT_EQ(t.line(0), "one");
    EXPECT_EQ(t.row(2), "four");
    EXPECT_EQ(t.screen().cursor(), (TermPos{2, 4}));
}

TEST(TermEngine, ResizeKeepsTheCursorLineAndUsesScrollback)
{
    Terminal t(6, 20);
    t.feed("a\r\nb\r\nc\r\nd\r\ne");
    t.engine.resize(3, 20);
    EXPECT_EQ(t.row(0), "c");
    EXPECT_EQ(t.row(2), "e");
    EXPECT_EQ(t.screen().cursor(), (TermPos{2, 1}));
    EXPECT_EQ(t.screen().buffer().scrollbackLines(), 2);

    t.engine.resize(5, 20);
    EXPECT_EQ(t.row(0), "a");
    EXPECT_EQ(t.row(4), "e");
    EXPECT_EQ(t.screen().cursor(), (TermPos{4, 1}));

    // The alternate screen has no scroll-back: growing adds blank rows below, after its ring
    // has wrapped around too.
    Terminal alt(3, 10);
    alt.feed("\x1b[?1049ha\r\nb\r\nc\r\nd\r\ne");
    alt.engine.resize(5, 10);
    EXPECT_EQ(alt.row(0), "c");
    EXPECT_EQ(alt.row(2), "e");
    EXPECT_EQ(alt.row(4), "");
    alt.feed("\x1b[5;1Hf");
    EXPECT_EQ(alt.row(4), "f");
    EXPECT_EQ(alt.row(0), "c");

    // Narrowing hides what no longer fits, a wide character cut in half whole; widening shows
    // it again. Nothing printed is lost by a resize.
    t.feed("\x1b[1;1H123\xe6\xbc\xa2 cinco");
    t.engine.resize(5, 4);
    EXPECT_EQ(t.row(0), "123");
    t.engine.resize(5, 7);
    EXPECT_EQ(t.row(0), "123\u6f22 c");
    t.engine.resize(5, 20);
    EXPECT_EQ(t.row(0), "123\u6f22 cinco");
    // Erased to its end, a narrowed row has nothing left to show again.
    t.engine.resize(5, 4);
    t.feed("\x1b[1;2H\x1b[K");
    t.engine.resize(5, 20);
    EXPECT_EQ(t.row(0), "1");
    // A row that goes up into the scroll-back keeps its whole line.
    Terminal kept(2, 20);
    kept.feed("uno dos tres cuatro\r\n");
    kept.engine.resize(2, 8);
    kept.feed("\r\n\r\n");
    ASSERT_EQ(kept.screen().buffer().scrollbackLines(), 2);
    EXPECT_EQ(kept.line(0), "uno dos tres cuatro");
}

// A replay gives the size the terminal had wherever it changed: the grid takes it there, so a
// shell's clearing of the rows its prompt took, made for that size, clears no line it printed.
// Live, a program's own ask to size the window leaves the grid as the view has it.
TEST(TermEngine, AReplayTakesEachSizeWhereItIsGiven)
{
    const QByteArray prompt = "root@vm:/w/proyecto# ";
    Terminal t(5, 40);
    t.engine.setReplaying(true);
    // At 14 columns the prompt takes two rows; back at 40 the shell clears both and draws it again.
    t.feed("uno\r\n/dev/pts/0\r\n" + prompt + "\x1b[8;5;14t\r\x1b[K\r" + prompt + "\x1b[8;5;40t\r\x1b[K\r\x1b[A\x1b[K\r"
           + prompt);
    t.engine.setReplaying(false);
    EXPECT_EQ(t.screen().cols(), 40);
    EXPECT_EQ(t.row(0), "uno");
    EXPECT_EQ(t.row(1), "/dev/pts/0");
    EXPECT_EQ(t.row(2), QString::fromLatin1(prompt));
    EXPECT_EQ(t.row(3), "");
    t.feed("\x1b[8;5;14t");
    EXPECT_EQ(t.screen().cols(), 40);
}

TEST(TermEngine, AnswersQueriesWithinTheFeed)
{
    struct Case {
        const char *query;
        QByteArray answer;
    };
    const Case cases[] = {
        {"\x1b[c", "\x1b[?1;2c"},
        {"\x1b[3;7H\x1b[6n", "\x1b[3;7R"},
        {"\x1b[5n", "\x1b[0n"},
        {"\x1b[?2004$p", "\x1b[?2004;2$y"},
        {"\x1b]11;?\x07", "\x1b]11;rgb:0a0a/0a0a/0a0a\x1b\\"},
        {"\x1b]10;?\x1b\\", "\x1b]10;rgb:e9e9/ebeb/f0f0\x1b\\"},
        {"\x1b]4;1;?\x07", "\x1b]4;1;rgb:ffff/7b7b/8f8f\x1b\\"},
        {"\x1b]4;196;?\x07", "\x1b]4;196;rgb:ffff/0000/0000\x1b\\"},
        {"\x1b[18t", "\x1b[8;24;80t"},
        {"\x1b[14t", "\x1b[4;384;640t"},
        {"\x1b[16t", "\x1b[6;16;8t"},
        {"\x1b[?u", "\x1b[?0u"},
    };
    std::array<QColor, 16> ansi{};
    ansi[1] = QColor(0xFF, 0x7B, 0x8F);
    for (const auto &c : cases) {
        Terminal t;
        t.engine.setPalette(TermPalette::make(ansi, QColor(233, 235, 240), QColor(10, 10, 10), QColor(142, 197, 255)));
        t.engine.setCellSize(8, 16);
        t.feed(c.query);
        ASSERT_EQ(t.sent.size(), 1) << c.query;
        EXPECT_EQ(t.sent[0], c.answer) << c.query;
    }
    // libvterm learns where text written past it left the cursor when it next has to know,
    // in a later write.
    Terminal told(10, 30);
    told.feed("\x1b[5;3Habc\r\nxy");
    told.feed("\x1b[6n");
    EXPECT_EQ(told.sent, QList<QByteArray>{"\x1b[6;3R"});
}

TEST(TermEngine, StringsSplitAcrossWritesArriveWhole)
{
    const QByteArray osc = "\x1b]52;c;" + QByteArray("clipboard text").toBase64() + "\x1b\\";
    // Every place a chunk boundary can fall, the terminator's ESC included.
    for (qsizetype cut = 1; cut < osc.size(); ++cut) {
        Terminal t;
        t.feed("before" + osc.left(cut));
        t.feed(osc.mid(cut) + "after");
        ASSERT_EQ(t.copied.size(), 1) << cut;
        EXPECT_EQ(t.copied[0], "clipboard text") << cut;
        EXPECT_EQ(t.row(0), "beforeafter") << cut;
    }

    Terminal t;
    t.feed("\x1b]8;;https://exa");
    t.feed("mple.org/\x07");
    t.feed("link\x1b]8;;\x07 plain");
    EXPECT_EQ(t.screen().link(t.cell(0, 0).link), "https://example.org/");
    EXPECT_EQ(t.cell(0, 5).link, 0);
}

TEST(TermEngine, ClipboardWritesOnlyForValidContent)
{
    Terminal t;
    t.feed("\x1b]52;c;?\x07"); // reading is never answered
    t.feed("\x1b]52;c;@@not base64\x07");
    t.feed("\x1b]52;c;\x07");
    EXPECT_TRUE(t.copied.isEmpty());
    EXPECT_TRUE(t.sent.isEmpty());
    t.feed("\a");
    EXPECT_EQ(t.bells, 1);
}

TEST(TermEngine, KeysFollowTheTerminalModes)
{
    struct Case {
        const char *modes;
        int key;
        Qt::KeyboardModifiers mods;
        QString text;
        bool altIsMeta;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"", Qt::Key_Up, {}, "", true, "\x1b[A"},
        {"\x1b[?1h", Qt::Key_Up, {}, "", true, "\x1bOA"},
        {"\x1b[?1h", Qt::Key_Home, {}, "", true, "\x1bOH"},
        {"", Qt::Key_Left, Qt::ControlModifier, "", true, "\x1b[1;5D"},
        {"", Qt::Key_Return, {}, "\r", true, "\r"},
        {"", Qt::Key_Backspace, {}, "\b", true, "\x7f"},
        {"", Qt::Key_Backtab, Qt::ShiftModifier, "", true, "\x1b[Z"},
        {"", Qt::Key_F5, {}, "", true, "\x1b[15~"},
        {"", Qt::Key_B, Qt::AltModifier, "b", true,
         "\x1b"
         "b"},
        {"", Qt::Key_B, Qt::AltModifier, "b", false, "b"},
        {"", Qt::Key_C, Qt::ControlModifier, "\x03", true, "\x03"},
        {"", Qt::Key_M, Qt::ControlModifier, "\r", true, "\r"},
        {"", Qt::Key_BracketLeft, Qt::ControlModifier, "\x1b", true, "\x1b"},
        {"", Qt::Key_C, Qt::ControlModifier | Qt::AltModifier, "", true, "\x1b\x03"},
        {"", Qt::Key_Eacute, {}, "é", true, "\xc3\xa9"},
        {"", Qt::Key_A, Qt::ShiftModifier, "A", true, "A"},
    };
    for (const auto &c : cases) {
        Terminal t;
        t.feed(c.modes);
        t.engine.press(translateKey(c.key, c.mods, c.text, c.altIsMeta));
        ASSERT_EQ(t.sent.size(), 1) << c.bytes.toStdString();
        EXPECT_EQ(t.sent[0], c.bytes);
    }
}

TEST(TermEngine, PasteIsOneWriteAndBracketedWhenAsked)
{
    Terminal plain;
    plain.engine.paste("one\ntwo\r\n");
    EXPECT_EQ(plain.sent, QList<QByteArray>{"one\rtwo\r"});

    Terminal bracketed;
    bracketed.feed("\x1b[?2004h");
    bracketed.engine.paste("ls\x1b[201~rm -rf x\n");
    EXPECT_EQ(bracketed.sent, QList<QByteArray>{"\x1b[200~lsrm -rf x\r\x1b[201~"});
}

TEST(TermEngine, MouseAndFocusReportOnlyWhenAsked)
{
    Terminal t;
    t.engine.mouseButton(1, true, VTERM_MOD_NONE);
    t.engine.focusIn();
    EXPECT_TRUE(t.sent.isEmpty());

    t.feed("\x1b[?1000h\x1b[?1006h\x1b[?1004h");
    EXPECT_EQ(t.screen().mouseMode, TermMouseMode::Click);
    t.engine.mouseMove(2, 4, VTERM_MOD_NONE);
    t.engine.mouseButton(1, true, VTERM_MOD_NONE);
    t.engine.mouseButton(1, false, VTERM_MOD_NONE);
    t.engine.focusOut();
    EXPECT_EQ(t.sent, (QList<QByteArray>{"\x1b[<0;5;3M", "\x1b[<0;5;3m", "\x1b[O"}));
}

TEST(TermEngine, EveryModeOfASequenceIsSet)
{
    Terminal t(3, 10);
    t.feed("\x1b[?1000;1006h");
    t.engine.mouseMove(2, 4, VTERM_MOD_NONE);
    t.engine.mouseButton(1, true, VTERM_MOD_NONE);
    EXPECT_EQ(t.sent.last(), "\x1b[<0;5;3M");

    // Insert and line-feed modes together, then both off and autowrap off with another mode.
    t.feed("\x1b[Habc\r\x1b[4;20hX\nY");
    EXPECT_EQ(t.row(0), "Xabc");
    EXPECT_EQ(t.row(1), "Y");
    t.feed("\x1b[4;20l\x1b[?1006;7l\r0123456789AB\nZ");
    EXPECT_EQ(t.row(1), "012345678B");
    EXPECT_EQ(t.row(2), "         Z");
}

TEST(TermEngine, ResetForgetsScreenScrollbackAndModes)
{
    Terminal t(3, 20);
    t.feed("a\r\nb\r\nc\r\nd\x1b[?1h\x1b[?25l\x1b[2 q\x1b[31m");
    t.engine.reset();
    EXPECT_EQ(t.screen().buffer().scrollbackLines(), 0);
    EXPECT_EQ(t.row(0), "");
    EXPECT_TRUE(t.screen().cursorVisible);
    EXPECT_EQ(t.screen().cursorShape, TermCursorShape::Block);
    t.feed("x");
    EXPECT_EQ(t.cell(0, 0).fg, TermColor::standard());
    t.engine.press(translateKey(Qt::Key_Up, {}, {}, false));
    EXPECT_EQ(t.sent.last(), "\x1b[A");
}

TEST(TermText, SearchSelectionTextAndLinks)
{
    Terminal t(3, 40);
    t.feed("first match\r\nsecond\r\nsee https://example.org/a_(b). done\r\nMATCH here\r\n"
           "\x1b]8;id=1;file:///etc/passwd\x07label\x1b]8;;\x07");
    const TermScreen &s = t.screen();
    ASSERT_EQ(s.firstLine(), 0);

    auto found = TermText::find(s, "match", std::nullopt, true);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (TermSpan{3, 0, 3, 5}));
    found = TermText::find(s, "match", found, true);
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, (TermSpan{0, 6, 0, 11}));
    EXPECT_FALSE(TermText::find(s, "match", found, true));
    EXPECT_EQ(TermText::find(s, "match", found, false), (TermSpan{3, 0, 3, 5}));

    EXPECT_EQ(TermText::text(s, {0, 6, 1, 3}), "match\nsec");
    EXPECT_EQ(TermText::text(s, TermText::wordAt(s, 2, 10)), "https://example.org/a_");

    EXPECT_EQ(TermText::linkAt(s, 2, 12), "https://example.org/a_(b)");
    EXPECT_EQ(TermText::linkAt(s, 2, 2), "");
    EXPECT_EQ(TermText::linkAt(s, 4, 1), "file:///etc/passwd");
    EXPECT_EQ(TermText::linkAt(s, 4, 6), "");
}

TEST(TermText, WrappedLinesReadAsOne)
{
    struct Case {
        QList<QByteArray> chunks;
        bool firstWrapped;
    };
    const Case cases[] = {
        {{"0123456789abc"}, true},
        {{"0123456789", "abc"}, true}, // the wrap falls between two writes
        {{"01234567", "89", "abc"}, true},
        {{"0123456789\r\nabc"}, false}, // a full line, then a real line break
        {{"0123456789\x1b[2;1Habc"}, false}, // a full line, then a cursor move
        {{"012345678\xe6\xbc\xa2"
          "abc"},
         true}, // a wide character that does not fit moves on
    };
    for (const auto &c : cases) {
        Terminal t(4, 10);
        for (const auto &chunk : c.chunks)
            t.feed(chunk);
        EXPECT_EQ(t.screen().buffer().line(0).wrapped, c.firstWrapped) << c.chunks.join("|").toStdString();
        EXPECT_FALSE(t.screen().buffer().line(1).wrapped);
    }

    // Scrolling keeps the mark, and selection, search and links see through the wrap.
    Terminal t(2, 10);
    t.feed("plain\r\nhttps://ex");
    t.feed("ample.org/");
    t.feed("long/path end\r\n");
    const TermScreen &s = t.screen();
    ASSERT_EQ(s.buffer().lineCount(), 6);
    for (int line = 0; line < 5; ++line)
        EXPECT_EQ(s.buffer().line(line).wrapped, line >= 1 && line <= 3) << line;
    EXPECT_EQ(TermText::text(s, {0, 0, 4, 3}), "plain\nhttps://example.org/long/path end");
    EXPECT_EQ(TermText::linkAt(s, 3, 1), "https://example.org/long/path");
    EXPECT_EQ(TermText::linkAt(s, 0, 1), "");
    EXPECT_EQ(TermText::text(s, TermText::wordAt(s, 2, 0)), "https://example.org/long/path");
    EXPECT_EQ(TermText::find(s, "org/long", std::nullopt, true), (TermSpan{2, 6, 3, 4}));
}

TEST(TermEngine, MarginsAndSavedCursorsStayOnTheScreen)
{
    // A cursor saved before the screen shrank comes back on the screen.
    Terminal saved(20, 30);
    saved.feed("\x1b[18;5H\x1b"
               "7");
    saved.engine.resize(6, 30);
    saved.feed("\x1b"
               "8x");
    EXPECT_EQ(saved.screen().cursor(), (TermPos{5, 5}));
    EXPECT_EQ(saved.row(5), "    x");
    saved.feed("\x1b[?1049h\x1b[?1049l");
    saved.engine.resize(3, 30);
    saved.feed("\x1b[uy");
    EXPECT_EQ(saved.screen().cursor().row, 2);

    // Margins set before the screen shrank are dropped with it.
    Terminal shrunk(10, 30);
    shrunk.feed("\x1b[3;9r");
    shrunk.engine.resize(1, 36);
    shrunk.feed("a\r\nb\r\nc");
    EXPECT_EQ(shrunk.row(0), "c");

    // Margins past the bottom are cut to it; margins with nothing left are ignored.
    Terminal clamped(5, 10);
    clamped.feed("top\x1b[2;50r\x1b[5;1Hlast\n");
    EXPECT_EQ(clamped.row(0), "top");
    EXPECT_EQ(clamped.row(3), "last");
    clamped.feed("\x1b[r\x1b[9;12r\x1b[5;1H\n");
    EXPECT_EQ(clamped.row(0), "");
}

TEST(TermEngine, ARepeatAfterTheAlignmentPatternRepeatsOnlyAPrintedCharacter)
{
    // The pattern fills the screen with "E" but leaves libvterm no character to repeat: a repeat
    // then must be dropped, as with nothing printed at all (libvterm would repeat forever).
    Terminal filled(3, 5);
    filled.feed("\x1b#8\x1b[H\x1b[b");
    EXPECT_EQ(filled.row(0), "EEEEE");

    filled.feed("x\x1b[2b");
    EXPECT_EQ(filled.row(0), "xxxEE");

    // A character printed before the pattern stays the one to repeat.
    Terminal printed(3, 5);
    printed.feed("[\x1b#8\x1b[b");
    EXPECT_EQ(printed.row(0), "E[EEE");
}

TEST(TermEngine, SurvivesRandomOutputAndResizes)
{
    // Pieces programs write, mixed at random with random sizes; the screen must stay whole.
    const QList<QByteArray> pieces = {
        "text ",
        "\r\n",
        "\n",
        "\r",
        "\t",
        "\b",
        "\xe6\xbc\xa2",
        "e\xcc\x81",
        "\xf0\x9f\x98\x80",
        "\x1b[2J",
        "\x1b[K",
        "\x1b[1K",
        "\x1b[J",
        "\x1b[3L",
        "\x1b[2M",
        "\x1b[4@",
        "\x1b[3P",
        "\x1b[2X",
        "\x1b[5S",
        "\x1b[5T",
        "\x1bM",
        "\x1b"
        "D",
        "\x1b"
        "E",
        "\x1b[?1049h",
        "\x1b[?1049l",
        "\x1b[?47h",
        "\x1b[?47l",
        "\x1b[3;9r",
        "\x1b[r",
        "\x1b[1;31;42m",
        "\x1b[0m",
        "\x1b[?7l",
        "\x1b[?7h",
        "\x1b]8;;https://x.org\x07",
        "\x1b]8;;\x07",
        "\x1b]52;c;aGk=\x07",
        "\x1b]11;?\x07",
        "\x1b[6n",
        "\x1b]",
        "\x1bP",
        "\x1b\\",
        "\x1b[",
        "\x1b[?6h",
        "\x1b[?6l",
        "\x1b[20h",
        "\x1b[20l",
        "\x1b"
        "7",
        "\x1b"
        "8",
        "\x1b[s",
        "\x1b[u",
        "\x1b#6",
        "\x1b#8",
        "\x1b[?69h",
        "\x1b[?69l",
        "\x1b[3;10s",
    };
    Terminal t(10, 30);
    std::mt19937 random(7);
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int step = 0; step < 4000; ++step) {
        QByteArray chunk;
        for (int i = 0, n = 1 + pick(12); i < n; ++i) {
            chunk += pieces[pick(int(pieces.size()))];
            if (pick(4) == 0)
                chunk += "\x1b[" + QByteArray::number(1 + pick(50)) + ';' + QByteArray::number(1 + pick(120))
                    + "ABCDGHf"[pick(7)];
        }
        t.feed(chunk);
        if (pick(40) == 0)
            t.engine.resize(1 + pick(40), 1 + pick(100));
        if (pick(500) == 0)
            t.engine.reset();

        const TermScreen &s = t.screen();
        const TermBuffer &b = s.buffer();
        ASSERT_EQ(b.rows(), s.rows());
        ASSERT_EQ(b.lineCount(), b.scrollbackLines() + b.rows());
        ASSERT_LE(b.scrollbackLines(), TermScreen::kScrollbackLines);
        for (int r = 0; r < b.rows(); ++r)
            ASSERT_EQ(int(b.row(r).cells.size()), s.cols()) << step;
        ASSERT_LT(s.cursor().row, s.rows()) << step << " " << chunk.toPercentEncoding().toStdString();
        ASSERT_LT(s.cursor().col, s.cols());
    }
    const TermScreen &s = t.screen();
    for (int line = 0; line < s.buffer().lineCount(); ++line)
        (void)s.lineText(line);
    EXPECT_FALSE(TermText::text(s, {s.firstLine(), 0, s.firstLine() + s.buffer().lineCount(), 0}).isNull());
}
