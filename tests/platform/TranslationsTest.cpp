#include "platform/Translations.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLocale>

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

// Qt's own file dialog, used where the desktop offers none, names kinds of entries in its
// "Tipo" column through the file-icon provider: a folder is a "Carpeta".
TEST(Translations, TheFileDialogNamesAFolderInSpanish)
{
    ASSERT_TRUE(corvane::platform::installSpanishQtTexts());
    const QAbstractFileIconProvider provider;
    EXPECT_EQ(provider.type(QFileInfo(QDir::tempPath())), QStringLiteral("Carpeta"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Drive"), QStringLiteral("Unidad"));
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Nothing of Qt's"),
              QStringLiteral("Nothing of Qt's"));
}

// Day names, dates and lists that the app formats through the default locale read Spanish on
// a desktop set to any language.
TEST(Translations, TheDefaultLocaleIsSpanish)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    corvane::platform::useSpanishLocale();
    const QLocale spanish;
    QLocale::setDefault(before);
    EXPECT_EQ(spanish.language(), QLocale::Spanish);
    EXPECT_EQ(spanish.dayName(7, QLocale::ShortFormat), QStringLiteral("dom"));
    EXPECT_EQ(spanish.createSeparatedList({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a y b"));
}
