/*
 * Checks the Markdown reader in three stages: markdownBlocks splits a message into blocks,
 * markdownInline splits text into styled runs, and inlineHtml turns those runs into HTML. Small
 * builders make the expected values, so that a case reads as source text beside its result. The
 * block cases are a parameterised suite, one named test per case, while the inline cases run in
 * loops inside single tests.
 */
#include "overview/Markdown.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace corvane;
using Kind = MarkdownBlock::Kind;

namespace {

// Names only the kind and the text; the other fields keep their defaults, so the comparison also
// expects no level, marker or rows.
MarkdownBlock block(Kind kind, const QString &text)
{
    return {.kind = kind, .text = text};
}
MarkdownBlock heading(int level, const QString &text)
{
    return {.kind = Kind::heading, .level = level, .text = text};
}
// The marker is kept as typed, with its "." or ")", and nullopt stands for a bullet. A task box is
// no field of its own: "[ ] hacer" is expected as the text "☐ hacer".
MarkdownBlock item(const QString &text, std::optional<QString> ordered = std::nullopt)
{
    return {.kind = Kind::item, .text = text, .ordered = std::move(ordered)};
}
// The header is simply the first row, the separator line is left out, and rows may differ in
// length.
MarkdownBlock table(QList<QStringList> rows)
{
    return {.kind = Kind::table, .rows = std::move(rows)};
}

// The name goes through caseName to become the test's name. GoogleTest wants those names unique
// within a suite, so two cases must not come out alike.
struct BlockCase {
    const char *name;
    QString text;
    QList<MarkdownBlock> blocks;
};

class MarkdownBlocksTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(MarkdownBlocksTest, readsLines)
{
    EXPECT_EQ(markdownBlocks(GetParam().text), GetParam().blocks);
}

// Short names for the table below. The other kinds have none because the builders heading, item
// and table already take those names.
const Kind paragraph = Kind::paragraph;
const Kind quote = Kind::quote;
const Kind code = Kind::code;

// Some limits these cases fix: seven "#" make a paragraph, not a heading; "12)" starts an item but
// the four digits of "1234." do not; "- - -" is an item with the text "- -", because the list
// marker wins over the rule, while "---" leaves no block. A "~~~" line closes a fence opened with
// backticks, and an unclosed fence runs to the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownBlocksTest,
    ::testing::Values(
        BlockCase{"empty", QString(), {}},
        BlockCase{"headings",
                  "# Uno\n## Dos ##\n#nope\n####### siete",
                  {heading(1, "Uno"), heading(2, "Dos ##"), block(paragraph, "#nope ####### siete")}},
        BlockCase{"bullets and boxes",
                  "- uno\n* [ ] hacer\n+ [X] hecho\n  - sangrado",
                  {item("uno"), item("☐ hacer"), item("☑ hecho"), item("sangrado")}},
        BlockCase{"numbered",
                  "12) doce\n1. uno\n1234. no",
                  {item("doce", "12)"), item("uno", "1."), block(paragraph, "1234. no")}},
        BlockCase{"list item before rule", "- - -\n---\n***\n___", {item("- -")}},
        BlockCase{"quotes", "> > citado\n> otra\n>", {block(quote, "citado"), block(quote, "otra"), block(quote, "")}},
        BlockCase{"paragraphs join and split",
                  "uno\ndos\ntres\n\ncuatro",
                  {block(paragraph, "uno dos tres"), block(paragraph, "cuatro")}},
        // Each newline character ends a line by itself: CR LF leaves an empty line between.
        BlockCase{"CR LF ends a paragraph",
                  "uno\r\ndos\r\n\r\ntres",
                  {block(paragraph, "uno"), block(paragraph, "dos"), block(paragraph, "tres")}},
        BlockCase{"CR LF in code keeps its empty lines", "```\r\na\r\n```", {block(code, "\na\n")}},
        BlockCase{"lone CR and line separators break too", "uno\rdos\u2028tres", {block(paragraph, "uno dos tres")}},
        BlockCase{"table", "| a | b |\n|:--|--:|\n| 1 | 2 | 3 |", {table({{"a", "b"}, {"1", "2", "3"}})}},
        BlockCase{"separator rows leave nothing", "|||\n| |", {}},
        BlockCase{"text ends a table, a row ends a paragraph",
                  "antes\n|a|\ndespués",
                  {block(paragraph, "antes"), table({{"a"}}), block(paragraph, "después")}},
        BlockCase{"fenced code keeps indentation",
                  "```cpp\n  int a;\n    b();\n~~~ tail",
                  {block(code, "  int a;\n    b();")}},
        BlockCase{"unclosed fence", "texto\n```\nuno\n\ndos", {block(paragraph, "texto"), block(code, "uno\n\ndos")}},
        BlockCase{"fence on the last line", "```", {block(code, "")}},
        BlockCase{"unicode spaces trimmed", "\u00a0\t# Título\u3000", {heading(1, "Título")}}),
    [](const auto &info) { return test::caseName(info.param.name); });

