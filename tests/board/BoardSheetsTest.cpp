// The views around the board: the shortcuts sheet, the layout guide with its
// pictures, the project tabs and the notice of a narrowed board.
#include "../store/StoreFixture.h"
#include "link/Names.h"
#include "support/Unmarked.h"

#include "board/BoardLayoutCards.h"
#include "board/HiddenNotice.h"
#include "board/LayoutGuideSheet.h"
#include "board/ProjectTabs.h"
#include "board/ShortcutsSheet.h"
#include "platform/Defaults.h"
#include "store/BoardLayout.h"
#include "support/FakeRunner.h"
#include "ui/Keys.h"

#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace corvane::test {
namespace {

// Sizes the view to its own hint before grabbing it, so a caller's resize is lost. A picture that
// can't be written counts as a failure of the calling test, but the test goes on.
void save(QWidget &view, const QString &name)
{
    view.adjustSize();
    // QPixmap::save doesn't create folders, so the folder has to exist first; mkpath also succeeds
    // when it is already there.
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
    EXPECT_TRUE(view.grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/") + name + QStringLiteral(".png")));
}

class BoardSheetsTest : public StoreTest {
protected:
    // Fills the store, then sets both filters. Leaving the folder out clears that filter, so a
    // call doesn't inherit one from an earlier step.
    void narrowTo(const QString &project, std::optional<QString> folder = std::nullopt)
    {
        // Two agents need the user, one in each project. With the filter on p1 the board shows a1
        // and a2, that is 2 of 3 cards.
        Snapshot state = snapshotOf(
            {agent("a1", Status::working), agent("a2", Status::needsYou), agent("b1", Status::needsYou, "p2")},
            {project_("p1", "Tienda"), project_("p2", "Api")});
        store->apply(state);
        store->setProjectFilter(project);
        store->setFolderFilter(std::move(folder));
    }

    // The underscore keeps this helper from hiding the fixtures' project(id), which it calls to
    // get a project with its other fields filled in.
    static Project project_(const QString &id, const QString &name)
    {
        Project value = project(id);
        value.name = name;
        return value;
    }
};

TEST(ShortcutsSheet, ListsTheBoardAndTheChosenAgentInTwoColumns)
{
    const QList<ShortcutsSheet::Group> groups = ShortcutsSheet::groups();
    // The rows below are read by index, so a missing group has to end the test here.
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].title, QStringLiteral("Tablero"));
    EXPECT_EQ(groups[0].rows.size(), 11);
    EXPECT_EQ(groups[1].title, QStringLiteral("Agente elegido"));
    EXPECT_EQ(groups[1].rows.size(), 10);
    EXPECT_EQ(groups[0].rows[7].label, QStringLiteral("Acercar · Alejar"));
    // Two shortcuts share the row, parted by two spaces. The second ends in the minus sign U+2212,
    // not in a hyphen, so the text has to match that character.
    EXPECT_EQ(groups[0].rows[7].keys, QStringLiteral("Ctrl++  Ctrl+−"));
    EXPECT_EQ(groups[1].rows[0].keys, QStringLiteral("espacio"));
    EXPECT_EQ(groups[1].rows[7].keys, QStringLiteral("doble clic en su barra"));
    EXPECT_EQ(groups[1].rows[9].keys, QStringLiteral("esc"));
    // Where a terminal's program owns a row's keys, the row shows the ones that reach its command
    // from there; keys no program gets need none.
    EXPECT_EQ(groups[0].rows[10].terminalKeys, keysText(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_E)));
    EXPECT_EQ(groups[1].rows[1].terminalKeys, keysText(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_N)));
    EXPECT_EQ(groups[1].rows[8].terminalKeys,
              keysText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketLeft)) + QStringLiteral("  ")
                  + keysText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketRight)));
    for (const int plain : {2, 4, 5, 6, 7, 8, 9})
        EXPECT_TRUE(groups[0].rows[plain].terminalKeys.isEmpty()) << groups[0].rows[plain].label.toStdString();

    ShortcutsSheet sheet;
    const auto *note = sheet.findChild<QLabel *>(QStringLiteral("terminalNote"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), ShortcutsSheet::terminalNote());
    save(sheet, QStringLiteral("shortcuts"));
    // Every label and keys chip shows whole across the sheet, the terminal's keys included.
    sheet.show();
    // Positions and sizes of the labels mean something only once the window is up and its layout
    // has run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    const auto *scroll = sheet.findChild<QScrollArea *>();
    ASSERT_TRUE(scroll);
    // The viewport and the labels have different parents. Mapping both to the sheet puts their
    // rectangles in one coordinate system.
    const QRect view(scroll->viewport()->mapTo(&sheet, QPoint()), scroll->viewport()->size());
    for (const QLabel *label : scroll->widget()->findChildren<QLabel *>()) {
        const QRect shown(label->mapTo(&sheet, QPoint()), label->size());
        EXPECT_TRUE(view.left() <= shown.left() && shown.right() <= view.right()) << label->text().toStdString();
        // Lying inside the viewport is not enough: a label squeezed below its size hint would
        // still cut its text.
        EXPECT_GE(shown.width(), label->sizeHint().width()) << label->text().toStdString();
    }
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
}

