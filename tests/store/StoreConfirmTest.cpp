/*
 * Checks the question that store->confirm asks, a coroutine that ends with true or false. With a
 * ready phase it waits in store->confirming until its answer is called; without one, or when the
 * desktop takes no sheet, it goes out as an alert. The tests keep the task from ask(), act on the
 * store or the request, and then wait for the result.
 */
#include "StoreFixture.h"

#include "support/RunTask.h"

#include <QCoroTask>

using namespace corvane;
using namespace corvane::test;

namespace {

ConfirmRequest::Fact fact(const char *text)
{
    ConfirmRequest::Fact value;
    value.symbol = QStringLiteral("terminal");
    value.text = QString::fromUtf8(text);
    return value;
}

} // namespace

class ConfirmTest : public StoreTest {
protected:
    ConfirmTest() { store->setPhase(Phase::ready()); }

    QCoro::Task<bool> ask(std::optional<ConfirmRequest::Other> other = std::nullopt)
    {
        // The empty second fact counts on the sheet, which holds 3, but leaves no line in the
        // alert text.
        return store->confirm(QStringLiteral("¿Seguro?"), QStringLiteral("Se borra."), QStringLiteral("Borrar"), true,
                              {fact("uno"), fact(""), fact("tres")}, std::move(other));
    }
};

TEST_F(ConfirmTest, TheSheetAnswersOnceWithTheUsersChoice)
{
    for (const bool choice : {true, false}) {
        auto asking = ask();
        ASSERT_TRUE(store->confirming.peek().has_value());
        // A copy, so both answers go through the same request whatever happens to confirming in
        // between.
        const ConfirmRequest request = *store->confirming.peek();
        EXPECT_EQ(request.facts.size(), 3u);
        request.answer(choice);
        request.answer(!choice); // a second answer changes nothing
        EXPECT_EQ(QCoro::waitFor(std::move(asking)), choice);
    }
    EXPECT_TRUE(desktop->alerts.isEmpty());
}

TEST_F(ConfirmTest, ANewQuestionAnswersTheShownOneNo)
{
    auto first = ask();
    // Taken before the second question replaces the request it is read from.
    const QUuid firstID = store->confirming.peek()->id;
    auto second = ask();
    EXPECT_FALSE(QCoro::waitFor(std::move(first)));
    EXPECT_NE(store->confirming.peek()->id, firstID);
    store->confirming.peek()->answer(true);
    EXPECT_TRUE(QCoro::waitFor(std::move(second)));
}

TEST_F(ConfirmTest, AQuestionLeftOpenWhenTheStoreGoesAwayIsNo)
{
    auto asking = ask();
    store.reset();
    EXPECT_FALSE(runTask(std::move(asking)));
}

TEST_F(ConfirmTest, WithoutRoomForASheetAnAlertAsksWithTheTextsAndTheOtherChoice)
{
    for (const bool ready : {false, true}) {
        // A connection that is not ready, or a window that cannot take a sheet.
        store->setPhase(ready ? Phase::ready() : Phase::reconnecting());
        // The reverse of ready, so each round rules out the sheet for one reason: first the phase,
        // then the window.
        desktop->sheet = !ready;
        desktop->alertAnswer = true;
        EXPECT_TRUE(QCoro::waitFor(ask(ConfirmRequest::Other{QStringLiteral("Archivar"), [] {}})));
    }
    ASSERT_EQ(desktop->alerts.size(), 2);
    const auto &alert = desktop->alerts.first();
    EXPECT_EQ(alert.title, QStringLiteral("¿Seguro?"));
    EXPECT_EQ(alert.text, QStringLiteral("Se borra.\nuno\ntres"));
    EXPECT_EQ(alert.action, QStringLiteral("Borrar"));
    EXPECT_TRUE(alert.destructive);
    EXPECT_EQ(alert.other, QStringLiteral("Archivar"));
    EXPECT_FALSE(store->confirming.peek().has_value());
}
