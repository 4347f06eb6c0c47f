#include "StoreFixture.h"
#include "overview/AppearancePopover.h"
#include "overview/BoardOverlays.h"
#include "overview/CommandPalette.h"
#include "overview/OverviewHeader.h"
#include "overview/OverviewTile.h"
#include "overview/OverviewView.h"
#include "overview/PaletteCommands.h"
#include "overview/PaletteList.h"
#include "overview/PeekPanel.h"
#include "platform/Defaults.h"
#include "platform/Translations.h"
#include "support/AnimationClock.h"
#include "support/FakeRunner.h"
#include "support/LightLeftovers.h"
#include "support/PaintedTexts.h"
#include "support/Unmarked.h"
#include "support/Wait.h"
#include "ui/Arrival.h"
#include "ui/GlassSurface.h"
#include "ui/Motion.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/PillPicker.h"
#include "ui/ProjectBadge.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

using namespace corvane;
using namespace corvane::test;

namespace {

Agent named(const QString &id, Status status, const QString &projectID, const QString &name,
            Agent::Kind kind = Agent::Kind::claude)
{
    Agent value = agent(id, status, projectID);
    value.name = name;
    value.kind = kind;
    return value;
}

// A window with the overlays over its whole content, on a board of five agents in two
// projects, connected to an in-process runner that records what it is sent.
class OverlaysTest : public StoreTest {
protected:
    OverlaysTest()
    {
        window.resize(1200, 800);
        Snapshot snapshot;
        snapshot.projects = {project("web", {}), project("api", {})};
        snapshot.projects[0].name = QStringLiteral("Web");
        snapshot.projects[1].name = QStringLiteral("Servidor");
        snapshot.agents = {named("ana", Status::ready, "web", "ana"), named("bruno", Status::working, "web", "bruno"),
                           named("carla", Status::needsYou, "api", "Carla Núñez"),
                           named("dario", Status::error, "api", "dario"),
                           named("sh", Status::running, "api", "terminal", Agent::Kind::shell)};
        store->apply(snapshot);
        store->setEndpoint(runner.endpoint());
        overlays = new BoardOverlays(*store, parts(), &window, &window, &window);
        window.show();
    }

    OverlayParts parts()
    {
        return {.inboxCard = [](Store &, const Agent &agent, QWidget *parent) -> QWidget * {
                    auto *card = new QLabel(QStringLiteral("inbox:") + agent.id, parent);
                    card->setObjectName(QStringLiteral("inboxCard"));
                    return card;
                },
                .cause = [](const Agent &) { return QStringLiteral("Se cortó la conexión."); },
                .agentMenu = [this](Store &, const QString &id, QWidget *) -> QMenu * {
                    menusAsked << id;
                    return nullptr; // no card on this board
                }};
    }

    QList<RecordedRequest> orders(const QString &id, int count = 1)
    {
        const QString path = QStringLiteral("api/agents/%1/order").arg(id);
        static_cast<void>(QTest::qWaitFor([&] { return runner.requestsTo("POST", path).size() >= count; }, 3000));
        return runner.requestsTo("POST", path);
    }

    // The overlays follow the Store on the next turn of the event loop.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    QStringList menusAsked;
    FakeRunner runner;
    QWidget window;
    BoardOverlays *overlays = nullptr;
};

TEST_F(OverlaysTest, paletteSendsOneOrderToEachMentionedAgent)
{
    overlays->showPalette();
    CommandPalette *palette = overlays->palette();
    ASSERT_TRUE(palette);
    QTest::keyClicks(palette->field(), QStringLiteral("@ana @bruno revisa los tests"));
    ASSERT_FALSE(palette->entries().isEmpty());
    EXPECT_EQ(palette->entries().first().id, QStringLiteral("send"));
    QTest::keyClick(palette->field(), Qt::Key_Return);
    for (const char *id : {"ana", "bruno"}) {
        const QList<RecordedRequest> sent = orders(QString::fromLatin1(id));
        ASSERT_EQ(sent.size(), 1) << id;
        EXPECT_EQ(sent.first().json().value("text").toString(), QStringLiteral("revisa los tests"));
    }
    settle();
    EXPECT_FALSE(overlays->palette());
}

TEST_F(OverlaysTest, paletteSendsATrailingAtAsPlainText)
{
    store->setSelectedAgentID(QStringLiteral("ana"));
    overlays->showPalette();
    QTest::keyClicks(overlays->palette()->field(), QStringLiteral("foo@"));
    QTest::keyClick(overlays->palette()->field(), Qt::Key_Return);
    const QList<RecordedRequest> sent = orders(QStringLiteral("ana"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().json().value("text").toString(), QStringLiteral("foo@"));
}

TEST_F(OverlaysTest, paletteKeysWrapCompleteAndClose)
{
    overlays->showPalette();
    CommandPalette *palette = overlays->palette();
    const int count = int(palette->entries().size());
    ASSERT_GT(count, 2);
    QTest::keyClick(palette->field(), Qt::Key_Up);
    EXPECT_EQ(palette->picked(), count - 1);
    QTest::keyClick(palette->field(), Qt::Key_Down);
    EXPECT_EQ(palette->picked(), 0);

    // Tab completes the highlighted mention and the palette stays open with its text.
    QTest::keyClicks(palette->field(), QStringLiteral("hola @br"));
    QTest::keyClick(palette->field(), Qt::Key_Tab);
    EXPECT_EQ(palette->field()->text(), QStringLiteral("hola @bruno "));
    EXPECT_TRUE(overlays->palette());

    // Return past the end of a shrunken list does nothing.
    palette->setPicked(99);
    palette->run();
    EXPECT_TRUE(overlays->palette());

    QTest::keyClick(palette->field(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(overlays->palette());
}

// Tab and Shift+Tab with nothing to complete leave the keys with the palette: typing never
// reaches the board behind it, and Escape still closes it.
TEST_F(OverlaysTest, paletteKeepsTheKeysWhileItIsOpen)
{
    auto *behind = new QLineEdit(&window);
    behind->show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    overlays->showPalette();
    CommandPalette *palette = overlays->palette();
    ASSERT_TRUE(waitUntil([&] { return palette->field()->hasFocus(); }));
    QTest::keyClicks(palette->field(), QStringLiteral("hola"));
    for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        EXPECT_TRUE(palette->field()->hasFocus()) << "with modifiers " << int(modifiers);
    }
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" y"));
    EXPECT_EQ(palette->field()->text(), QStringLiteral("hola y"));
    EXPECT_TRUE(behind->text().isEmpty());
    // A click on a mention completes it and leaves the keys with the field too.
    QTest::keyClicks(palette->field(), QStringLiteral(" @br"));
    auto *list = palette->findChild<PaletteList *>();
    ASSERT_TRUE(list);
    QTest::mouseClick(list, Qt::LeftButton, {}, list->rowRect(0).center());
    EXPECT_EQ(palette->field()->text(), QStringLiteral("hola y @bruno "));
    EXPECT_TRUE(palette->field()->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(overlays->palette());
}

TEST_F(OverlaysTest, overviewSearchesFiltersAndLeaves)
{
    QElapsedTimer opened;
    opened.start();
    store->setOverview(true);
    settle();
    OverviewView *overview = overlays->overview();
    ASSERT_TRUE(overview);
    EXPECT_EQ(overview->tiles().size(), 5);
    EXPECT_TRUE(overview->ticker().isActive());
    // Tiles arrive one after another and all of them arrive. The last one has arrived by
    // 370 ms; a loaded machine may take that long over opening the overview.
    const qreal last = overview->tiles().last()->arrival();
    if (opened.elapsed() < 300) {
        EXPECT_LT(last, 1);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return overview->tiles().last()->arrival() == 1; }, 2000));
    // An agent that joins later arrives too.
    Snapshot more = store->snapshot.peek();
    more.agents.append(named("eva", Status::ready, "web", "eva"));
    store->apply(more);
    settle();
    ASSERT_EQ(overview->tiles().size(), 6);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (OverviewTile *tile : overview->tiles())
                if (tile->arrival() < 1)
                    return false;
            return true;
        },
        2000));

    // Case and accents do not matter; the counts follow the search.
    QTest::keyClicks(overview, QStringLiteral("NUNEZ"));
    EXPECT_EQ(overview->query(), QStringLiteral("NUNEZ"));
    ASSERT_EQ(overview->tiles().size(), 1);
    EXPECT_EQ(overview->tiles().first()->agent().id, QStringLiteral("carla"));
    EXPECT_EQ(overview->marked(), QStringLiteral("carla"));
    QList<OverviewFilter> chips;
    for (const auto &chip : overview->header()->chips())
        chips << chip.first;
    EXPECT_EQ(chips, (QList<OverviewFilter>{OverviewFilter::all, OverviewFilter::waiting}));

    // "+" is a symbol and stays out; space inside a search is a word break.
    QTest::keyClick(overview, Qt::Key_Plus);
    EXPECT_EQ(overview->query(), QStringLiteral("NUNEZ"));
    QTest::keyClicks(overview, QStringLiteral(" zz"));
    EXPECT_EQ(overview->emptyText(), QStringLiteral("Ningún agente coincide con «NUNEZ zz»"));

    QTest::keyClick(overview, Qt::Key_Escape);
    EXPECT_TRUE(overview->query().isEmpty());
    EXPECT_TRUE(store->overview.peek());
    overview->setFilter(OverviewFilter::stopped);
    EXPECT_EQ(overview->tiles().size(), 1); // the failed agent; the running terminal is not stopped
    QTest::keyClick(overview, Qt::Key_Escape);
    EXPECT_FALSE(store->overview.peek());
    settle();
    EXPECT_FALSE(overlays->overview());
}

