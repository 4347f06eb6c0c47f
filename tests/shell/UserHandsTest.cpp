// The user's hands go on within a control that holds the window in a loop of its own.
#include "support/walk/UserHands.h"
#include "support/Wait.h"
#include "support/walk/StandInWindowManager.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// A row whose context menu runs in its own loop, or shows and returns.
class Row : public QWidget {
public:
    explicit Row(bool ownLoop) : m_ownLoop(ownLoop) { setMinimumSize(200, 40); }

    QString chosen;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        auto *menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(QStringLiteral("Pausar"), this, [this] { chosen = QStringLiteral("Pausar"); });
        if (m_ownLoop)
            menu->exec(event->globalPos());
        else
            menu->popup(event->globalPos());
    }

private:
    bool m_ownLoop;
};

TEST(UserHands, StepsWithinAMenusOwnLoopBeforeTheClickReturns)
{
    for (const bool ownLoop : {true, false}) {
        SCOPED_TRACE(ownLoop ? "exec" : "popup");
        QWidget window;
        auto *row = new Row(ownLoop);
        auto *field = new QLineEdit;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(row);
        layout->addWidget(field);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

        UserHands hands;
        QPointer<QMenu> within;
        hands.setWithinLoop([&] {
            within = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_TRUE(within);
            EXPECT_TRUE(hands.choose(within, QStringLiteral("Pausar")));
        });
        hands.rightClick(row);
        if (ownLoop) {
            // The choice was made within the menu's loop, which ended before the click returned.
            EXPECT_EQ(row->chosen, "Pausar");
            EXPECT_FALSE(QApplication::activePopupWidget());
        } else {
            // A menu that returns at once holds no loop: the user goes on after the click.
            EXPECT_FALSE(within);
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_TRUE(menu);
            EXPECT_TRUE(hands.choose(menu, QStringLiteral("Pausar")));
            EXPECT_EQ(row->chosen, "Pausar");
        }
    }
}

TEST(UserHands, TypesEveryScriptIntoTheFieldThatHasTheKeyboard)
{
    QLineEdit field;
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    // The display has no window manager: the stand-in gives the window the keyboard.
    StandInWindowManager::focus(&field);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
    field.setFocus();
    UserHands hands;
    hands.type(QStringLiteral("Ñandú Βήτα 2"));
    EXPECT_EQ(field.text(), "Ñandú Βήτα 2");
}

} // namespace
} // namespace corvane::test
