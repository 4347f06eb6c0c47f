// The card's hand-made controls and its shell drawer: what they report and how they are laid out.

#include "../ui/Render.h"

#include "card/AgentMenu.h"
#include "card/ClickTarget.h"
#include "card/CorvaneTerminal.h"
#include "card/DragStrip.h"
#include "card/QuickChip.h"
#include "card/QuickKeys.h"
#include "card/RestingShell.h"
#include "card/ResumeOverlay.h"
#include "card/ShellDrawer.h"
#include "card/Shield.h"
#include "card/TerminalConnection.h"
#include "link/Agent.h"
#include "ui/Keys.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace {

// Sends one mouse event; the global position is the local one, which is all the controls compare.
bool mouse(QWidget *widget, QEvent::Type type, QPointF at, Qt::MouseButtons held = Qt::LeftButton)
{
    // A move changes no button, so it carries none of its own; `held` says which are still down.
    // Its default is the left button, so a release has to pass Qt::NoButton for it.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, at, button, held, Qt::NoModifier);
    // sendEvent delivers before it returns, so the event can live on the stack and its accepted
    // flag is final when it is read.
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

// Records what a drag strip reports, in order.
struct StripLog {
    // The handlers capture this object's address, so the log has to stay where it was built and no
    // event may reach the strip after the log is gone. Each test declares it after the strip.
    explicit StripLog(DragStrip &strip)
    {
        strip.onPress = [this] { calls << QStringLiteral("press"); };
        strip.onDoubleAt = [this](QPointF at) { calls << QStringLiteral("double %1,%2").arg(at.x()).arg(at.y()); };
        // Numbers go through QString::arg, which writes a whole double without decimals: a width
        // of 4.0 reads "drag 4,0", so the expected strings stay short.
        strip.onDrag = [this](QSizeF by) { calls << QStringLiteral("drag %1,%2").arg(by.width()).arg(by.height()); };
        strip.onRelease = [this] { calls << QStringLiteral("release"); };
        strip.onCancel = [this] { calls << QStringLiteral("cancel"); };
        strip.onClickAt = [this](QPointF at) { calls << QStringLiteral("click %1,%2").arg(at.x()).arg(at.y()); };
    }
    QStringList calls;
};

} // namespace

TEST(DragStripTest, ShortMovesAreClicksLongerOnesDrags)
{
    DragStrip strip;
    strip.resize(300, 46);
    StripLog log(strip);

    mouse(&strip, QEvent::MouseButtonPress, {10, 10});
    // Three points to the right is still a click. It is reported where the button came up, 13,10,
    // not where it went down, and there is no "release" beside it.
    mouse(&strip, QEvent::MouseMove, {13, 10});
    mouse(&strip, QEvent::MouseButtonRelease, {13, 10}, Qt::NoButton);
    EXPECT_EQ(log.calls, QStringList({"press", "click 13,10"}));

    // The same strip takes the second gesture, so anything left over from the click would show up
    // in the new log.
    log.calls.clear();
    mouse(&strip, QEvent::MouseButtonPress, {10, 10});
    // Four points are enough to drag. Each report is the whole way from the press at 10,10, not
    // the step since the last move: 20,25 gives 10,15, where the step from 14,10 would be 6,15.
    mouse(&strip, QEvent::MouseMove, {14, 10});
    mouse(&strip, QEvent::MouseMove, {20, 25});
    mouse(&strip, QEvent::MouseButtonRelease, {20, 25}, Qt::NoButton);
    EXPECT_EQ(log.calls, QStringList({"press", "drag 4,0", "drag 10,15", "release"}));
}