// The words of an empty overview take the grey of a look chosen while it is open.
TEST_F(OverlaysTest, overviewsEmptyTextFollowsALookChange)
{
    window.setPalette(lightPalette());
    store->setOverview(true);
    settle();
    OverviewView *overview = overlays->overview();
    ASSERT_TRUE(overview);
    QTest::keyClicks(overview, QStringLiteral("zz"));
    ASSERT_FALSE(overview->emptyText().isEmpty());
    window.setPalette(darkPalette());
    settle();
    const QStringList left = lightLeftovers(*overview);
    EXPECT_TRUE(left.isEmpty()) << left.join(u" | ").toStdString();
}

TEST_F(OverlaysTest, overviewArrowsMarkAndReturnOpens)
{
    store->setOverview(true);
    settle();
    OverviewView *overview = overlays->overview();
    ASSERT_TRUE(overview);
    QApplication::processEvents();
    EXPECT_FALSE(overview->marked());
    QTest::keyClick(overview, Qt::Key_Down);
    EXPECT_EQ(overview->marked(), overview->tiles().first()->agent().id);
    QTest::keyClick(overview, Qt::Key_Right);
    EXPECT_EQ(overview->marked(), overview->tiles().at(1)->agent().id);
    QTest::keyClick(overview, Qt::Key_Down); // into the next section
    const QString below = *overview->marked();
    EXPECT_NE(below, overview->tiles().at(1)->agent().id);
    EXPECT_TRUE(overview->tiles().indexOf(overlays->overview()->tiles().first()) == 0);
    QTest::keyClick(overview, Qt::Key_Return);
    EXPECT_EQ(store->selectedAgentID(), below);
    EXPECT_FALSE(store->overview.peek());
}