InlineRun plain(const QString &text)
{
    return {.text = text};
}

// A mark without its partner stays in the text as typed. So do underscores inside a word, stars
// with spaces around them and single tildes.
TEST(MarkdownInline, stylesMatchedMarksAndKeepsTheRest)
{
    struct Case {
        QString text;
        QList<InlineRun> runs;
    };
    const QList<Case> cases{
        {"a **b** c", {plain("a "), {.text = "b", .strong = true}, plain(" c")}},
        {"*x* _y_", {{.text = "x", .emphasis = true}, plain(" "), {.text = "y", .emphasis = true}}},
        {"***z***", {{.text = "z", .strong = true, .emphasis = true}}},
        {"~~no~~ ~si~", {{.text = "no", .strike = true}, plain(" ~si~")}},
        {"snake_case_name", {plain("snake_case_name")}},
        {"2 * 3 * 4", {plain("2 * 3 * 4")}},
        {"**abierto", {plain("**abierto")}},
        {"`a *b*` y ``c`d``", {{.text = "a *b*", .code = true}, plain(" y "), {.text = "c`d", .code = true}}},
        {"`sin cierre", {plain("`sin cierre")}},
        {"\\*literal\\*", {plain("*literal*")}},
        {"  dos  espacios ", {plain("  dos  espacios ")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(markdownInline(c.text), c.runs) << c.text.toStdString();
}

TEST(MarkdownInline, linksOpenOnlyOverHttp)
{
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(markdownInline(u"ver [doc](https://ejemplo.es/a) ya"),
              (QList<InlineRun>{plain("ver "), {.text = "doc", .link = "https://ejemplo.es/a"}, plain(" ya")}));
    EXPECT_EQ(markdownInline(u"<http://ejemplo.es>"),
              (QList<InlineRun>{{.text = "http://ejemplo.es", .link = "http://ejemplo.es"}}));
    // Only the absence of a link is checked here, so the wording left for a refused target may
    // change freely.
    for (const char *other : {"[x](javascript:alert(1))", "[x](file:///etc/passwd)", "[x](ejemplo)"}) {
        const QList<InlineRun> runs = markdownInline(QString::fromUtf8(other));
        for (const InlineRun &run : runs)
            EXPECT_TRUE(run.link.isEmpty()) << other;
    }
    EXPECT_EQ(markdownInline(u"<ftp://x>"), QList<InlineRun>{plain("<ftp://x>")});
}

TEST(MarkdownInline, htmlEscapesTextAndKeepsSpaces)
{
    // The typed "<b>" must come out escaped while "**x**" becomes a real tag. The two spaces
    // survive in the HTML, and pre-wrap makes them show.
    const QString html = inlineHtml(markdownInline(u"<b>  & **x**"));
    EXPECT_TRUE(html.contains(u"&lt;b&gt;  &amp; <b>x</b>")) << html.toStdString();
    EXPECT_TRUE(html.contains(u"pre-wrap"));
}

} // namespace
