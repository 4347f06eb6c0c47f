/*
 * Checks that pageLanguage gives "en" when the first preferred language is English, with or
 * without a region, and "es" for the other lists: English in second place, French alone, or no
 * preference at all.
 */
#include "link/PageLanguage.h"

#include <gtest/gtest.h>

using namespace corvane;

TEST(PageLanguage, IsEnglishOnlyWhenTheFirstPreferenceIs)
{
    const std::pair<QStringList, QString> cases[] = {
        {{QStringLiteral("en-GB"), QStringLiteral("es")}, QStringLiteral("en")},
        {{QStringLiteral("en")}, QStringLiteral("en")},
        {{QStringLiteral("es-ES"), QStringLiteral("en-US")}, QStringLiteral("es")},
        {{QStringLiteral("fr-FR")}, QStringLiteral("es")},
        {{}, QStringLiteral("es")},
    };
    for (const auto &[preferred, language] : cases)
        EXPECT_EQ(pageLanguage(preferred), language) << preferred.join(u',').toStdString();
}
