#include "platform/Translations.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// Standard buttons and menus that Qt draws itself must not break into English.
TEST(Translations, QtsOwnTextsComeInSpanish)
{
    ASSERT_TRUE(corvane::platform::installSpanishQtTexts());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Close"), QStringLiteral("Cerrar"));
}
