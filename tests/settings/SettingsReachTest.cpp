// The settings window and a board on the same Store: what the window changes
// shows on the board and its cards at once, with nothing reopened.
#include "StoreFixture.h"

#include "board/BoardCanvas.h"
#include "board/BoardLayoutCards.h"
#include "card/CardWidget.h"
#include "card/CorvaneTerminal.h"
#include "platform/Defaults.h"
#include "settings/SettingsView.h"
#include "store/BoardLayout.h"
#include "support/FakeRunner.h"
#include "support/Wait.h"
#include "ui/PillStepper.h"

#include <QAbstractButton>
#include <QJsonArray>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// The id doubles as the name, and project, folder, top edge and size are the same for both agents,
// so x alone keeps the cards apart: at 0 and 800, with a width of 720, a gap of 80 is left between
// them.
QJsonObject agentJson(const char *id, const char *kind, const char *status, double x)
{
    return QJsonObject{{"id", id},         {"name", id}, {"kind", kind}, {"project_id", "p1"}, {"cwd", "/w"},
                       {"status", status}, {"x", x},     {"y", 0},       {"w", 720},           {"h", 456}};
}

class SettingsReachTest : public StoreTest {
protected:
    SettingsReachTest()
    {
        defaults.setString(QStringLiteral("visualMotion"), QStringLiteral("none")); // moves jump
        store->use(addServer(runner.base().toString(), runner.token()));
        // The snapshot further down goes out over this event connection, so the runner has to
        // count its client first. Checks here are EXPECT because GoogleTest's ASSERT macros cannot
        // be used in a constructor.
        EXPECT_TRUE(waitUntil([&] { return runner.eventClientCount() == 1; }));
        board = std::make_unique<BoardCanvas>(*store);
        board->resize(1200, 800);
        board->show();
        runner.pushSnapshot(QJsonObject{
            {"projects",
             QJsonArray{QJsonObject{{"id", "p1"}, {"name", "Tienda"}, {"path", "/src/t"}, {"is_git", false}}}},
            {"accounts", QJsonArray{}},
            {"agents", QJsonArray{agentJson("a1", "claude", "working", 0), agentJson("sh", "shell", "running", 800)}}});
        EXPECT_TRUE(waitUntil([&] { return board->widgets().size() == 2; }));
        window = std::make_unique<SettingsView>(*store, OutsidePanes{}, nullptr, OutsideGroup{}, [](QWidget *parent) {
            return new BoardLayoutCards(BoardLayout::free, parent);
        });
        window->resize(860, 620);
        window->show();
    }

    // Members go in reverse order: the window, then the board, then the runner they were fed from.
    // All three go before the base fixture's store, which both widgets were given.
    FakeRunner runner;
    std::unique_ptr<BoardCanvas> board;
    std::unique_ptr<SettingsView> window;
};

TEST_F(SettingsReachTest, AChangeInTheSettingsWindowShowsAtOnceOnTheBoardAndItsCards)
{
    window->railItem(SettingsSection::board)->click();
    auto *layout = window->pane()->findChild<BoardLayoutCards *>();
    ASSERT_NE(layout, nullptr);
    // Cards are picked by index, and index 3 is the status layout. The board started on another
    // one, so the wait ends only once the click has reached it.
    layout->card(3)->click();
    EXPECT_TRUE(waitUntil([&] { return board->layoutShown() == BoardLayout::status; }));

    window->railItem(SettingsSection::look)->click();
    auto *fontSize = window->pane()->findChild<PillStepper *>();
    ASSERT_NE(fontSize, nullptr);
    CorvaneTerminal *terminal = board->widget(QStringLiteral("sh"))->terminal();
    ASSERT_NE(terminal, nullptr);
    // Measured before the steps, as the comparison below needs the old height. The size starts at
    // 13 points, so two presses of plus store 15; the key is checked at once, while the terminal
    // is given time to follow.
    const QSize cell = terminal->cellSize();
    fontSize->plus()->click();
    fontSize->plus()->click();
    EXPECT_EQ(defaults.number(QStringLiteral("terminalFontSize"), 0), 15);
    EXPECT_TRUE(waitUntil([&] { return terminal->cellSize().height() > cell.height(); }))
        << "the open card's terminal takes the new size";
}

} // namespace