TEST_F(OverlaysTest, overviewTakesTheWindowsKeysAndDeletesOnlyAMarkedTile)
{
    // A key typed while another widget of the window has the focus still searches.
    auto *other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    other->show();
    store->setOverview(true);
    settle();
    ASSERT_TRUE(overlays->overview());
    QTest::keyClick(other, Qt::Key_B);
    EXPECT_EQ(overlays->overview()->query(), QStringLiteral("b"));

    // Ctrl+Backspace with nothing marked goes on; with a mark it asks to delete that agent.
    // A new filter takes the mark away.
    QTest::keyClick(overlays->overview(), Qt::Key_Escape);
    overlays->overview()->setFilter(OverviewFilter::waiting);
    ASSERT_FALSE(overlays->overview()->marked());
    QKeyEvent unmarked(QEvent::KeyPress, Qt::Key_Backspace, Qt::ControlModifier);
    QApplication::sendEvent(overlays->overview(), &unmarked);
    EXPECT_FALSE(unmarked.isAccepted());
    EXPECT_FALSE(store->confirming.peek());
    QTest::keyClick(overlays->overview(), Qt::Key_Down);
    QTest::keyClick(overlays->overview(), Qt::Key_Backspace, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(store->confirming.peek());
}

TEST_F(OverlaysTest, aTilesSecondaryClickAsksForItsCardsMenu)
{
    store->setOverview(true);
    settle();
    ASSERT_TRUE(overlays->overview());
    OverviewTile *tile = overlays->overview()->tiles().at(2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, tile->rect().center(), tile->mapToGlobal(tile->rect().center()));
    QApplication::sendEvent(tile, &click);
    EXPECT_EQ(menusAsked, QStringList{tile->agent().id});
    EXPECT_TRUE(store->overview.peek()); // no card, no menu, nothing else happens
}

OverviewTile *tileOf(OverviewView *overview, const QString &id)
{
    for (OverviewTile *tile : overview->tiles())
        if (tile->agent().id == id)
            return tile;
    return nullptr;
}

// Assistive tools reach a tile's three actions, and its buttons give under the pointer.
TEST_F(OverlaysTest, aTileOffersItsActionsAndItsButtonsShrinkWhilePressed)
{
    store->setSelectedAgentID(QStringLiteral("ana"));
    store->setOverview(true);
    settle();
    OverviewTile *tile = tileOf(overlays->overview(), QStringLiteral("ana"));
    ASSERT_TRUE(tile);
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(tile);
    ASSERT_TRUE(access && access->actionInterface());
    EXPECT_EQ(access->role(), QAccessible::Button);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("ana"));
    EXPECT_EQ(access->actionInterface()->actionNames(),
              (QStringList{QAccessibleActionInterface::pressAction(), "Ver en el tablero", "Eliminar"}));

    // Marked, the tile shows its buttons: the pressed one shrinks with the quick curve and
    // grows back once let go.
    const QList<std::pair<OverviewTile::Action, QRectF>> buttons = tile->actionRects();
    ASSERT_EQ(buttons.size(), 3);
    const QPoint locate = buttons.first().second.center().toPoint();
    QTest::mousePress(tile, Qt::LeftButton, {}, locate);
    EXPECT_EQ(tile->pressedAction(), OverviewTile::Action::locate);
    EXPECT_EQ(tile->pressScale(), 1.0);
    tile->pressMotion()->setCurrentTime(Motion::quickMs / 2);
    EXPECT_GT(tile->pressScale(), 0.92);
    EXPECT_LT(tile->pressScale(), 1.0);
    tile->pressMotion()->setCurrentTime(Motion::quickMs);
    EXPECT_DOUBLE_EQ(tile->pressScale(), 0.92);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(-5, -5)); // let go outside: nothing runs
    tile->pressMotion()->setCurrentTime(Motion::quickMs);
    EXPECT_DOUBLE_EQ(tile->pressScale(), 1.0);
    EXPECT_TRUE(store->overview.peek());

    defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("none"));
    QTest::mousePress(tile, Qt::LeftButton, {}, locate);
    EXPECT_EQ(tile->pressScale(), 1.0);
    EXPECT_EQ(tile->pressMotion()->state(), QAbstractAnimation::Stopped);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(-5, -5));

    // The named actions run what the buttons run; the default one opens the agent.
    access->actionInterface()->doAction(QStringLiteral("Ver en el tablero"));
    EXPECT_FALSE(store->overview.peek());
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("ana"));
    EXPECT_FALSE(store->focusedAgentID.peek());
}

// The chips and the search field change on the short curve, stepped here frame by frame.
TEST_F(OverlaysTest, overviewChipsAndSearchFieldChangeOnTheShortCurve)
{
    // Still between the steps, however long a loaded machine takes over the keys.
    AnimationClock clock;
    store->setOverview(true);
    settle();
    OverviewView *overview = overlays->overview();
    ASSERT_TRUE(overview);
    OverviewHeader *header = overview->header();
    EXPECT_EQ(header->selection(OverviewFilter::all), 1.0);
    EXPECT_EQ(header->chipMotion()->state(), QAbstractAnimation::Stopped) << "a still header keeps no timer";

    overview->setFilter(OverviewFilter::waiting);
    settle();
    EXPECT_EQ(header->chipMotion()->state(), QAbstractAnimation::Running);
    header->chipMotion()->setCurrentTime(Motion::arriveMs / 2);
    const qreal half = header->selection(OverviewFilter::waiting);
    EXPECT_GT(half, 0.5) << "the curve eases out";
    EXPECT_LT(half, 1.0);
    EXPECT_DOUBLE_EQ(header->selection(OverviewFilter::all), 1 - half);
    header->chipMotion()->setCurrentTime(Motion::arriveMs);
    EXPECT_EQ(header->selection(OverviewFilter::waiting), 1.0);
    EXPECT_EQ(header->selection(OverviewFilter::all), 0.0);

    QTest::keyClick(overview, Qt::Key_A);
    settle();
    EXPECT_LT(header->searchFill(), 1.0);
    header->searchMotion()->setCurrentTime(Motion::arriveMs);
    EXPECT_EQ(header->searchFill(), 1.0);
    QTest::keyClick(overview, Qt::Key_B);
    settle();
    EXPECT_EQ(header->searchMotion()->state(), QAbstractAnimation::Stopped) << "only empty to typed changes it";
    QTest::keyClick(overview, Qt::Key_Escape);
    settle();
    header->searchMotion()->setCurrentTime(Motion::arriveMs);
    EXPECT_EQ(header->searchFill(), 0.0);

    // Reduced motion: the quick ease-out.
    defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("none"));
    overview->setFilter(OverviewFilter::all);
    settle();
    EXPECT_EQ(header->chipMotion()->duration(), Motion::quickMs);
}

