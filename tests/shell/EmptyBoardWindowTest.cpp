// The empty board in the real window, in each of its states, at the window's first size and at
// its smallest: the mascot shows where the board has room for it, and the texts and buttons show
// whole always. Pictures land in the build's screens/shell folder.

#include "../store/StoreFixture.h"

#include "mascot/ZozevView.h"
#include "shell/AppDelegate.h"
#include "shell/CorvaneApp.h"
#include "shell/EmptyState.h"
#include "shell/LaunchServices.h"
#include "shell/RootView.h"
#include "support/FakeRunner.h"
#include "support/TextCheck.h"
#include "support/Wait.h"
#include "ui/BoardBackground.h"
#include "ui/Look.h"

#include <QDir>
#include <QJsonArray>
#include <QPainter>

#include <functional>

namespace corvane::test {
namespace {

// Builds the snapshot the fake runner pushes. The tool counts as missing when the claude_version
// key is absent, so the key is left out rather than set to an empty text. Accounts and agents stay
// empty in both variants, which keeps the board without cards, and the one project has just enough
// fields to tell "launch" from "first-run".
QJsonObject runnerState(bool tool, bool projects)
{
    QJsonObject state{{"projects", QJsonArray{}}, {"accounts", QJsonArray{}}, {"agents", QJsonArray{}}};
    if (tool)
        state[QStringLiteral("claude_version")] = QStringLiteral("2.1.0");
    if (projects)
        state[QStringLiteral("projects")] = QJsonArray{
            QJsonObject{{"id", "p1"}, {"name", "Tienda"}, {"path", "/w"}, {"is_git", false}}};
    return state;
}

// How much of `area` of the window shows something other than the board's ground there: the
// share of its pixels that stand apart from the ground painted alone.
qreal drawnShare(RootView *window, const QRect &area)
{
    // Both images use RGB32, so the pixel comparison below works on the same format whatever the
    // platform's pixmap holds.
    const QImage shown = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    QImage ground(shown.size(), QImage::Format_RGB32);
    // The image is sized in device pixels. With the same ratio as the grab, the painter works in
    // the window's logical units, and pixel (x, y) means the same spot in both images on a scaled
    // screen.
    ground.setDevicePixelRatio(shown.devicePixelRatio());
    ground.fill(Qt::black);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&ground);
        auto *background = window->findChild<BoardBackground *>();
        // The region is given in the background's own coordinates, hence mapFrom. The flags leave
        // out DrawChildren, so child widgets of the background are not painted into the reference.
        background->render(&painter, QPoint(), QRegion(QRect(background->mapFrom(window, area.topLeft()), area.size())),
                           QWidget::DrawWindowBackground);
    }
    int apart = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y);
            const QRgb b = ground.pixel(x, y);
            // The three channel differences are added up: 20 in each gives 60 and still counts as
            // ground, 21, 20 and 20 give 61 and count as drawn. The margin keeps slight shade
            // differences from passing for a drawing.
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 60)
                ++apart;
        }
    // The cast comes before the division, which would otherwise be between integers and give 0 for
    // a partly covered area.
    return qreal(apart) / (shown.width() * shown.height());
}

class EmptyBoardWindowTest : public StoreTest {
protected:
    // The look is shared by the whole process, so the one the test leaves applied would otherwise
    // carry over into later tests.
    ~EmptyBoardWindowTest() override { Look::shared().apply(Look::Choice::system); }

    // Starts the app on a saved server that points at the fake runner. The server must be chosen
    // in the store before start(). Quit questions are answered with yes and quitting itself does
    // nothing, so closing the app cannot stall or end the test program.
    std::unique_ptr<CorvaneApp> startApp()
    {
        store->setServerID(addServer(runner.base().toString(), runner.token(), QStringLiteral("Oficina")));
        auto app = std::make_unique<CorvaneApp>(*store, ShellViews::built(), noUpdates(), noKeepAwake());
        app->delegate().setAsk([](const QuitQuestion &) { return true; });
        app->delegate().setQuit([] {});
        app->start();
        // Snapshots are pushed over the event channel, so the app is handed out once its client is
        // connected. EXPECT is used because ASSERT needs a function that returns void.
        EXPECT_TRUE(waitUntil([&] { return runner.eventClientCount() == 1; }));
        return app;
    }

