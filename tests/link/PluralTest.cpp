/*
 * Checks the Spanish texts for the counts 0, 1 and 2, both from the helpers with fixed wording and
 * from the general function that is handed its two forms.
 */
#include "link/Plural.h"

#include <gtest/gtest.h>

using namespace corvane;

// One is singular; every other count, none included, is plural.
TEST(Plural, OneIsSingularEveryOtherCountPlural)
{
    struct Row {
        qint64 count;
        const char *agents;
        const char *waiting;
        const char *fresh;
        const char *lines;
    };
    const Row rows[] = {
        {0, "0 agentes", "0 te esperan", "0 nuevos", "+0 líneas"},
        {1, "1 agente", "1 te espera", "1 nuevo", "+1 línea"},
        {2, "2 agentes", "2 te esperan", "2 nuevos", "+2 líneas"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(Plural::agents(row.count), QString::fromUtf8(row.agents));
        EXPECT_EQ(Plural::waiting(row.count), QString::fromUtf8(row.waiting));
        EXPECT_EQ(Plural::fresh(row.count), QString::fromUtf8(row.fresh));
        // The singular is used as it stands, while %1 in the plural takes the count: 1 gives "+1
        // línea" and 0 gives "+0 líneas".
        EXPECT_EQ(Plural::of(row.count, QStringLiteral("+1 línea"), QStringLiteral("+%1 líneas")),
                  QString::fromUtf8(row.lines));
    }
}
