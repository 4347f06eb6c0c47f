// Qt's own folder dialog, as the app opens it where the desktop offers no chooser of its own.
#include "platform/FolderChooser.h"
#include "platform/Translations.h"
#include "support/ScopedEnv.h"
#include "support/Wait.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace corvane;

// Every word a user reads in it is Spanish, the kind of each entry included.
TEST(FolderChooser, QtsDialogSpeaksSpanishDownToTheKindOfAFolder)
{
    ASSERT_TRUE(platform::installSpanishQtTexts());
    platform::useSpanishLocale();
    // The dialog opens in the home folder, the test's own.
    ASSERT_TRUE(QDir::home().mkpath(QStringLiteral("tienda-web")));

    platform::FileDialogChooser chooser;
    chooser.chooseFolders(QStringLiteral("Agregar"), QStringLiteral("Elige las carpetas de tus proyectos"),
                          [](const QStringList &) {});
    QFileDialog *dialog = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        dialog = dialog ? dialog : qobject_cast<QFileDialog *>(widget);
    ASSERT_TRUE(dialog);
    dialog->setViewMode(QFileDialog::Detail);
    auto *details = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    ASSERT_TRUE(details);
    const QAbstractItemModel *entries = details->model();
    const auto typeOfFolder = [&] {
        const QModelIndexList found = entries->match(entries->index(0, 0, details->rootIndex()), Qt::DisplayRole,
                                                     QStringLiteral("tienda-web"), 1, Qt::MatchExactly);
        return found.isEmpty() ? QString() : found.first().siblingAtColumn(2).data().toString();
    };
    EXPECT_TRUE(test::waitUntil([&] { return !typeOfFolder().isEmpty(); }));
    EXPECT_EQ(typeOfFolder(), QStringLiteral("Carpeta"));
    EXPECT_EQ(entries->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Tipo"));

    // As it opens, every column shows its whole header: the Spanish ones are longer than the
    // English ones Qt sized them for ("Última modificación").
    QApplication::processEvents();
    const QHeaderView *header = details->header();
    int columns = 0;
    for (int i = 0; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        EXPECT_GE(header->sectionSize(i), header->sectionSizeHint(i))
            << entries->headerData(i, Qt::Horizontal).toString().toStdString();
        columns += header->sectionSize(i);
    }
    EXPECT_LE(columns, details->viewport()->width());
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
    dialog->grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/folder-dialog.png"));
    dialog->close();
}

// The desktop's own chooser is asked through the portal where Qt's portal theme is in use;
// elsewhere Qt's dialog, which picks several folders at once.
TEST(FolderChooser, TheDesktopsChooserIsUsedWhereQtsPortalThemeIs)
{
    struct Case {
        std::optional<QString> theme;
        bool desktops;
    };
    const Case cases[] = {
        {QStringLiteral("xdgdesktopportal"), true},
        {QStringLiteral("flatpak"), true},
        {QStringLiteral("gtk3"), false},
        {std::nullopt, false},
    };
    for (const Case &c : cases) {
        const test::ScopedEnv theme("QT_QPA_PLATFORMTHEME", c.theme);
        const test::ScopedEnv snap("SNAP", std::nullopt);
        EXPECT_EQ(platform::FileDialogChooser::usesDesktopChooser(), c.desktops)
            << c.theme.value_or("none").toStdString();
    }
}