    FakeRunner runner;
};

TEST_F(EmptyBoardWindowTest, TheMascotShowsWhereThereIsRoomAndTheTextsAlways)
{
    const auto app = startApp();
    RootView *window = app->mainWindow();
    struct State {
        QString name;
        std::function<void()> put;
        EmptyState::Shows shows;
    };
    // Returns a closure that is run later, in the loop below. The two flags are captured by value
    // because they are parameters of the outer lambda and are gone by then.
    const auto ready = [&](bool tool, bool projects) {
        return [&, tool, projects] {
            runner.pushSnapshot(runnerState(tool, projects));
            store->setPhase(Phase::ready());
        };
    };
    // The missing-tool case has a project on purpose: the missing tool must win over the launch
    // state.
    const QList<State> states{
        {"connecting", [&] { store->setPhase(Phase::connecting()); }, EmptyState::Shows::connecting},
        {"failed",
         [&] { store->setPhase(Phase::failed(QStringLiteral("No responde: la conexión se cerró antes de tiempo."))); },
         EmptyState::Shows::failed},
        {"missing-tool", ready(false, true), EmptyState::Shows::missingTool},
        {"launch", ready(true, true), EmptyState::Shows::launch},
        {"first-run", ready(true, false), EmptyState::Shows::firstRun},
    };
    for (const Look::Choice look : {Look::Choice::light, Look::Choice::dark}) {
        Look::shared().apply(look);
        for (const State &state : states) {
            state.put();
            EmptyState *empty = nullptr;
            // The pushed snapshot arrives through the event channel, so the state changes some
            // time after put() returns. The widget is looked up afresh on each try, so no pointer
            // from an earlier state is used.
            ASSERT_TRUE(waitUntil([&] {
                empty = window->findChild<EmptyState *>();
                return empty && empty->isVisible() && empty->shows() == state.shows;
            })) << state.name.toStdString();
            // Asking for 1 by 1 gives the smallest window, because resize() stops at the window's
            // minimum size. The picture's name still carries the size asked for.
            for (const QSize size : {QSize(1360, 860), QSize(1366, 868), QSize(1600, 981), QSize(1, 1)}) {
                const QString name = QStringLiteral("empty-board-%1-%2x%3-%4")
                                         .arg(state.name)
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(look == Look::Choice::dark ? u"dark"_qs : u"light"_qs);
                SCOPED_TRACE(name.toStdString());
                window->resize(size);
                ASSERT_TRUE(waitUntilStill());
                runQueued();
                QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
                // Saved ahead of the checks on texts and mascot, so a failure there leaves a
                // picture to look at.
                window->grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/") + name + QStringLiteral(".png"));
                EXPECT_TRUE(textsWhole(empty));
                auto *mascot = empty->findChild<ZozevView *>();
                ASSERT_TRUE(mascot);
                const bool smallest = size == QSize(1, 1);
                // At the smallest size the mascot may be hidden. If it does show there, it must
                // meet the same checks as at the larger sizes.
                if (!smallest || mascot->isVisible()) {
                    EXPECT_TRUE(mascot->isVisible()) << "the board has room for it";
                    // Mapped to the window's coordinates, which drawnShare() expects and which let
                    // it be compared with the empty state's own rectangle.
                    const QRect area(mascot->mapTo(window, QPoint()), mascot->size());
                    EXPECT_TRUE(QRect(empty->mapTo(window, QPoint()), empty->size()).contains(area));
                    EXPECT_GT(drawnShare(window, area), 0.2) << "the mascot is painted where it stands";
                }
            }
        }
    }
}

} // namespace
} // namespace corvane::test
