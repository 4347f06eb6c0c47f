/*
 * Checks the short texts NoticeText makes for notices: one-line summaries of markdown replies,
 * shortened commands, durations, causes of failure, and what a tool asks permission for. Most
 * tests are tables of input and expected text, run in a loop with a trace that names the failing
 * input. Summaries and commands share the shortening behaviour that the cut tests pin down, so a
 * change there shows up in several tables. The causes found in error messages are the ones the
 * retry and wording tests then take as input.
 */
#include "NoticeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace boardkit {

// Readable failures for the value types.
void PrintTo(const NoticeText::Summary &summary, std::ostream *out)
{
    *out << '"' << summary.text << "\" only=" << (summary.only ? static_cast<int>(*summary.only) : -1);
}

// The kind prints as a number because a scoped enum can't be streamed directly. A present text is
// quoted, which sets an empty one apart from a missing one.
void PrintTo(const NoticeText::Ask &ask, std::ostream *out)
{
    *out << "kind=" << static_cast<int>(ask.kind) << " text=" << (ask.text ? '"' + *ask.text + '"' : "none");
}

} // namespace boardkit

namespace {

using boardkit::NoticeText;
using Ask = NoticeText::Ask;
using Block = NoticeText::Block;
using Cause = NoticeText::Cause;

// A missing reply and an empty one must look alike to the caller: no text and no named block.
TEST(NoticeTextSummary, MissingOrEmptyTextHasNoSummary)
{
    EXPECT_EQ(NoticeText::summary(std::nullopt, 80), (NoticeText::Summary{}));
    EXPECT_EQ(NoticeText::summary("", 80), (NoticeText::Summary{}));
}

// Diagrams, charts, code and tables are dropped from the prose. If no prose is left, the first
// block met is reported so that a notice can still say what arrived: a table followed by code
// gives table. With prose present, as in the Results case, no block is named.
TEST(NoticeTextSummary, BlocksAreLeftOutAndTheFirstIsNamedWhenNothingElseRemains)
{
    struct Case {
        std::string markdown;
        std::string text;
        std::optional<Block> only;
    };
    // The word after the fence picks the kind of block, ignoring case as Chart shows; other words,
    // or none, count as code.
    const std::vector<Case> cases{
        {"```mermaid\ngraph TD\n  a --> b\n```", "", Block::diagram},
        {"```Chart\n{\"x\": 1}\n```", "", Block::chart},
        {"```json\n{}\n```", "", Block::code},
        {"```\nls -l\n```", "", Block::code},
        {"| a | b |\n|---|---|\n| 1 | 2 |\n\n```js\nx()\n```", "", Block::table},
        {"```mermaid\n```\n| a |", "", Block::diagram},
        {"Results:\n\n| a |\n|---|\n\n```\nx\n```", "Results:", std::nullopt},
        {"```py\nx = 1\n```\nDone.", "Done.", std::nullopt},
        // An unclosed fence swallows the rest of the reply.
        {"Intro\n```\ncode\nmore prose", "Intro", std::nullopt},
        // A fence closes only on its own marker.
        {"~~~\n```\nstill code\n~~~\nAfter", "After", std::nullopt},
        // A separator row without a leading pipe is a table line; the header row is prose.
        {"a | b\n--- | :---:\nText", "a | b. Text", std::nullopt},
        // Rules vanish without naming a block.
        {"---\n* * *\n___", "", std::nullopt},
    };
    // The limit of 200 is above the length of these texts, so cutting can't affect the result.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markdown);
        EXPECT_EQ(NoticeText::summary(c.markdown, 200), (NoticeText::Summary{c.text, c.only}));
    }
}

