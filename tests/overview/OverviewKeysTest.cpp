#include "overview/OverviewKeys.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Two sections: a row of three tiles, then (after a section title) a row of two.
const QStringList tiles{"a", "b", "c", "d", "e"};
const QHash<QString, QRectF> frames{
    {"a", {0, 0, 100, 80}},   {"b", {116, 0, 100, 80}},   {"c", {232, 0, 100, 80}},
    {"d", {0, 140, 100, 80}}, {"e", {116, 140, 100, 80}},
};

TEST(OverviewKeys, arrowsMoveAsScored)
{
    struct Case {
        Arrow arrow;
        std::optional<QString> marked;
        std::optional<QString> next;
    };
    const QList<Case> cases{
        {Arrow::down, std::nullopt, "a"}, // nothing marked: the first tile, no further
        {Arrow::right, QStringLiteral("gone"), "a"},
        {Arrow::left, QStringLiteral("a"), std::nullopt}, // no wrap
        {Arrow::right, QStringLiteral("e"), std::nullopt},
        {Arrow::right, QStringLiteral("c"), "d"}, // across sections in list order
        {Arrow::down, QStringLiteral("c"), "e"}, // nearest below in the next section
        {Arrow::down, QStringLiteral("b"), "e"},
        {Arrow::up, QStringLiteral("d"), "a"},
        {Arrow::up, QStringLiteral("b"), std::nullopt}, // top row
        {Arrow::down, QStringLiteral("d"), std::nullopt}, // bottom row
    };
    for (const Case &c : cases)
        EXPECT_EQ(nextMark(c.arrow, tiles, frames, c.marked), c.next)
            << int(c.arrow) << " from " << c.marked.value_or("none").toStdString();
    EXPECT_EQ(nextMark(Arrow::down, {}, frames, std::nullopt), std::nullopt);
}

TEST(OverviewKeys, tilesWithoutFramesAreNeverCandidatesAndTiesGoToTheEarlier)
{
    QHash<QString, QRectF> laid = frames;
    laid.remove("e");
    EXPECT_EQ(nextMark(Arrow::down, tiles, laid, QStringLiteral("c")), "d");
    // "d" and "e" stand equally far below the middle of "a" and "b".
    const QHash<QString, QRectF> tie{{"m", {58, 0, 100, 80}}, {"d", {0, 140, 100, 80}}, {"e", {116, 140, 100, 80}}};
    EXPECT_EQ(nextMark(Arrow::down, {"m", "e", "d"}, tie, QStringLiteral("m")), "e");
    EXPECT_EQ(nextMark(Arrow::left, tiles, laid, QStringLiteral("e")), "a"); // a mark without a frame restarts
}

TEST(OverviewKeys, searchTypingTakesLettersDigitsAndPunctuation)
{
    for (const char *typed : {"a", "Ñ", "7", "-", "/", "@", "¿"})
        EXPECT_TRUE(searchTyping(QString::fromUtf8(typed))) << typed;
    for (const char *typed : {"+", "$", " ", "", "\t"})
        EXPECT_FALSE(searchTyping(QString::fromUtf8(typed))) << typed;
}

} // namespace