// Once dragging, the strip follows the pointer wherever its events go, and the drag ends once,
// however it ends: the button coming up over another widget, a move that comes with the button
// up or a new press (the release went where the application did not see it), or Escape, which
// takes it back and is the drag's alone. Nothing moves it afterwards.
TEST(DragStripTest, ADragEndsOnceWhereverItEnds)
{
    // Set by the Escape case alone and read after the loop, so it has to outlive the cases that
    // capture it by reference.
    bool escapeTaken = false;
    // `end` is handed the other widget, not the strip, so each ending has to be noticed away from
    // the strip.
    struct Case {
        const char *ending;
        std::function<void(QWidget &)> end;
        const char *reported;
    };
    const Case cases[] = {
        {"let go elsewhere",
         [](QWidget &w) {
             mouse(&w, QEvent::MouseButtonRelease, {30, 40}, Qt::NoButton);
         },
         "release"},
        {"moved with the button up",
         [](QWidget &w) {
             // Qt::NoButton as the held buttons is what tells this move from an ordinary drag
             // step; with the default it would count as one more "drag".
             mouse(&w, QEvent::MouseMove, {90, 90}, Qt::NoButton);
         },
         "release"},
        {"pressed again",
         [](QWidget &w) {
             // The new press only closes the old drag: the expected log holds one "press", the one
             // that began it.
             mouse(&w, QEvent::MouseButtonPress, {90, 90});
         },
         "release"},
        {"Escape",
         [&](QWidget &w) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(&w, &escape);
             // A widget that does not want the key ignores it: it never got there.
             escapeTaken = escape.isAccepted();
         },
         "cancel"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ending);
        // Each case gets a fresh strip, so a drag that one ending failed to close cannot leak into
        // the next.
        DragStrip strip;
        strip.resize(300, 46);
        QWidget elsewhere;
        StripLog log(strip);
        mouse(&strip, QEvent::MouseButtonPress, {10, 10});
        // This move never goes to the strip itself, yet it has to start the drag: from 10,10 to
        // 30,40 is the "drag 20,30" expected below.
        mouse(&elsewhere, QEvent::MouseMove, {30, 40});
        EXPECT_TRUE(strip.dragging());
        c.end(elsewhere);
        EXPECT_FALSE(strip.dragging()) << "the drag is over";
        // A late move elsewhere and a late release on the strip itself. Either would add a second
        // ending, a click or another drag to the log if the strip still held on to the finished
        // gesture.
        mouse(&elsewhere, QEvent::MouseMove, {60, 60});
        mouse(&strip, QEvent::MouseButtonRelease, {60, 60}, Qt::NoButton);
        EXPECT_EQ(log.calls, QStringList({"press", "drag 20,30", c.reported}));
    }
    EXPECT_TRUE(escapeTaken);
}

TEST(DragStripTest, DoubleClickReportsTwoPressesAndOneDouble)
{
    DragStrip strip;
    strip.resize(300, 46);
    StripLog log(strip);
    // Qt sends a double click in place of the second press, so the whole sequence is press,
    // release, double click, release. The strip reports the third event as both a press and a
    // double, and the last release as nothing, neither "click" nor "release".
    mouse(&strip, QEvent::MouseButtonPress, {20, 8});
    mouse(&strip, QEvent::MouseButtonRelease, {20, 8}, Qt::NoButton);
    mouse(&strip, QEvent::MouseButtonDblClick, {21, 9});
    mouse(&strip, QEvent::MouseButtonRelease, {21, 9}, Qt::NoButton);
    EXPECT_EQ(log.calls, QStringList({"press", "click 20,8", "press", "double 21,9"}));
}

TEST(ShieldTest, DoubleClickIsOnePressAndOneDouble)
{
    // Unlike the drag strip, the shield does not report a press for the double click event when it
    // has a double handler: the one "press" in the log comes from the first click.
    Shield shield;
    QStringList calls;
    shield.onPress = [&] { calls << QStringLiteral("press"); };
    shield.onDouble = [&] { calls << QStringLiteral("double"); };
    // The press has to be accepted, since Qt offers an ignored mouse event to the parent widget.
    EXPECT_TRUE(mouse(&shield, QEvent::MouseButtonPress, {5, 5}));
    mouse(&shield, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton);
    mouse(&shield, QEvent::MouseButtonDblClick, {5, 5});
    // The second release is not passed on.
    EXPECT_TRUE(mouse(&shield, QEvent::MouseButtonRelease, {5, 5}, Qt::NoButton));
    EXPECT_EQ(calls, QStringList({"press", "double"}));

    // Without a double handler the second click is a press.
    shield.onDouble = nullptr;
    // Clearing the log leaves only what the double click reports once its handler is gone; the
    // click is not lost but falls back to onPress.
    calls.clear();
    mouse(&shield, QEvent::MouseButtonDblClick, {5, 5});
    EXPECT_EQ(calls, QStringList({"press"}));
}