// Tiles that stay slide to their new places on the tile spring; a tile that leaves fades out
// shrinking where it stood, then is gone. A new window size only lays them out again.
TEST_F(OverlaysTest, overviewTilesMoveAndLeaveOnTheTileSpring)
{
    store->setOverview(true);
    settle();
    OverviewView *overview = overlays->overview();
    ASSERT_TRUE(overview);
    const QList<OverviewTile *> tiles = overview->tiles();
    ASSERT_GE(tiles.size(), 2);
    QPointer<OverviewTile> gone = tiles.at(0);
    OverviewTile *next = tiles.at(1);
    ASSERT_EQ(gone->agent().projectId, next->agent().projectId);
    for (OverviewTile *tile : tiles)
        tile->setArrival(1); // the opening entrance is another test's
    const QRect place = gone->geometry();
    const QRect from = next->geometry();

    Snapshot fewer = store->snapshot.peek();
    fewer.agents.removeIf([&](const Agent &agent) { return agent.id == gone->agent().id; });
    store->apply(fewer);
    settle();
    ASSERT_TRUE(gone);
    EXPECT_TRUE(gone->leaving());
    EXPECT_FALSE(overview->tiles().contains(gone.data()));
    EXPECT_TRUE(gone->testAttribute(Qt::WA_TransparentForMouseEvents));
    ASSERT_EQ(next->moveMotion()->state(), QAbstractAnimation::Running);

    gone->leaveMotion()->setCurrentTime(tileSpringMs / 2);
    next->moveMotion()->setCurrentTime(tileSpringMs / 2);
    EXPECT_GT(gone->arrival(), 0.0);
    EXPECT_LT(gone->arrival(), 1.0);
    EXPECT_NE(next->geometry(), from);
    EXPECT_NE(next->geometry(), place);
    next->moveMotion()->setCurrentTime(tileSpringMs);
    EXPECT_EQ(next->geometry(), place);
    gone->leaveMotion()->setCurrentTime(tileSpringMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(gone.isNull());

    window.resize(1000, 760);
    settle();
    EXPECT_EQ(next->moveMotion()->state(), QAbstractAnimation::Stopped);
}

// A marked tile's bar of buttons comes in growing from 90 % about its lower right corner as it
// fades in, on the tile curve, and goes the same way once the mark moves on; with reduced
// motion it only fades. Stepped here frame by frame.
TEST_F(OverlaysTest, aTilesButtonBarComesAndGoesOnTheTileCurve)
{
    AnimationClock clock;
    store->setOverview(true);
    settle();
    OverviewView *overview = overlays->overview();
    ASSERT_TRUE(overview);
    OverviewTile *tile = overview->tiles().first();
    EXPECT_EQ(tile->barProgress(), 0.0);
    EXPECT_EQ(tile->barMotion()->state(), QAbstractAnimation::Stopped) << "a still tile keeps no timer";

    QTest::keyClick(overview, Qt::Key_Down);
    ASSERT_EQ(overview->marked(), tile->agent().id);
    EXPECT_FALSE(tile->actionRects().isEmpty()) << "its buttons answer at once";
    clock.step(Motion::quickMs / 2);
    EXPECT_GT(tile->barProgress(), 0.5) << "the curve eases out";
    EXPECT_LT(tile->barProgress(), 1.0);
    EXPECT_GT(tile->barScale(), 0.9);
    EXPECT_LT(tile->barScale(), 1.0);
    clock.step(Motion::quickMs);
    EXPECT_EQ(tile->barProgress(), 1.0);
    EXPECT_EQ(tile->barScale(), 1.0);
    EXPECT_EQ(tile->barMotion()->state(), QAbstractAnimation::Stopped);

    QTest::keyClick(overview, Qt::Key_Right);
    EXPECT_TRUE(tile->actionRects().isEmpty()) << "a bar on its way out takes no clicks";
    clock.step(Motion::quickMs / 2);
    EXPECT_GT(tile->barProgress(), 0.0);
    EXPECT_LT(tile->barProgress(), 0.5);
    EXPECT_LT(tile->barScale(), 1.0);
    clock.step(Motion::quickMs);
    EXPECT_EQ(tile->barProgress(), 0.0);

    defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("none"));
    QTest::keyClick(overview, Qt::Key_Left);
    EXPECT_EQ(tile->barMotion()->duration(), Motion::quickMs);
    clock.step(Motion::quickMs / 2);
    EXPECT_GT(tile->barProgress(), 0.0);
    EXPECT_LT(tile->barProgress(), 1.0);
    EXPECT_EQ(tile->barScale(), 1.0) << "only the fade with reduced motion";
}

// A mark moved out of sight scrolls its tile into view by the least amount, on the short curve.
TEST_F(OverlaysTest, theOverviewScrollsTheMarkedTileIntoViewOnTheShortCurve)
{
    AnimationClock clock;
    Snapshot crowded = store->snapshot.peek();
    for (int i = 0; i < 24; ++i)
        crowded.agents.append(named(QStringLiteral("extra%1").arg(i), Status::ready, "web", QStringLiteral("extra")));
    store->apply(crowded);
    window.resize(900, 640);
    store->setOverview(true);
    settle();
    OverviewView *overview = overlays->overview();
    ASSERT_TRUE(overview);
    QScrollBar *bar = overview->scrollArea()->verticalScrollBar();
    const int viewHeight = overview->scrollArea()->viewport()->height();
    ASSERT_GT(bar->maximum(), 0);

    // Down the grid until a mark falls below the view.
    QTest::keyClick(overview, Qt::Key_Down);
    for (int i = 0; i < 20 && overview->scrollMotion()->state() == QAbstractAnimation::Stopped; ++i)
        QTest::keyClick(overview, Qt::Key_Down);
    ASSERT_EQ(overview->scrollMotion()->state(), QAbstractAnimation::Running);
    OverviewTile *marked = tileOf(overview, *overview->marked());
    ASSERT_TRUE(marked);
    const int from = bar->value();
    const int to = marked->geometry().bottom() + 1 - viewHeight;
    ASSERT_GT(to, from);
    clock.step(Motion::arriveMs / 2);
    EXPECT_GT(bar->value(), from + (to - from) / 2) << "the curve eases out";
    EXPECT_LT(bar->value(), to);
    clock.step(Motion::arriveMs);
    EXPECT_EQ(bar->value(), to) << "the tile's bottom meets the view's";
    EXPECT_EQ(overview->scrollMotion()->state(), QAbstractAnimation::Stopped) << "a still grid keeps no timer";

    // A mark already in view scrolls nothing. Scrolled away by hand, the grid brings the next
    // mark back from above, to its top; with reduced motion on the quick ease-out.
    QTest::keyClick(overview, Qt::Key_Left);
    EXPECT_EQ(overview->scrollMotion()->state(), QAbstractAnimation::Stopped);
    bar->setValue(bar->maximum());
    defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("none"));
    QTest::keyClick(overview, Qt::Key_Up);
    ASSERT_EQ(overview->scrollMotion()->state(), QAbstractAnimation::Running);
    EXPECT_EQ(overview->scrollMotion()->duration(), Motion::quickMs);
    clock.step(Motion::quickMs);
    EXPECT_EQ(bar->value(), tileOf(overview, *overview->marked())->geometry().top());
}

// The palette comes in fading and growing from 98 % about its top; once in, it keeps no effect.
TEST_F(OverlaysTest, paletteComesInGrowingFromItsTop)
{
    overlays->showPalette();
    CommandPalette *palette = overlays->palette();
    QPointer<Arrival> entrance = palette->entrance();
    ASSERT_TRUE(entrance);
    EXPECT_TRUE(entrance->moves());
    EXPECT_EQ(entrance->progress(), 0.0);
    entrance->motion()->setCurrentTime(Motion::arriveMs / 2);
    EXPECT_GT(entrance->progress(), 0.0);
    EXPECT_LT(entrance->progress(), 1.0);
    entrance->motion()->setCurrentTime(Motion::arriveMs);
    EXPECT_EQ(entrance->progress(), 1.0);
    EXPECT_TRUE(waitUntil([&] { return entrance.isNull(); }));
    EXPECT_FALSE(palette->panel()->graphicsEffect());

    QTest::keyClick(palette->field(), Qt::Key_Escape);
    settle();
    defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("none"));
    overlays->showPalette();
    ASSERT_TRUE(overlays->palette()->entrance());
    EXPECT_FALSE(overlays->palette()->entrance()->moves()) << "only the fade with reduced motion";
    EXPECT_EQ(overlays->palette()->entrance()->motion()->duration(), Motion::quickMs);
}

