#include "platform/Translations.h"

#include <QCoreApplication>
#include <QKeySequence>

#include <gtest/gtest.h>

// Standard buttons and menus that Qt draws itself must not break into English, and every
// shortcut has the one spelling that menus and tooltips share.
TEST(Translations, QtsOwnTextsComeInSpanishWithShortModifierNames)
{
    ASSERT_TRUE(corvane::platform::installSpanishQtTexts());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Close"), QStringLiteral("Cerrar"));

    const std::pair<QKeySequence, const char *> shortcuts[] = {
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), "Ctrl+Mayús+N"},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E), "Ctrl+Alt+E"},
        {QKeySequence(Qt::CTRL | Qt::Key_K), "Ctrl+K"},
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), "Ctrl++"},
    };
    for (const auto &[keys, text] : shortcuts)
        EXPECT_EQ(keys.toString(QKeySequence::NativeText), QString::fromUtf8(text));
}