// Lines are joined by what stands around the break. Two list items get a middle dot, other lines a
// full stop, and a line that already ends in punctuation just a space: Done: keeps its colon, and
// an item ending in a full stop gets no dot after it. List marks, checkboxes, quote marks and
// heading hashes are removed before joining.
TEST(NoticeTextSummary, LinesJoinIntoOneLineOfProse)
{
    struct Case {
        std::string markdown;
        std::string text;
    };
    const std::vector<Case> cases{
        {"# Title ##\nBody text", "Title. Body text"},
        {"Done:\nnext line", "Done: next line"},
        {"- one\n- two", "one · two"},
        {"Plan\n- one\n- two\nAfter", "Plan. one · two. After"},
        {"- one.\n- two", "one. two"},
        {"- [x] tidy", "tidy"},
        {"1. [ ] first\n2) second\n+ third", "first · second · third"},
        {"> > quoted", "quoted"},
        {"Above\n\n---\n* * *\n___\n\nBelow", "Above. Below"},
        // Seven hashes are no heading.
        {"####### seven", "####### seven"},
        // Every kind of line break separates lines.
        {"One\r\nTwo\u2028Three\u0085Four", "One. Two. Three. Four"},
        {"  Tabs\there  and\u00a0spaces\t", "Tabs here and spaces"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markdown);
        EXPECT_EQ(NoticeText::summary(c.markdown, 200).text, c.text);
    }
}

// Links keep their label, images their alternative text, and bare addresses in angle brackets the
// address itself. Emphasis marks are removed at word edges but not inside words, so
// snake_case_name and a*b*c survive; a mark with spaces on both sides stays too. Opening marks
// without a partner are dropped, as in the case with over, under and tick.
TEST(NoticeTextSummary, InlineMarkupIsRemoved)
{
    struct Case {
        std::string markdown;
        std::string text;
    };
    const std::vector<Case> cases{
        {"**bold** and *it*", "bold and it"},
        {"snake_case_name, a*b*c, x*y* and my_var_ stay", "snake_case_name, a*b*c, x*y* and my_var_ stay"},
        {"See ![logo](a.png) and [the docs](http://x.org/a) at <https://example.com>",
         "See logo and the docs at https://example.com"},
        {"<b>Hi</b> <span class=\"x\">there</span> a < b", "Hi there a < b"},
        {"`code` ~~old~~ __strong__ _em_ * spaced *", "code old strong em * spaced *"},
        {"Left **over, __under and `tick", "Left over, under and tick"},
        // Markup that empties a line drops the line.
        {"First\n<br>\nSecond", "First. Second"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markdown);
        EXPECT_EQ(NoticeText::summary(c.markdown, 200).text, c.text);
    }
}

// The limit applies to the joined text, after markup is gone and separators are in.
TEST(NoticeTextSummary, IsCutToTheLimit)
{
    // Of the 20 characters allowed, the first sentence fills 15, enough to end there without an
    // ellipsis.
    EXPECT_EQ(NoticeText::summary("First sentence.\nSecond part goes on", 20).text, "First sentence.");
    // The first 12 characters are exactly alpha · beta, yet beta is dropped: the cut goes back to
    // the last space inside those 12, and the dangling dot is then removed.
    EXPECT_EQ(NoticeText::summary("- alpha\n- beta\n- gamma", 12).text, "alpha…");
    // One character more takes in the space after beta, so the word is kept.
    EXPECT_EQ(NoticeText::summary("- alpha\n- beta\n- gamma", 13).text, "alpha · beta…");
}