// Closed, the palette leaves as it came: fading back to 98 % about its top on the entrance's
// curve, while a new one may already open; once out it is gone. Reduced motion only fades it.
TEST_F(OverlaysTest, paletteLeavesAsItCame)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "motion");
        defaults.setString(QStringLiteral("visualMotion"), reduced ? QStringLiteral("none") : QString());
        overlays->showPalette();
        QPointer<CommandPalette> palette = overlays->palette();
        if (Arrival *entrance = palette->entrance())
            entrance->motion()->setCurrentTime(entrance->motion()->duration());
        ASSERT_TRUE(waitUntil([&] { return !palette->entrance(); }));

        QTest::keyClick(palette->field(), Qt::Key_Escape);
        EXPECT_FALSE(overlays->palette()) << "let go at once";
        ASSERT_TRUE(palette);
        Arrival *departure = palette->departure();
        ASSERT_TRUE(departure);
        EXPECT_TRUE(palette->isVisible());
        EXPECT_TRUE(departure->leaving());
        EXPECT_EQ(departure->moves(), !reduced);
        EXPECT_EQ(departure->motion()->duration(), reduced ? Motion::quickMs : Motion::arriveMs);
        EXPECT_EQ(static_cast<QVariantAnimation *>(departure->motion())->easingCurve(),
                  reduced ? Motion::reducedCurve() : Motion::easeOut());
        departure->motion()->setCurrentTime(departure->motion()->duration() / 2);
        EXPECT_GT(departure->progress(), 0.0);
        EXPECT_LT(departure->progress(), 1.0);
        EXPECT_TRUE(palette->field()->text().isEmpty());

        overlays->showPalette();
        EXPECT_NE(overlays->palette(), palette.data()) << "a new palette opens while the old one leaves";
        departure->motion()->setCurrentTime(departure->motion()->duration());
        EXPECT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return palette.isNull();
        }));
        QTest::keyClick(overlays->palette()->field(), Qt::Key_Escape);
    }
}

// The backdrop and the panel's shadow come and go with the panel: left at full strength while it
// fades, they stood on the board as a dark shape behind its cards.
TEST_F(OverlaysTest, paletteBackdropAndShadowLeaveWithThePanel)
{
    auto *card = new QWidget(&window); // a dark card under the panel
    card->setAutoFillBackground(true);
    QPalette dark = card->palette();
    dark.setColor(QPalette::Window, Qt::black);
    card->setPalette(dark);
    card->setGeometry(650, 150, 200, 100);
    card->show();
    const QImage bare = window.grab().toImage();

    overlays->showPalette();
    QPointer<CommandPalette> palette = overlays->palette();
    palette->entrance()->motion()->setCurrentTime(palette->entrance()->motion()->duration());
    ASSERT_TRUE(waitUntil([&] { return !palette->entrance(); }));
    // Beside the panel, and on the board under it beside the card, where the panel shows no text.
    const QRect surface = palette->panel()->geometry().marginsRemoved(GlassSurface::shadowRoom);
    const QList<QPoint> spots{{40, window.height() - 40}, surface.bottomLeft() + QPoint(4, -4)};
    const QImage open = window.grab().toImage();
    EXPECT_LT(open.pixelColor(spots[0]).value(), bare.pixelColor(spots[0]).value() - 20) << "dimmed while open";

    QTest::keyClick(palette->field(), Qt::Key_Escape);
    ASSERT_TRUE(palette && palette->departure());
    QAbstractAnimation *departure = palette->departure()->motion();
    departure->setCurrentTime(departure->duration() - 1); // all but out
    ASSERT_TRUE(palette->isVisible());
    const QImage leaving = window.grab().toImage();
    for (const QPoint &spot : spots)
        EXPECT_NEAR(leaving.pixelColor(spot).value(), bare.pixelColor(spot).value(), 4)
            << "at " << spot.x() << "," << spot.y();
}

TEST_F(OverlaysTest, overviewOpensOnTheSelectedAgentAndSpaceLocatesIt)
{
    store->setSelectedAgentID(QStringLiteral("dario"));
    store->setOverview(true);
    settle();
    ASSERT_TRUE(overlays->overview());
    EXPECT_EQ(overlays->overview()->marked(), QStringLiteral("dario"));
    QTest::keyClick(overlays->overview(), Qt::Key_Space);
    EXPECT_FALSE(store->overview.peek());
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("dario"));
}

TEST_F(OverlaysTest, peekRepliesToAReadyAgent)
{
    store->setPeekID(QStringLiteral("ana"));
    settle();
    PeekPanel *peek = overlays->peek();
    ASSERT_TRUE(peek);
    EXPECT_TRUE(peek->reply()->isVisibleTo(peek));
    EXPECT_EQ(peek->mainButton()->text(), QStringLiteral("Abrir"));
    QTest::keyClicks(peek->reply(), QStringLiteral("  sigue con eso "));
    EXPECT_EQ(peek->mainButton()->text(), QStringLiteral("Enviar"));
    QTest::keyClick(peek->reply(), Qt::Key_Return);
    const QList<RecordedRequest> sent = orders(QStringLiteral("ana"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().json().value("text").toString(), QStringLiteral("sigue con eso"));
    EXPECT_FALSE(store->peekID());
    EXPECT_NE(store->focusedAgentID.peek(), QStringLiteral("ana"));
}

TEST_F(OverlaysTest, aPeekStaysOverTheOverviewAndEscLeavesItFirst)
{
    store->setPeekID(QStringLiteral("ana"));
    settle();
    store->setOverview(true);
    settle();
    ASSERT_TRUE(overlays->overview());
    PeekPanel *peek = overlays->peek();
    ASSERT_TRUE(peek);
    ASSERT_TRUE(peek->isVisible());
    const QObjectList layers = window.children();
    EXPECT_GT(layers.indexOf(peek), layers.indexOf(overlays->overview())) << "the peek is the upper layer";

    QTest::keyClick(peek, Qt::Key_Escape);
    EXPECT_FALSE(store->peekID());
    EXPECT_TRUE(store->overview.peek()) << "the first Esc closes only the peek";
    settle();
    ASSERT_TRUE(overlays->overview());
    QTest::keyClick(overlays->overview(), Qt::Key_Escape);
    EXPECT_FALSE(store->overview.peek());
}

TEST_F(OverlaysTest, peekOfSpacesOnlyOpensTheAgentInstead)
{
    store->setPeekID(QStringLiteral("ana"));
    settle();
    PeekPanel *peek = overlays->peek();
    ASSERT_TRUE(peek);
    QTest::keyClicks(peek->reply(), QStringLiteral("   "));
    peek->mainButton()->click();
    EXPECT_FALSE(store->peekID());
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("ana"));
    EXPECT_TRUE(runner.requestsTo("POST", QStringLiteral("api/agents/ana/order")).isEmpty());
}