TEST(ClickTargetTest, ReportsItselfOnPress)
{
    ClickTarget target(QStringLiteral("Cuenta"));
    EXPECT_EQ(target.toolTip(), QStringLiteral("Cuenta"));
    EXPECT_EQ(target.accessibleName(), QStringLiteral("Cuenta"));
    ClickTarget *pressed = nullptr;
    // The handler is given the target that was pressed, so one handler can serve several. The
    // press alone reports; no release is sent here.
    target.onPress = [&](ClickTarget *which) { pressed = which; };
    mouse(&target, QEvent::MouseButtonPress, {0, 0});
    EXPECT_EQ(pressed, &target);
}

TEST(QuickChipTest, SizeFontAndPress)
{
    // The third argument marks the title as code, which selects the system's fixed font at 12
    // pixels; the other chip, without it, is set at 13.
    QuickChip command(QStringLiteral("/compact"), std::nullopt, true, QStringLiteral("Resume"));
    EXPECT_EQ(command.font().family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    EXPECT_EQ(command.font().pixelSize(), 12);
    // The width comes from the real font metrics, rounded up, so the test holds for whichever
    // fixed font the system has. The chip adds 20 to it.
    const int label = qCeil(QFontMetricsF(command.font()).horizontalAdvance(QStringLiteral("/compact")));
    EXPECT_EQ(command.sizeHint(), QSize(label + 20, 28));

    QuickChip key(QStringLiteral("Último mensaje"), QStringLiteral("arrow.up"), false, QStringLiteral("Manda ↑"));
    EXPECT_EQ(key.font().pixelSize(), 13);
    const int keyLabel = qCeil(QFontMetricsF(key.font()).horizontalAdvance(QStringLiteral("Último mensaje")));
    // With a symbol the chip is 37 wider than its label, 17 more than the one without. The height
    // stays 28.
    EXPECT_EQ(key.sizeHint(), QSize(keyLabel + 37, 28));
    EXPECT_EQ(key.toolTip(), QStringLiteral("Manda ↑"));

    int presses = 0;
    key.onPress = [&] { ++presses; };
    // A mouse press, Space and Return count once each, although keyClick sends both a press and a
    // release. The letter A adds nothing, which leaves three.
    mouse(&key, QEvent::MouseButtonPress, {5, 5});
    QTest::keyClick(&key, Qt::Key_Space);
    QTest::keyClick(&key, Qt::Key_Return);
    QTest::keyClick(&key, Qt::Key_A);
    EXPECT_EQ(presses, 3);
}

TEST(RestingShellTest, FolderLabel)
{
    RestingShell rest;
    rest.resize(360, 80);
    rest.show();
    // The path is built from the real home directory, so the shortening to ~ is checked on any
    // machine.
    rest.showFolder(QDir::homePath() + QStringLiteral("/code/corvane"));
    EXPECT_EQ(rest.folderText(), QStringLiteral("~/code/corvane"));
    EXPECT_EQ(rest.folderFrame().x(), 16);
    // The label keeps 16 at either side: 360 - 2 × 16 = 328.
    EXPECT_EQ(rest.folderFrame().width(), 328);
    rest.resize(20, 80);
    // 20 - 32 would be -12; the width stops at zero instead of turning negative.
    EXPECT_EQ(rest.folderFrame().width(), 0);
    bool woken = false;
    rest.onPress = [&] { woken = true; };
    mouse(&rest, QEvent::MouseButtonPress, {5, 5});
    EXPECT_TRUE(woken);
}

TEST(ResumeOverlayTest, StatusAndWhy)
{
    ResumeOverlay overlay;
    Agent agent;
    agent.status = Status::stopped;
    // The text passed in has to be left out for a stopped agent: only the title is shown.
    overlay.describe(agent, QStringLiteral("no se usa"));
    EXPECT_EQ(overlay.title(), QStringLiteral("Detenido"));
    EXPECT_FALSE(overlay.detailShown());

    agent.status = Status::error;
    agent.detail = QStringLiteral("salida 1");
    // For an error the text passed in wins over the agent's own detail, "salida 1", which is set
    // here so that the choice is visible.
    overlay.describe(agent, QStringLiteral("Se acabó el crédito."));
    EXPECT_EQ(overlay.title(), QStringLiteral("Error"));
    EXPECT_EQ(overlay.detail(), QStringLiteral("Se acabó el crédito."));
    EXPECT_TRUE(overlay.detailShown());

    agent.status = Status::exited;
    // With no text passed in, the agent's own detail takes its place.
    overlay.describe(agent, QString());
    EXPECT_EQ(overlay.detail(), QStringLiteral("salida 1"));

    int resumes = 0;
    overlay.onResume = [&] { ++resumes; };
    overlay.findChild<QPushButton *>()->click();
    EXPECT_EQ(resumes, 1);
    EXPECT_EQ(overlay.findChild<QPushButton *>()->text(), QStringLiteral("Reiniciar"));
}

// The detail wraps within 340 points whatever the zoom, and a long one ends with an ellipsis on
// its third line; the button is its own size times the zoom, centred.
TEST(ResumeOverlayTest, DetailWrapsInPointsAtEveryZoom)
{
    Agent agent;
    agent.status = Status::exited;
    // Long enough to need more than three lines, so that the cut and its ellipsis are reached.
    agent.detail = QStringLiteral("El proceso terminó con código 1. ").repeated(6);
    QStringList atOne;
    for (const qreal zoom : {1.0, 0.6, 1.5}) {
        ResumeOverlay overlay;
        overlay.setZoom(zoom);
        // The widget grows with the zoom, so it measures 600 × 400 points each time: 360 × 240
        // pixels at 0.6.
        overlay.resize((QSizeF(600, 400) * zoom).toSize());
        overlay.describe(agent, QString());
        const QStringList lines = overlay.detailLines();
        ASSERT_EQ(lines.size(), 3) << zoom;
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral("…"))) << lines.last().toStdString();
        // The first zoom, 1.0, sets the lines that the others have to repeat exactly, line breaks
        // and ellipsis included.
        if (atOne.isEmpty())
            atOne = lines;
        EXPECT_EQ(lines, atOne) << zoom;
        const QRect button = overlay.findChild<QPushButton *>()->geometry();
        const QSize hint = overlay.findChild<QPushButton *>()->sizeHint();
        // Placed on whole pixels, rounded outwards.
        EXPECT_NEAR(button.width(), hint.width() * zoom, 2) << zoom;
        EXPECT_NEAR(button.height(), hint.height() * zoom, 2) << zoom;
        // QRect::center() works in whole pixels and its right edge is one short of x + width, so
        // it can fall just below the true middle.
        EXPECT_NEAR(button.center().x(), overlay.width() / 2.0, 1) << zoom;
    }
    // Hard line breaks in the runner's text never reach the painting as such.
    agent.detail = QStringLiteral("uno\ndos");
    ResumeOverlay overlay;
    overlay.resize(600, 400);
    overlay.describe(agent, QString());
    EXPECT_EQ(overlay.detailLines(), QStringList({QStringLiteral("uno"), QStringLiteral("dos")}));
}