TEST(NoticeTextSummary, HugeLineOfUnclosedMarkersIsLeftAsItIs)
{
    // Without a bound on matching work these take minutes; the markup has no match anyway.
    for (const std::string unit : {"[", "<https://"}) {
        std::string line;
        while (line.size() < 200'000)
            line += unit;
        SCOPED_TRACE(unit);
        // The limit of 9 is the length of one whole address marker. Both units are plain ASCII, so
        // bytes and characters agree and substr is a fair expectation.
        EXPECT_EQ(NoticeText::summary(line, 9).text, line.substr(0, 9) + "…");
    }
}

// Text within the limit is returned unchanged. Otherwise the first n characters are taken, then
// shortened to a sentence end if it comes late enough, or else to the last space. The ellipsis is
// not counted in n: ten letters cut to 9 give nine letters and the ellipsis.
TEST(NoticeTextCut, ShortensAtASentenceEndOrAWordWithEllipsis)
{
    struct Case {
        std::string text;
        int n;
        std::string result;
    };
    // In the sentence cut to 38, the full stop after Hi is far too early, so the cut falls at the
    // space after the comma, and the comma goes as well. The last case shows the lower bound: a
    // limit of 0 still keeps one character.
    const std::vector<Case> cases{
        {"abcdefghij", 10, "abcdefghij"},
        {"abcdefghij", 9, "abcdefghi…"},
        {"First sentence. Second part goes on", 20, "First sentence."},
        {"First sentence. Second part goes on", 40, "First sentence. Second part goes on"},
        {"Hi. This is a rather long sentence, with words", 38, "Hi. This is a rather long sentence…"},
        // A sentence end needs 55% of the room: 10 of 20 characters is too short.
        {"Short one. And then more words", 20, "Short one. And then…"},
        // Sentence end too early and the only space too early: the whole head stays.
        {"Ok. Supercalifragilistic", 12, "Ok. Supercal…"},
        // A full stop inside a word is no sentence end.
        {"Use v1.2 or newer ones", 12, "Use v1.2 or…"},
        // A sentence end right at the end of the head counts.
        {"Version 1. Later", 10, "Version 1."},
        // Dangling punctuation and spaces go before the ellipsis.
        {"alpha beta — gamma delta", 13, "alpha beta…"},
        {"one two( three four", 10, "one two…"},
        // Characters are grapheme clusters: a decomposed ñ and a flag are one each.
        {"An\u0303o nuevo feliz", 9, "An\u0303o nuevo…"},
        {"🇪🇸🇪🇸🇪🇸🇪🇸", 4, "🇪🇸🇪🇸🇪🇸🇪🇸"},
        {"🇪🇸🇪🇸🇪🇸🇪🇸", 3, "🇪🇸🇪🇸🇪🇸…"},
        {"abc", 0, "a…"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text + " to " + std::to_string(c.n));
        EXPECT_EQ(NoticeText::cut(c.text, c.n), c.result);
    }
}

// Blank lines at the start are skipped and the first line with text is trimmed. A following
// command is marked by a space and an ellipsis. When the line itself is cut it already ends in an
// ellipsis, so no second mark is added, and the last two cases give the same text.
TEST(NoticeTextCommand, ShowsTheFirstLineAndMarksTheRest)
{
    struct Case {
        std::optional<std::string> text;
        int limit;
        std::string result;
    };
    const std::vector<Case> cases{
        {std::nullopt, 40, ""},
        {"  \n\t\n", 40, ""},
        {"git status", 40, "git status"},
        {"   \n  git status  \ngit diff", 40, "git status …"},
        {"git commit -m 'a long message here'", 20, "git commit -m 'a…"},
        {"git commit -m 'a long message here'\necho done", 20, "git commit -m 'a…"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.value_or("(missing)"));
        EXPECT_EQ(NoticeText::command(c.text, c.limit), c.result);
    }
}

// Rounding comes before the choice of unit; otherwise 59.5 would read as 60 s instead of 1 min.
// Minutes are then rounded down, so 3599 gives 59 min, and zero minutes are left out after whole
// hours. Hours are not turned into days: 90000 / 3600 = 25 h. Negative and NaN input count as
// zero.
TEST(NoticeTextDuration, RoundsToWholeSecondsAndPicksTheUnit)
{
    const std::vector<std::pair<double, std::string>> cases{
        {-5, "0 s"},          {0.4, "0 s"},     {0.5, "1 s"},  {59, "59 s"},        {59.5, "1 min"},
        {60, "1 min"},        {3599, "59 min"}, {3600, "1 h"}, {3660, "1 h 1 min"}, {5400, "1 h 30 min"},
        {7199, "1 h 59 min"}, {90000, "25 h"},  {NAN, "0 s"},
    };
    for (const auto &[seconds, text] : cases) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(NoticeText::duration(seconds), text);
    }
}