TEST_F(OverlaysTest, peekShowsWhatEachStatusAsks)
{
    store->setPeekID(QStringLiteral("carla"));
    settle();
    ASSERT_TRUE(overlays->peek());
    EXPECT_TRUE(overlays->peek()->findChild<QWidget *>(QStringLiteral("inboxCard")));
    EXPECT_FALSE(overlays->peek()->reply()->isVisibleTo(overlays->peek()));

    store->setPeekID(QStringLiteral("dario"));
    settle();
    ASSERT_TRUE(overlays->peek());
    QStringList buttons;
    for (PillButton *button : overlays->peek()->footerButtons())
        buttons << button->text();
    EXPECT_EQ(buttons, QStringList{"Reanudar"});
    buttons.clear();

    store->setPeekID(QStringLiteral("sh"));
    settle();
    ASSERT_TRUE(overlays->peek());
    EXPECT_FALSE(overlays->peek()->canReply()); // a terminal never takes a reply

    // Esc leaves; so does a peek of an agent the board no longer has.
    QTest::keyClick(overlays->peek(), Qt::Key_Escape);
    EXPECT_FALSE(store->peekID());
    settle();
    store->setPeekID(QStringLiteral("nadie"));
    settle();
    EXPECT_FALSE(overlays->peek());
}

TEST_F(OverlaysTest, peekOpensOnlyWebAddresses)
{
    Snapshot snapshot = store->snapshot.peek();
    Agent &ana = snapshot.agents[0];
    ana.artifactUrl = QStringLiteral("file:///etc/passwd");
    PullRequest &request = ana.pullRequest.emplace();
    request.number = 12;
    request.url = QStringLiteral("https://ejemplo.es/pr/12");
    store->apply(snapshot);
    store->setPeekID(QStringLiteral("ana"));
    settle();
    ASSERT_TRUE(overlays->peek());
    QStringList buttons;
    for (PillButton *button : overlays->peek()->footerButtons())
        buttons << button->text();
    EXPECT_EQ(buttons, QStringList{"Ver PR #12"});

    // A newer snapshot of the same agent keeps the typed reply. (The store shares the applied
    // list: the agent is reached again rather than changed through the old reference.)
    QTest::keyClicks(overlays->peek()->reply(), QStringLiteral("hola"));
    snapshot.agents[0].artifactUrl = QStringLiteral("https://ejemplo.es/a");
    store->apply(snapshot);
    settle();
    buttons.clear();
    for (PillButton *button : overlays->peek()->footerButtons())
        buttons << button->text();
    EXPECT_EQ(buttons, (QStringList{"Abrir artifact", "Ver PR #12"}));
    EXPECT_EQ(overlays->peek()->reply()->text(), QStringLiteral("hola"));
}

TEST_F(OverlaysTest, peekIsAsWideAsTheSpaceAllows)
{
    store->setPeekID(QStringLiteral("ana"));
    settle();
    window.resize(600, 700);
    QApplication::processEvents();
    ASSERT_TRUE(overlays->peek());
    EXPECT_EQ(overlays->peek()->card()->width(), 552);
    window.resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(overlays->peek()->card()->width(), 680);
}

// The panel draws the card's shadow below and beside it: when the card shrinks to a shorter
// message, the shadow it cast is painted away with it, not left as a grey band under the card.
TEST_F(OverlaysTest, aPeekThatShrinksPaintsAwayItsOldShadow)
{
    Snapshot snapshot = store->snapshot.peek();
    snapshot.agents[0].lastMessage = QStringLiteral("Primera línea.\n\nSegunda.\n\nTercera.\n\nCuarta.\n\nQuinta.");
    store->apply(snapshot);
    store->setPeekID(QStringLiteral("ana"));
    settle();
    PeekPanel *peek = overlays->peek();
    ASSERT_TRUE(peek);
    ASSERT_TRUE(waitUntilStill());
    const QRect before = peek->card()->geometry();

    class Painted : public QObject {
    public:
        QRegion region;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                region += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    } painted;
    peek->installEventFilter(&painted);
    snapshot.agents[0].lastMessage = QStringLiteral("Una.");
    store->apply(snapshot);
    settle();
    ASSERT_TRUE(waitUntilStill());
    ASSERT_LT(peek->card()->height(), before.height());
    // The shadow reaches 20 points around the card and drops 18 more below it.
    const QRect shadow = before.adjusted(-20, -2, 20, 38);
    const QRect unpainted = (QRegion(shadow) - painted.region).boundingRect();
    EXPECT_TRUE(unpainted.isEmpty()) << "left unpainted from y " << unpainted.top() << " to " << unpainted.bottom();
}

// A name too long for two lines ends in "…" on the second rather than pushing the status down,
// and a long project name or model label ends in "…" rather than running off the panel.
TEST_F(OverlaysTest, peekFitsLongNamesIntoItsHeader)
{
    Snapshot snapshot = store->snapshot.peek();
    QString name;
    for (int i = 0; i < 12; ++i)
        name += QStringLiteral("Una-palabra-sin-espacios-");
    snapshot.agents[0].name = name;
    snapshot.agents[0].modelLabel = QStringLiteral("Un modelo con un nombre larguísimo que no cabe en ningún lado");
    snapshot.projects[0].name = QStringLiteral("tienda-en-línea-de-productos-artesanales-del-norte-y-del-sur");
    store->apply(snapshot);
    store->setPeekID(QStringLiteral("ana"));
    settle();
    window.resize(700, 700);
    QApplication::processEvents();
    ASSERT_TRUE(overlays->peek());
    QWidget *card = overlays->peek()->card();
    const QLabel *shownName = nullptr;
    const QLabel *project = nullptr;
    const QLabel *status = nullptr;
    for (const QLabel *label : card->findChildren<QLabel *>()) {
        if (unmarked(label->text()).startsWith(QStringLiteral("Una-palabra")))
            shownName = label;
        else if (unmarked(label->text()).startsWith(QStringLiteral("tienda")))
            project = label;
        else if (unmarked(label->text()).startsWith(QStringLiteral("Listo")))
            status = label;
    }
    ASSERT_TRUE(shownName && project && status);
    const int lineHeight = QFontMetrics(shownName->font()).lineSpacing();
    EXPECT_LE(shownName->height(), 2 * lineHeight + 2) << shownName->text().toStdString();
    for (const QLabel *label : {shownName, project, status}) {
        EXPECT_TRUE(unmarked(label->text()).endsWith(QChar(0x2026))) << label->text().toStdString();
        EXPECT_LE(label->mapTo(card, QPoint(label->width(), 0)).x(), card->width()) << label->text().toStdString();
    }
    EXPECT_TRUE(unmarked(status->text()).startsWith(QStringLiteral("Listo · Un modelo")))
        << status->text().toStdString();
}