// Measures in points at any zoom: the title bar's parts keep their places and sizes, and the
// terminal its grid.
TEST(ShellDrawerTest, Layout)
{
    ShellDrawer drawer(QStringLiteral("~/code/corvane"));
    drawer.show();
    EXPECT_EQ(drawer.accessibleName(), QStringLiteral("Terminal del agente"));
    EXPECT_EQ(drawer.closeButton()->accessibleName(), QStringLiteral("Cerrar la terminal"));
    // Its own terminal has Ctrl+J: the tooltip names the key that reaches the command from it.
    EXPECT_EQ(drawer.closeButton()->toolTip(),
              QStringLiteral("Cerrar la terminal (Ctrl+J o %1)")
                  .arg(keysText(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J))));
    struct Row {
        QSize size;
        QRectF title;
        QRect close, terminal;
    };
    const Row rows[] = {
        {{600, 200}, {32, 6, 520, 16}, {568, 3, 22, 22}, {10, 28, 588, 166}},
        {{70, 30}, {32, 6, 0, 16}, {38, 3, 22, 22}, {10, 28, 58, 0}},
    };
    // At 600 wide the button starts at 600 - 32 = 568, the title takes 600 - 80 = 520 and the
    // terminal 600 - 12 = 588 by 200 - 34 = 166. At 70 × 30 the title and the terminal's height
    // would be -10 and -4, and both stop at zero.
    for (const Row &row : rows) {
        drawer.resize(row.size);
        EXPECT_EQ(drawer.titleFrame(), row.title);
        EXPECT_EQ(drawer.closeButton()->geometry(), row.close);
        EXPECT_EQ(drawer.terminal()->geometry(), row.terminal);
    }
    drawer.resize(600, 200);
    // The grid is read only after a flush, here and after each change of zoom below, so that the
    // counts compared belong to the size just set.
    drawer.terminal()->flush();
    const int columns = drawer.terminal()->columns();
    const int rowsAtOne = drawer.terminal()->rows();
    for (const qreal zoom : {0.5, 1.5}) {
        // The frame is scaled along with the zoom, so the drawer keeps 600 × 200 points. The title
        // frame is in points and must not change, while the button's geometry is in pixels: at 0.5
        // it starts near 284 and is about 11 wide.
        drawer.place(QRect(QPoint(), (QSizeF(600, 200) * zoom).toSize()), zoom);
        drawer.terminal()->flush();
        EXPECT_EQ(drawer.titleFrame(), QRectF(32, 6, 520, 16)) << zoom;
        const QRect close = drawer.closeButton()->geometry();
        EXPECT_NEAR(close.x(), 568 * zoom, 1) << zoom;
        EXPECT_NEAR(close.width(), 22 * zoom, 1) << zoom;
        EXPECT_EQ(drawer.terminal()->columns(), columns) << zoom;
        EXPECT_EQ(drawer.terminal()->rows(), rowsAtOne) << zoom;
    }
    // Without a handler the close button does nothing.
    drawer.closeButton()->click();
}

