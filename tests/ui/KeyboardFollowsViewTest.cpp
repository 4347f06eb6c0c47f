#include "ui/KeyboardFollowsView.h"

#include "../store/StoreFixture.h"
#include "support/Wait.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace corvane::test {
namespace {

// A part that types, as a terminal does, keeps Tab for itself.
class Typing : public QLineEdit {
protected:
    bool focusNextPrevChild(bool) override { return false; }
};

// A stand-in board: a surface holding two cards, each a header button and a part that types,
// beside a field of its own (the sidebar's), in one window.
class Window : public QWidget {
public:
    Window()
    {
        auto *column = new QVBoxLayout(this);
        column->addWidget(field);
        column->addWidget(board);
        board->setMinimumSize(400, 300);
        for (const QString &id : {QStringLiteral("a1"), QStringLiteral("a2")}) {
            auto *card = new QWidget(board);
            card->setGeometry(id == u"a1" ? 0 : 200, 0, 190, 200);
            auto *button = new QPushButton(QStringLiteral("⋯"), card);
            button->setFocusPolicy(Qt::TabFocus);
            auto *part = new Typing;
            part->setParent(card);
            part->move(0, 40);
            cards.insert(id, card);
            parts.insert(id, part);
        }
        resize(420, 380);
    }

    QLineEdit *field = new QLineEdit;
    QWidget *board = new QWidget;
    QHash<QString, QWidget *> cards;
    QHash<QString, QWidget *> parts;
};

class KeyboardFollowsViewTest : public StoreTest {
protected:
    KeyboardFollowsViewTest()
    {
        canvas.board = window.board;
        store->setCanvas(&canvas, &canvas);
        window.show();
        QApplication::setActiveWindow(&window);
        store->apply(
            snapshotOf({agent(QStringLiteral("a1"), Status::ready), agent(QStringLiteral("a2"), Status::ready)}));
    }
    ~KeyboardFollowsViewTest() override { canvas.board = nullptr; }

    // The card can take the keyboard from now on.
    void able(const QString &id) { canvas.parts.insert(id, window.parts.value(id)); }

    bool has(QWidget *widget) const
    {
        return waitUntil([&] { return QApplication::focusWidget() == widget; }, 5s);
    }