// A snapshot that renames the agent's project or changes its look reaches the open peek at once.
TEST_F(OverlaysTest, peekFollowsItsProjectsNameAndLook)
{
    store->setPeekID(QStringLiteral("ana"));
    settle();
    ASSERT_TRUE(overlays->peek());
    const auto shows = [&](const QString &name, const std::optional<QString> &color) {
        QWidget *card = overlays->peek()->card();
        auto *badge = card->findChild<ProjectBadge *>();
        if (!badge || badge->project().color != color)
            return false;
        for (const QLabel *label : card->findChildren<QLabel *>())
            if (unmarked(label->text()) == name && label->isVisibleTo(card))
                return true;
        return false;
    };
    ASSERT_TRUE(shows(QStringLiteral("Web"), std::nullopt));

    Snapshot snapshot = store->snapshot.peek();
    snapshot.projects[0].name = QStringLiteral("Tienda");
    snapshot.projects[0].color = QStringLiteral("#2FB58A");
    store->apply(snapshot);
    EXPECT_TRUE(waitUntil([&] { return shows(QStringLiteral("Tienda"), QStringLiteral("#2FB58A")); }));
}

class CardStub final : public CardCommands {
public:
    void newConversation() override {}
    void showConversations(bool) override {}
    void openFile() override {}
    void chooseFace(CardFace face) override { chosen = face; }

    std::optional<CardFace> chosen;
};

class CardsCanvas final : public StubCanvas {
public:
    CardCommands *card(const QString &id) const override { return id == u"ana" ? &ana : nullptr; }

    mutable CardStub ana;
};

QStringList entryIDs(const QList<PaletteEntry> &entries)
{
    QStringList list;
    for (const PaletteEntry &entry : entries)
        list << entry.id;
    return list;
}

TEST_F(OverlaysTest, cardCommandsFollowTheSelectedCard)
{
    CardsCanvas canvas;
    store->setCanvas(&canvas, &canvas);
    const PaletteCommands::SetText ignore = [](const QString &) {};
    store->setSelectedAgentID(QStringLiteral("ana"));
    EXPECT_EQ(entryIDs(PaletteCommands::cardCommands(*store, ignore)),
              (QStringList{"card-new", "card-resume", "card-compact", ">model", ">effort", ">mode", "card-schedule",
                           "card-face"}));
    // The face row switches the card on the board as the card's own switch does (selected, with the keyboard).
    const QList<PaletteEntry> commands = PaletteCommands::cardCommands(*store, ignore);
    const PaletteEntry &face = commands.last();
    EXPECT_EQ(face.title, QStringLiteral("Ver la vista visual"));
    store->setSelectedAgentID(std::nullopt);
    face.run();
    EXPECT_EQ(canvas.ana.chosen, CardFace::visual);
    store->setSelectedAgentID(QStringLiteral("bruno")); // no card on the board
    EXPECT_TRUE(PaletteCommands::cardCommands(*store, ignore).isEmpty());

    // "Permisos: " lists the modes with the current one marked, and the skip row.
    const PaletteText text(QStringLiteral("Permisos: "), store->snapshot.peek(), QStringLiteral("bruno"));
    const QList<PaletteEntry> options = PaletteCommands::cardOptions(*store, text);
    EXPECT_EQ(entryIDs(options),
              (QStringList{"mode-default", "mode-acceptEdits", "mode-plan", "mode-auto", "mode-skip"}));
    EXPECT_EQ(options.first().detail, QStringLiteral("Actual"));
    EXPECT_TRUE(PaletteCommands::cardOptions(
                    *store, PaletteText(QStringLiteral("  "), store->snapshot.peek(), QStringLiteral("bruno")))
                    .isEmpty());
}

// The palette spells a command's keys as the menus and tooltips do: Ctrl, Alt, Mayús, key.
TEST_F(OverlaysTest, paletteKeysAreSpelledAsTheMenusSpellThem)
{
    platform::installSpanishQtTexts();
    CardsCanvas canvas;
    store->setCanvas(&canvas, &canvas);
    store->setSelectedAgentID(QStringLiteral("ana"));
    QMap<QString, QString> shortcuts;
    for (const PaletteEntry &entry :
         PaletteCommands::actions(*store) + PaletteCommands::cardCommands(*store, [](const QString &) {}))
        if (entry.shortcut)
            shortcuts.insert(entry.id, *entry.shortcut);
    const std::pair<const char *, const char *> table[] = {
        {"new", "Ctrl+N"},
        {"shell", "Ctrl+Mayús+N"},
        {"project", "Ctrl+O"},
        {"next-waiting", "Ctrl+Alt+E"},
        {"arrange", "Ctrl+Mayús+L"},
        {"fit", "Ctrl+0"},
        {"frame-board", "Ctrl+Alt+0"},
        {"card-new", "Ctrl+Alt+N"},
        {"card-resume", "Ctrl+Y"},
    };
    for (const auto &[id, keys] : table)
        EXPECT_EQ(shortcuts.value(QString::fromUtf8(id)), QString::fromUtf8(keys)) << id;
}

TEST_F(OverlaysTest, pagesCountWhoWaitsAndLayoutsMarkTheStoredOne)
{
    const QList<PaletteEntry> pages = PaletteCommands::pages(*store);
    ASSERT_EQ(pages.first().id, QStringLiteral("inbox"));
    EXPECT_EQ(pages.first().detail, QStringLiteral("1 agente"));

    const auto current = [this] {
        QStringList marked;
        for (const PaletteEntry &entry : PaletteCommands::actions(*store))
            if (entry.detail == QStringLiteral("Actual"))
                marked << entry.id;
        return marked;
    };
    defaults.setString(QStringLiteral("boardLayout"), QStringLiteral("columns"));
    EXPECT_EQ(current(), QStringList{"organize-columns"});
    defaults.setString(QStringLiteral("boardLayout"), QStringLiteral("spiral"));
    EXPECT_EQ(current(), QStringList{"organize-free"});
}

TEST_F(OverlaysTest, appearancePopoverStoresBothChoices)
{
    auto *popover = new AppearancePopover(defaults);
    EXPECT_EQ(popover->windowPicker()->selection().toString(), QStringLiteral("system"));
    emit popover->windowPicker()->activated(QStringLiteral("dark"));
    EXPECT_EQ(defaults.string(QStringLiteral("appearance")), QStringLiteral("dark"));
    popover->resize(330, 240);
    popover->show();
    QWidget *dark = popover->swatches().at(2);
    QTest::mouseClick(dark, Qt::LeftButton, {}, dark->rect().center());
    EXPECT_EQ(defaults.string(QStringLiteral("tileLook")), QStringLiteral("dark"));
    emit popover->windowPicker()->activated(QStringLiteral("system"));
    popover->close();
}