TEST(ShellDrawerTest, LongFolderShowsItsEnd)
{
    // The title has 300 - 80 = 220 points for 77 characters, so it cannot fit. What has to survive
    // is the end, which names the folder itself.
    const QString folder = QStringLiteral("~/") + QString(60, u'x') + QStringLiteral("/proyecto-final");
    ShellDrawer drawer(folder);
    drawer.resize(300, 200);
    drawer.show();
    const QString shown = drawer.shownTitle();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/proyecto-final"))) << shown.toStdString();
    EXPECT_FALSE(shown.startsWith(QStringLiteral("~/")));
}

TEST(ShellDrawerTest, KeepsItsFirstConnection)
{
    ShellDrawer drawer(QStringLiteral("~"));
    const Endpoint nowhere(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("t"));
    drawer.attach(nowhere, QStringLiteral("s1"));
    TerminalConnection *first = drawer.connection();
    ASSERT_NE(first, nullptr);
    // A second attach, even for another session, must leave the first connection in place.
    drawer.attach(nowhere, QStringLiteral("s2"));
    EXPECT_EQ(drawer.connection(), first);
    drawer.endSession();
}

TEST(AgentMenuTest, RendersEntriesAndRunsTheDestructiveOne)
{
    QStringList ran;
    // The command keeps the title as a bare pointer, which is sound only because the titles are
    // string literals. `ran` is captured by reference and has to outlive the menu.
    const auto command = [&](const char *title, const char *symbol) {
        return AgentMenuItem::command(QString::fromUtf8(title), QString::fromLatin1(symbol),
                                      [&ran, title] { ran << QString::fromUtf8(title); });
    };
    AgentMenuItem off = command("Conversaciones…", "clock.arrow.circlepath");
    // Flags are set before the list is built: the vector holds copies, so a later change to `off`
    // would not reach the menu.
    off.enabled = false;
    AgentMenuItem remove = command("Eliminar…", "trash");
    remove.destructive = true;
    AgentMenuItem blue = command("Azul & Cian", "");
    blue.checked = true;
    const std::vector<AgentMenuItem> items{
        off, AgentMenuItem::separator(), AgentMenuItem::submenu(QStringLiteral("Color"), std::nullopt, {blue}), remove};
    QWidget anchor;
    // Declared after the anchor, the menu is destroyed first, so an anchor that is its parent has
    // no child left to delete.
    std::unique_ptr<QMenu> menu(agentMenu(items, &anchor));
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[1]->isSeparator());
    // Runner text keeps its ampersand instead of making it a mnemonic.
    const QAction *colour = actions[2]->menu()->actions().first();
    // In an action's text "&&" draws one ampersand, so the row still reads "Azul & Cian".
    EXPECT_EQ(colour->text(), QStringLiteral("Azul && Cian"));
    EXPECT_TRUE(colour->isChecked());

    // The destructive row runs its command when released over it.
    menu->popup(QPoint(0, 0));
    // The cast is unchecked: it relies on the destructive entry being a widget action, unlike a
    // plain command.
    QWidget *row = static_cast<QWidgetAction *>(actions[3])->requestWidget(menu.get());
    ASSERT_NE(row, nullptr);
    // Gives the row a known size, so that the release at 20,12 falls inside it.
    row->resize(200, 24);
    mouse(row, QEvent::MouseButtonRelease, {20, 12}, Qt::NoButton);
    EXPECT_EQ(ran, QStringList({"Eliminar…"}));
}