// A message can match several lists, so their order is part of the behaviour. A rate limit message
// that mentions a connection reset is rateLimit, but a process that exited after a rate limit is
// crashed.
TEST(NoticeTextCause, FirstMatchingListInOrderDecides)
{
    // Case and accents are ignored, in composed or decomposed form. Numbers must stand alone:
    // status 500 matches, error500 does not.
    const std::vector<std::pair<std::optional<std::string>, Cause>> cases{
        {std::nullopt, Cause::other},
        {"", Cause::other},
        {"Something odd happened", Cause::other},
        {"Rate limit reached (429), connection reset", Cause::rateLimit},
        {"status 500", Cause::overloaded},
        {"error500", Cause::other},
        {"Process exited after a rate limit", Cause::crashed},
        {"Codex se cerró", Cause::crashed},
        {"El proceso termino\u0301 de forma inesperada", Cause::crashed}, // decomposed ó
        {"LÍMITE DE USO alcanzado", Cause::rateLimit},
        {"API Error: 529 Overloaded", Cause::overloaded},
        {"Credit balance is too low", Cause::billing},
        {"OAuth token has expired", Cause::auth},
        {"Please run /login", Cause::auth},
        {"Response exceeded max_output_tokens", Cause::outputLimit},
        {"Prompt is too long: 250000 tokens", Cause::contextFull},
        {"fetch failed: ECONNRESET", Cause::network},
    };
    for (const auto &[error, cause] : cases) {
        SCOPED_TRACE(error.value_or("(missing)"));
        EXPECT_EQ(NoticeText::cause(error), cause);
    }
}

// Between them the two lists hold the nine causes used in this suite, so a cause that changes
// sides fails here.
TEST(NoticeTextCause, OnlyPassingFailuresAreRetried)
{
    for (Cause cause : {Cause::overloaded, Cause::network, Cause::outputLimit})
        EXPECT_TRUE(NoticeText::retries(cause)) << static_cast<int>(cause);
    for (Cause cause :
         {Cause::rateLimit, Cause::auth, Cause::billing, Cause::contextFull, Cause::crashed, Cause::other})
        EXPECT_FALSE(NoticeText::retries(cause)) << static_cast<int>(cause);
}

// The texts are shown to the user in Spanish and compared whole, accents included. The provider's
// name enters the overloaded text, which is why that cause appears twice; the others here don't
// mention it. An unrecognised cause has no words at all, which differs from empty ones.
TEST(NoticeTextCause, WordsSayWhatEachFailureMeans)
{
    const std::vector<std::tuple<Cause, std::string_view, std::optional<std::string>>> cases{
        {Cause::overloaded, "OpenAI", "Los servidores de OpenAI están saturados. Reinténtalo en un momento."},
        {Cause::overloaded, "Claude", "Los servidores de Claude están saturados. Reinténtalo en un momento."},
        {Cause::rateLimit, "Claude", "La cuenta llegó a su límite de uso."},
        {Cause::auth, "Claude", "Hay que volver a iniciar sesión en la cuenta."},
        {Cause::billing, "OpenAI", "La cuenta tiene un problema de facturación."},
        {Cause::network, "Claude", "Se cortó la conexión a internet."},
        {Cause::outputLimit, "Claude", "La respuesta pasó del largo máximo."},
        {Cause::contextFull, "Claude", "La conversación ya no cabe. Empieza una nueva o compáctala."},
        {Cause::crashed, "OpenAI", "La sesión se cerró. Puedes reanudarla donde iba."},
        {Cause::other, "Claude", std::nullopt},
    };
    for (const auto &[cause, provider, words] : cases) {
        SCOPED_TRACE(static_cast<int>(cause));
        EXPECT_EQ(NoticeText::words(cause, provider), words);
    }
}