TEST_F(BoardSheetsTest, TheGuideStoresALayoutOnlyWhenConfirmed)
{
    // Stored before the sheet is built, because the sheet is expected to open with the stored
    // layout already picked.
    BoardLayouts::store(defaults, BoardLayout::columns);
    LayoutGuideSheet guide(*store);
    EXPECT_EQ(guide.cards()->layout(), BoardLayout::columns);
    EXPECT_EQ(guide.confirmButton()->text(), QStringLiteral("Usar Columnas"));
    save(guide, QStringLiteral("layout-guide"));

    guide.cards()->card(3)->click();
    EXPECT_EQ(guide.confirmButton()->text(), QStringLiteral("Usar Por estado"));
    EXPECT_EQ(BoardLayouts::current(defaults), BoardLayout::columns) << "picking only changes the choice";
    guide.laterButton()->click();
    EXPECT_EQ(BoardLayouts::current(defaults), BoardLayout::columns);

    // The first guide was dismissed with its later button, so confirming is tried on a fresh one,
    // which must then write zones over columns.
    LayoutGuideSheet again(*store);
    again.cards()->card(1)->click();
    again.confirmButton()->click();
    EXPECT_EQ(BoardLayouts::current(defaults), BoardLayout::zones);
}

TEST(LayoutPictures, KeepHeightsAndStretchWidthsWithTheBox)
{
    // A card of the free picture at (10, 10), 30 × 22: doubled across, the same down.
    for (const double scale : {1.0, 2.0}) {
        QImage image(int(170 * scale), 78, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        BoardLayoutCards::paintPicture(painter, QRectF(0, 0, 170 * scale, 78), BoardLayout::free, false);
        painter.end();
        // The point (2, 2) lies outside the card, which starts at (10, 10), so it gives the
        // background of this very picture to compare with.
        const QColor ground = image.pixelColor(2, 2);
        // At scale 1 the card spans x 10 to 40 and at scale 2 x 20 to 80, so x 25 and x 50 are its
        // middle. In y it spans 10 to 32 at both, with its middle at 21.
        EXPECT_NE(image.pixelColor(int(25 * scale), 21), ground) << scale;
        EXPECT_EQ(image.pixelColor(int(25 * scale), 36), ground) << scale << ": the card ends at y 32";
        EXPECT_EQ(image.pixelColor(int(44 * scale), 21), ground) << scale << ": and at x 40 of 170";
    }
}

TEST_F(BoardSheetsTest, TheNoticeNamesTheFilterAndCountsTheShownCards)
{
    narrowTo("p1");
    EXPECT_EQ(HiddenNotice::path(*store), Names::inLine("Tienda"));
    store->setFolderFilter(QStringLiteral("/work/p1/api"));
    EXPECT_EQ(HiddenNotice::path(*store), Names::inLine("Tienda") + " › " + Names::inLine("api"));
    // A project id the store doesn't know adds no name and no separator to the path; the folder
    // filter survives the change and stands alone.
    store->setProjectFilter(QStringLiteral("gone"));
    EXPECT_EQ(HiddenNotice::path(*store), Names::inLine("api"));
    store->setFolderFilter(std::nullopt);
    store->setProjectFilter(QStringLiteral("p1"));

    HiddenNotice notice(*store);
    EXPECT_EQ(notice.text(), "Mostrando " + Names::inLine("Tienda") + " · 2 de 3 tarjetas");
    save(notice, QStringLiteral("hidden-notice"));
    notice.showAllButton()->click();
    EXPECT_FALSE(store->projectFilter.peek());
    EXPECT_FALSE(store->folderFilter.peek());

    // The noun follows the total and not the shown count: one card in all gives "tarjeta", while
    // none or two give "tarjetas", even with one shown.
    const std::tuple<int, int, const char *> counts[] = {
        {0, 0, "0 de 0 tarjetas"}, {0, 1, "0 de 1 tarjeta"}, {1, 2, "1 de 2 tarjetas"}};
    for (const auto &[shown, total, text] : counts)
        EXPECT_EQ(HiddenNotice::countText(shown, total), QString::fromUtf8(text));
}

// Over a narrow board a long project name is cut with "…"; the count and the button stay whole.
TEST_F(BoardSheetsTest, TheNoticeCutsALongPathToStayOnTheBoard)
{
    narrowTo("p1");
    // Changes a copy of the current snapshot and applies it again. The filter still points at p1,
    // so the notice picks up the long name.
    Snapshot state = store->snapshot.peek();
    state.projects[0].name = QStringLiteral("tienda-en-línea-de-productos-artesanales-del-norte-y-del-sur");
    store->apply(state);
    HiddenNotice notice(*store);
    EXPECT_EQ(notice.shownText(), notice.text()) << "whole while nothing limits it";
    const int natural = notice.sizeHint().width();
    // The limit is taken from the measured width, so the test doesn't depend on the font of the
    // machine it runs on.
    notice.fitWithin(natural - 120);
    EXPECT_LE(notice.sizeHint().width(), natural - 120) << notice.shownText().toStdString() << " " << natural;
    // Compares just the beginning of the path, since the place of the cut depends on the font.
    EXPECT_TRUE(notice.shownText().startsWith("Mostrando " + Names::inLine("tienda-en-línea").chopped(1)));
    EXPECT_TRUE(unmarked(notice.shownText()).endsWith(QStringLiteral("… · 2 de 3 tarjetas")))
        << notice.shownText().toStdString();
    save(notice, QStringLiteral("hidden-notice-cut"));
    // Giving room back must restore the full text, so a cut may not overwrite the path it was made
    // from.
    notice.fitWithin(natural + 50);
    EXPECT_EQ(notice.shownText(), notice.text()) << "whole again with room";
}

TEST_F(BoardSheetsTest, TabsCountEachProjectsAgentsAndChooseTheFilter)
{
    narrowTo("p2");
    ProjectTabs tabs(*store);
    tabs.resize(700, tabs.height());
    tabs.show();
    const QList<ProjectTab *> all = tabs.tabs();
    ASSERT_EQ(all.size(), 3);
    EXPECT_FALSE(all[0]->chosen());
    // The first tab stands for the whole board. It counts 3 agents with 2 waiting although the
    // filter is on p2, so the numbers don't follow the filter.
    EXPECT_EQ(all[0]->count(), 3);
    EXPECT_EQ(all[0]->waiting(), 2);
    EXPECT_TRUE(all[2]->chosen());
    EXPECT_EQ(all[2]->toolTip(), QStringLiteral("1 te espera"));
    EXPECT_EQ(all[1]->toolTip(), QStringLiteral("1 te espera"));
    EXPECT_EQ(ProjectTab::waitingText(4), QStringLiteral("4 te esperan"));
    save(tabs, QStringLiteral("project-tabs"));

    all[1]->click();
    EXPECT_EQ(store->projectFilter.peek(), std::optional<QString>("p1"));
    // The filter changes with the click, the tab's mark may follow later. The tabs are asked for
    // again at each try, which holds even if the strip has replaced them.
    EXPECT_TRUE(waitUntil([&] { return tabs.tabs()[1]->chosen(); }));
    tabs.tabs()[0]->click();
    EXPECT_FALSE(store->projectFilter.peek());
    // Ctrl+O is a terminal program's: the tooltip names the key that reaches it from one too.
    EXPECT_EQ(
        tabs.addButton()->toolTip(),
        QStringLiteral("Agregar proyecto (Ctrl+O o %1)").arg(keysText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G))));

    // Only a strip too narrow for its tabs fades out at its end.
    EXPECT_FALSE(tabs.overflows());
    tabs.resize(160, tabs.height());
    EXPECT_TRUE(tabs.overflows());
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
    // Grabbed here and not through save(), whose adjustSize would undo the width of 160 that the
    // picture is about.
    tabs.grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/project-tabs-narrow.png"));
    // A filter set elsewhere scrolls its tab to the middle.
    store->setProjectFilter(QStringLiteral("p2"));
    // The tab of p2 is the last of three, so bringing it to the middle has to move the scroll bar
    // away from 0.
    EXPECT_TRUE(waitUntil([&] { return tabs.horizontalScrollBar()->value() > 0; }));
}

} // namespace
} // namespace corvane::test