TEST(CardControlsPictures, ChipsDrawerOverlayAndMenu)
{
    for (const bool dark : {false, true}) {
        QWidget row;
        // The row owns its layout, and adding a chip to the layout makes the row its parent, so
        // nothing here is deleted by hand.
        auto *layout = new QHBoxLayout(&row);
        layout->setSpacing(6);
        for (const QuickKey &key : quickKeys(false))
            layout->addWidget(new QuickChip(key.title, key.symbol, key.code, key.help));
        row.adjustSize();
        shot(&row, dark, QStringLiteral("quick-keys"));

        ShellDrawer drawer(QStringLiteral("~/code/corvane"));
        drawer.resize(640, 200);
        // A bare line feed only moves the cursor down; the carriage return puts each line back at
        // the first column.
        drawer.terminal()->feed("$ ls\r\nREADME.md  app  tests\r\n$ ");
        drawer.terminal()->flush();
        shot(&drawer, dark, QStringLiteral("shell-drawer"));

        ResumeOverlay overlay;
        overlay.resize(480, 280);
        Agent agent;
        agent.status = Status::error;
        overlay.describe(agent, QStringLiteral("Se acabó el límite de uso de la cuenta."));
        shot(&overlay, dark, QStringLiteral("resume-overlay"));

        RestingShell rest;
        rest.resize(360, 64);
        rest.showFolder(QDir::homePath() + QStringLiteral("/code/corvane"));
        shot(&rest, dark, QStringLiteral("resting-shell"));
    }
}