// Names are matched with case, so bash is not Bash and falls to other, which carries the tool's
// own name. File tools show the last part of the path, while a path given to a command is ignored.
TEST(NoticeTextAsk, ToolNamesMapToWhatTheyAskFor)
{
    using K = Ask::Kind;
    struct Case {
        std::string tool;
        std::optional<std::string> path;
        std::optional<std::string> url;
        Ask ask;
    };
    // For connectors the text is what lies between the mcp__ prefix and the next double
    // underscore, with single underscores turned into spaces. Without a second separator the rest
    // of the name is used, even when it is empty.
    const std::vector<Case> cases{
        {"Bash", "x/y", std::nullopt, {K::command, std::nullopt}},
        {"KillShell", std::nullopt, std::nullopt, {K::command, std::nullopt}},
        {"bash", std::nullopt, std::nullopt, {K::other, "bash"}},
        {"MultiEdit", "src/a.cpp", std::nullopt, {K::edit, "a.cpp"}},
        {"Edit", std::nullopt, std::nullopt, {K::edit, std::nullopt}},
        {"Write", "x/new.txt", std::nullopt, {K::create, "new.txt"}},
        {"NotebookRead", "n/b.ipynb", std::nullopt, {K::read, "b.ipynb"}},
        {"WebSearch", std::nullopt, std::nullopt, {K::webSearch, std::nullopt}},
        {"LS", std::nullopt, std::nullopt, {K::search, std::nullopt}},
        {"Agent", std::nullopt, std::nullopt, {K::subagent, std::nullopt}},
        {"mcp__tracker__create_issue", std::nullopt, std::nullopt, {K::connector, "tracker"}},
        {"mcp__my_server__x", std::nullopt, std::nullopt, {K::connector, "my server"}},
        {"mcp__solo", std::nullopt, std::nullopt, {K::connector, "solo"}},
        {"mcp__", std::nullopt, std::nullopt, {K::connector, ""}},
        {"Mystery", "a/b", std::nullopt, {K::other, "Mystery"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(NoticeText::ask(c.tool, c.path, c.url), c.ask);
    }
}

// The host is shown without user details, port or path, because it is what tells the user where
// the request goes. User details end at the last @, so p@ss doesn't leak into the host. Non-ASCII
// letters come out percent-encoded.
TEST(NoticeTextAsk, FetchNamesTheHostOrElseTheAddress)
{
    using K = Ask::Kind;
    // Text that doesn't parse, lacks a scheme or has no host, like the file address, is returned
    // whole, so the user still sees what was asked for. An empty address counts as missing.
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases{
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"https://docs.example.com/path?q=1", "docs.example.com"},
        {"https://user:p@ss@example.com:8080", "example.com"},
        {"http://[::1]:3000/x", "[::1]"},
        {"https://bücher.example/", "b%C3%BCcher.example"},
        {"not a url", "not a url"},
        {"example.com/page", "example.com/page"},
        {"file:///etc/hosts", "file:///etc/hosts"},
        {"https://bad host/", "https://bad host/"},
    };
    for (const auto &[url, host] : cases) {
        SCOPED_TRACE(url.value_or("(missing)"));
        EXPECT_EQ(NoticeText::ask("WebFetch", std::nullopt, url), (Ask{K::fetch, host}));
    }
}

// Several paths arrive in one string separated by a comma and a space. A comma without the space
// belongs to the name, so a/b,c.txt stays one file. A trailing slash is ignored, which makes
// src/dir/ show dir instead of an empty name.
TEST(NoticeTextFileName, NamesUpToTwoFilesAndMarksMore)
{
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases{
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {"plain.txt", "plain.txt"},
        {"a/b.txt", "b.txt"},
        {"src/dir/", "dir"},
        {"a/b,c.txt", "b,c.txt"},
        {"a/b.txt, c/d.txt", "b.txt, d.txt"},
        {"a/x.txt, b/y.txt, c/z.txt", "x.txt, y.txt…"},
    };
    for (const auto &[paths, name] : cases) {
        SCOPED_TRACE(paths.value_or("(missing)"));
        EXPECT_EQ(NoticeText::fileName(paths), name);
    }
}

} // namespace
