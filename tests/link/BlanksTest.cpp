/*
 * Checks that trimmedOfBlanks removes spaces and tabs from the two ends of a text and keeps inner
 * blanks, line breaks and no-break spaces.
 */
#include "link/Blanks.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(Blanks, TrimsSpacesAndTabsAtBothEndsOnly)
{
    const struct {
        QString text;
        QString trimmed;
    } cases[] = {
        {QStringLiteral(" \t hola \t"), QStringLiteral("hola")},
        {QStringLiteral("dos  palabras"), QStringLiteral("dos  palabras")},
        // A line break is part of what was typed, not a blank.
        {QStringLiteral(" \nhola\n "), QStringLiteral("\nhola\n")},
        {QStringLiteral(" \t "), QString()},
        {QString(), QString()},
        {QStringLiteral("\u00a0nbsp"), QStringLiteral("\u00a0nbsp")},
    };
    // A null QString equals an empty one, so the empty results match either.
    for (const auto &c : cases)
        EXPECT_EQ(trimmedOfBlanks(c.text), c.trimmed) << c.text.toStdString();
}