// The longest caption, in the bold of a chosen swatch, shrinks a little and is not cut.
TEST_F(OverlaysTest, appearancePopoverCaptionsShrinkBeforeTheyAreCut)
{
    auto *popover = new AppearancePopover(defaults);
    popover->show();
    TileSwatch *window = popover->swatches().at(0);
    ASSERT_TRUE(window->selected());
    const qreal whole = QFontMetricsF(window->captionFont()).horizontalAdvance(window->accessibleName());
    ASSERT_GT(whole, window->width()) << "the caption is too long at its full size";
    EXPECT_GE(window->captionScale(), 0.8);
    EXPECT_LE(whole * window->captionScale(), window->width());
    for (TileSwatch *swatch : popover->swatches().mid(1))
        EXPECT_EQ(swatch->captionScale(), 1.0) << swatch->accessibleName().toStdString();
    popover->close();
}

// Under its pill a busy tile tells what its agent does: its step, a conversation agent's
// thinking, another program's work.
TEST_F(OverlaysTest, aWorkingTileSaysWhatItDoes)
{
    struct Case {
        Agent::Kind kind;
        std::optional<Agent::Step> step;
        const char *line;
    };
    const Case cases[] = {
        {Agent::Kind::cli, std::nullopt, "Trabajando…"},
        {Agent::Kind::claude, std::nullopt, "Pensando…"},
        {Agent::Kind::cli, Agent::Step{QStringLiteral("read"), QStringLiteral("main.cpp")}, "Leyendo main.cpp"},
    };
    for (const Case &c : cases) {
        Agent busy = named("cli", Status::working, "web", "herramienta", c.kind);
        busy.step = c.step;
        OverviewTile tile(*store);
        tile.resize(340, 220);
        tile.show(busy, TileState{});
        PaintedTexts painted(tile.size());
        tile.render(&painted);
        SCOPED_TRACE(painted.texts().join(u'|').toStdString());
        EXPECT_EQ(painted.texts().count(QStringLiteral("Trabajando")), 1);
        EXPECT_TRUE(painted.texts().contains(QString::fromUtf8(c.line)));
    }
}

// A command of several lines is drawn line by line, not glued into one.
TEST_F(OverlaysTest, aTileKeepsTheLinesOfACommandApart)
{
    Agent asking = named("cli", Status::needsYou, "web", "herramienta", Agent::Kind::claude);
    Question asked;
    asked.id = QStringLiteral("q");
    asked.toolName = QStringLiteral("Bash");
    asked.toolInput = Question::Input{};
    asked.toolInput->command = QStringLiteral("npm test\nl2\nl3");
    asking.permissions = QList<Question>{asked};
    OverviewTile tile(*store);
    tile.resize(340, 220);
    tile.show(asking, TileState{});
    PaintedTexts painted(tile.size());
    tile.render(&painted);
    SCOPED_TRACE(painted.texts().join(u'|').toStdString());
    EXPECT_TRUE(painted.texts().contains(QStringLiteral("Bash: npm test")));
    EXPECT_TRUE(painted.texts().contains(QStringLiteral("l2")));
}

// A model chip too long for the tile's foot is cut short, not dropped: it still names the model.
TEST_F(OverlaysTest, aTileCutsAChipTooLongForItsFoot)
{
    Agent agent = named("ana", Status::working, "web", "ana");
    agent.modelLabel = QStringLiteral("Un modelo con un nombre larguísimo que no cabe en el pie");
    OverviewTile tile(*store);
    tile.resize(250, 220);
    tile.show(agent, TileState{});
    PaintedTexts painted(tile.size());
    tile.render(&painted);
    SCOPED_TRACE(painted.texts().join(u'|').toStdString());
    const QStringList texts = painted.texts();
    const auto chip = std::find_if(texts.begin(), texts.end(),
                                   [](const QString &text) { return text.startsWith(QStringLiteral("Un modelo")); });
    ASSERT_NE(chip, texts.end());
    EXPECT_TRUE(chip->endsWith(QChar(0x2026)));
}

} // namespace

// A narrower row keeps the filter chips usable and the key hints in sight: a long query gives way
// first (the field's hint never), then the chips take more rows; the hints go only at the
// smallest sizes. No chip is left out, and none is drawn under the field.
TEST(OverviewHeaderRow, aNarrowRowKeepsTheChipsAndGivesUpTheHintsLast)
{
    OverviewContents contents;
    contents.counts = {48, 8, 0, 20, 8, 16};
    OverviewHeader header;
    // A hidden widget hears of its new size only when shown: lay it out again at once.
    const auto lay = [&](int width, const QString &query = {}) {
        header.resize(width, 30);
        header.show(contents, OverviewFilter::all, query);
    };
    const auto noneOverlaps = [&](int width) {
        ASSERT_EQ(header.chips().size(), 5) << width;
        EXPECT_EQ(header.chips().first().first, OverviewFilter::all) << width;
        EXPECT_LE(header.searchField().right(), width);
        EXPECT_GE(header.searchField().width(), std::min(120, width)) << width;
        for (const auto &[filter, box] : header.chips()) {
            EXPECT_LE(box.right(), width) << width << " " << int(filter);
            if (box.top() == header.searchField().top()) {
                EXPECT_LE(box.right() + 12, header.searchField().left()) << width << " " << int(filter);
            }
        }
        if (!header.keyHints().isNull()) {
            EXPECT_LE(header.searchField().right() + 12, header.keyHints().left()) << width;
            EXPECT_EQ(header.keyHints().right(), width);
        }
    };

    const QString query = QStringLiteral("pagos pendientes del mes");
    lay(1400, query);
    noneOverlaps(1400);
    EXPECT_FALSE(header.keyHints().isNull());
    EXPECT_EQ(header.heightFor(1400), 30) << "one row";
    const qreal roomy = header.searchField().width();
    // All of it at its ease on one row, and a little less.
    const int snug = int(header.chips().last().second.right() + 12 + roomy + 12 + header.keyHints().width()) - 20;

    // A query narrows before anything else gives way; the hint it stands for does not.
    lay(snug, query);
    noneOverlaps(snug);
    EXPECT_FALSE(header.keyHints().isNull());
    EXPECT_LT(header.searchField().width(), roomy);
    EXPECT_EQ(header.heightFor(snug), 30) << "one row";
    lay(snug);
    noneOverlaps(snug);
    EXPECT_FALSE(header.keyHints().isNull());
    EXPECT_GE(header.searchField().width(),
              QFontMetricsF(Painting::font(13)).horizontalAdvance(QStringLiteral("Escribe para buscar")) + 37);

    // Then the chips take more rows, the field and the hints keeping the first one's end.
    lay(620);
    noneOverlaps(620);
    EXPECT_FALSE(header.keyHints().isNull());
    EXPECT_EQ(header.searchField().top(), 0);
    EXPECT_GT(header.heightFor(620), 30) << "more rows";
    EXPECT_EQ(header.heightFor(620), int(header.chips().last().second.bottom()));

    // At the smallest sizes the hints go.
    lay(300);
    noneOverlaps(300);
    EXPECT_TRUE(header.keyHints().isNull());
    EXPECT_EQ(header.heightFor(300), int(header.searchField().bottom()));
}