    Window window;
    KeyboardFollowsView &rule = KeyboardFollowsView::install(*store);
};

// A card selected or shown in focus takes the keyboard as soon as it can; leaving the focus gives
// it to the board. The rule says where it belongs at every step.
TEST_F(KeyboardFollowsViewTest, TheCardLookedAtTakesTheKeyboardOnceItCanAndLeavingGivesItToTheBoard)
{
    window.board->setFocus();
    store->setSelectedAgentID(QStringLiteral("a1"));
    EXPECT_TRUE(rule.waiting()) << "its card is not made yet";
    EXPECT_EQ(QApplication::focusWidget(), window.board);
    able(QStringLiteral("a1"));
    EXPECT_TRUE(has(window.parts["a1"]));
    EXPECT_FALSE(rule.waiting());
    EXPECT_EQ(rule.expected(), window.parts["a1"]);
    EXPECT_TRUE(rule.holds());

    able(QStringLiteral("a2"));
    store->setFocusedAgentID(QStringLiteral("a2"));
    EXPECT_TRUE(has(window.parts["a2"]));
    store->setFocusedAgentID(std::nullopt);
    EXPECT_TRUE(has(window.board));
    EXPECT_EQ(rule.expected(), window.board);
    EXPECT_TRUE(rule.holds());
}

// Deselecting the card that holds the keyboard gives it to the board; the keyboard the user put
// elsewhere stays there, as it does while the sidebar keeps it.
TEST_F(KeyboardFollowsViewTest, DeselectingTakesTheKeyboardFromTheCardOnly)
{
    able(QStringLiteral("a1"));
    able(QStringLiteral("a2"));
    store->setSelectedAgentID(QStringLiteral("a1"));
    ASSERT_TRUE(has(window.parts["a1"]));
    store->setSelectedAgentID(std::nullopt);
    EXPECT_TRUE(has(window.board));

    window.field->setFocus(Qt::MouseFocusReason);
    store->setSelectedAgentID(QStringLiteral("a1"));
    ASSERT_TRUE(has(window.parts["a1"]));
    window.field->setFocus(Qt::MouseFocusReason);
    store->setSelectedAgentID(std::nullopt);
    runQueued();
    EXPECT_EQ(QApplication::focusWidget(), window.field);

    store->setKeyboardHeld(QDateTime::currentDateTime().addSecs(60));
    store->setSelectedAgentID(QStringLiteral("a2"));
    store->setFocusedAgentID(QStringLiteral("a2"));
    runPast(100ms);
    EXPECT_EQ(QApplication::focusWidget(), window.field) << "the sidebar keeps it";
}

// A part that goes out of sight with the keyboard gives it to the board, not to the next control
// in line; a card's terminal that the card still names (a far card's) keeps it.
TEST_F(KeyboardFollowsViewTest, APartOutOfSightGivesTheKeyboardToTheBoard)
{
    able(QStringLiteral("a1"));
    store->setSelectedAgentID(QStringLiteral("a1"));
    ASSERT_TRUE(has(window.parts["a1"]));
    window.parts["a1"]->hide();
    EXPECT_EQ(QApplication::focusWidget(), window.parts["a1"]) << "a far card's terminal";
    window.parts["a1"]->show();

    canvas.parts.remove(QStringLiteral("a1"));
    window.parts["a1"]->hide();

    EXPECT_EQ(QApplication::focusWidget(), window.board) << "a card laid to rest";
    EXPECT_TRUE(rule.holds());

    able(QStringLiteral("a2"));
    store->setSelectedAgentID(QStringLiteral("a2"));
    ASSERT_TRUE(has(window.parts["a2"]));
    window.cards["a2"]->hide();
    EXPECT_EQ(QApplication::focusWidget(), window.board) << "a card that leaves";
}

// An overlay holds the keyboard while it shows and gives it back to where it was when it goes,
// whether it hides or is deleted.
TEST_F(KeyboardFollowsViewTest, AnOverlayGivesTheKeyboardBack)
{
    able(QStringLiteral("a1"));
    store->setSelectedAgentID(QStringLiteral("a1"));
    ASSERT_TRUE(has(window.parts["a1"]));
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "hidden");
        auto *overlay = new QLineEdit(&window);
        rule.lend(overlay);
        overlay->show();
        overlay->setFocus();
        EXPECT_EQ(rule.expected(), overlay);
        EXPECT_TRUE(rule.holds());
        if (deleted)
            delete overlay;
        else
            overlay->hide();
        EXPECT_TRUE(has(window.parts["a1"]));
        EXPECT_TRUE(rule.holds());
        if (!deleted)
            delete overlay;
    }
}

// What moves the keyboard onto the board behind the rule's back shows in its check.
TEST_F(KeyboardFollowsViewTest, TheCheckSeesTheKeyboardStrayOntoTheBoard)
{
    able(QStringLiteral("a1"));
    store->setSelectedAgentID(QStringLiteral("a1"));
    ASSERT_TRUE(has(window.parts["a1"]));
    QTimer::singleShot(0, window.cards["a1"]->findChild<QPushButton *>(),
                       [&] { window.cards["a1"]->findChild<QPushButton *>()->setFocus(Qt::OtherFocusReason); });
    runQueued();
    EXPECT_FALSE(rule.holds());
    EXPECT_EQ(rule.expected(), window.parts["a1"]);
}

// The place the keyboard was in gives it up to the board's surface, as when the window comes back
// with the board in front: the board holds it, and the rule says so.
TEST_F(KeyboardFollowsViewTest, APlaceThatGivesTheKeyboardUpToTheBoardLeavesItThere)
{
    window.field->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(has(window.field));
    ASSERT_TRUE(rule.holds());
    window.board->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(has(window.board));
    EXPECT_TRUE(rule.holds()) << rule.describe().toStdString();
    EXPECT_EQ(rule.expected(), window.board);
}

} // namespace
} // namespace corvane::test
