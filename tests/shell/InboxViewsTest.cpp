/*
 * These tests run the inbox page on a real store and a fake runner, and check what the keyboard,
 * the buttons and new snapshots do to its cards. A test fills the store with a snapshot, shows the
 * page and waits for the expected number of cards before it reads them, because the page rebuilds
 * some time after the store changes. Input then goes in as key events or button clicks. The
 * outcome is read from the requests the runner received, from the store's own state, or from the
 * text and geometry of the widgets. Store, runner and page belong to the fixture, so each test
 * starts with fresh ones.
 */
#include "shell/InboxCard.h"
#include "shell/InboxPage.h"
#include "support/Unmarked.h"

#include "../store/StoreFixture.h"
#include "../ui/Render.h"
#include "support/FakeRunner.h"
#include "support/TextCheck.h"
#include "ui/CutLabel.h"
#include "ui/PillButton.h"
#include "ui/ProjectBadge.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// The question's id is derived from the agent's, so a test can tell from a request body whose
// question was answered: agent "b" asks "q-b", and the expected answer is {"id": "q-b",
// "decision": "allow"}.
Agent askingToRun(const QString &id, const QString &command)
{
    Agent value = agent(id, Status::needsYou);
    Question::Input input;
    input.command = command;
    input.description = QStringLiteral("Lo necesita para seguir");
    value.permissions = QList<Question>{Question{QStringLiteral("q-") + id, QStringLiteral("Bash"), input}};
    return value;
}

// The page is not built by the fixture itself: a test first puts its agents in the store and then
// calls showPage(), though settle() also covers snapshots applied later.
class InboxViewsTest : public StoreTest {
protected:
    // The store gets the runner's endpoint before a test body runs, so the answers the cards send
    // end up in runner.requests().
    InboxViewsTest() { store->setEndpoint(runner.endpoint()); }

    // The ASSERT inside needs a void function, and when it fails it leaves only this helper: the
    // calling test goes on unless it checks for the failure itself.
    void showPage()
    {
        page = std::make_unique<InboxPage>(*store);
        page->resize(720, 900);
        page->show();
        page->activateWindow();
        // Qt gives focus and shortcuts to the active window, so keys sent before this wait ends
        // could be lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }

    // Waits for the page to rebuild from the Store's last change.
    void settle(qsizetype cards)
    {
        // Only the number of cards is compared. After a change that keeps the number, this returns
        // at once, before the rebuild, so such tests wait for different card pointers or for new
        // text instead.
        ASSERT_TRUE(waitUntil([&] { return page->cards().size() == cards; }));
    }

    // It checks for a missing mark first, because it is polled inside waits, where the page may
    // have no marked card for a while.
    QString markedID() const { return page->markedCard() ? page->markedCard()->agent().id : QString(); }

    FakeRunner runner;
    // Declared after the runner, so it is destroyed before it, and before the base class's store
    // that it was built on.
    std::unique_ptr<InboxPage> page;
};

// The mark belongs to an agent, not to a position in the list. When "z" arrives on top, "b" moves
// from the second place to the third and must still be the one marked and answered.
TEST_F(InboxViewsTest, CtrlReturnAllowsTheMarkedAgentEvenAfterTheListMovesUnderIt)
{
    store->setSidebarOrder({QStringLiteral("a"), QStringLiteral("b")});
    store->apply(snapshotOf({askingToRun(QStringLiteral("a"), QStringLiteral("ls")),
                             askingToRun(QStringLiteral("b"), QStringLiteral("rm -rf build"))}));
    showPage();
    QTest::keyClick(page.get(), Qt::Key_Down);
    EXPECT_EQ(markedID(), QStringLiteral("b"));

    // Another agent starts waiting above the marked one.
    store->setSidebarOrder(QStringList{QStringLiteral("z")} + store->sidebarOrder());
    // The order was set first, so this snapshot already finds "z" in its place above "a" and "b".
    store->apply(snapshotOf({askingToRun(QStringLiteral("a"), QStringLiteral("ls")),
                             askingToRun(QStringLiteral("b"), QStringLiteral("rm -rf build")),
                             askingToRun(QStringLiteral("z"), QStringLiteral("git push"))}));
    settle(3);
    EXPECT_EQ(markedID(), QStringLiteral("b"));
    // Only the marked card's button may carry the shortcut. If several enabled buttons had the
    // same one, Qt would treat the key as ambiguous and click none of them.
    for (InboxCard *card : page->cards()) {
        ASSERT_TRUE(card->allowButton());
        EXPECT_EQ(card->allowButton()->shortcut().isEmpty(), !card->marked()) << card->agent().id.toStdString();
    }

    QTest::keyClick(page.get(), Qt::Key_Return, Qt::ControlModifier);
    // The key press returns before the request has reached the runner, so the log has to be
    // polled.
    ASSERT_TRUE(waitUntil([&] { return !runner.requests().isEmpty(); }));
    const auto sent = runner.requestsTo("POST", QStringLiteral("api/agents/b/permission"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().json(), (QJsonObject{{"id", "q-b"}, {"decision", "allow"}}));
    // The total matters as well as the route: it proves that neither "a" nor "z" got an answer.
    EXPECT_EQ(runner.requests().size(), 1);
}

// With the answer route slow, Ctrl+Return twice, and then the card's other answers, send one
// answer: the card waits for it, its pressed answer turning and the others faded, while another
// agent's card still answers.
TEST_F(InboxViewsTest, AnAnswerOnItsWayIsSentOnceAndTheCardShowsItPending)
{
    // The reply is left hanging so that the card of "a" stays in its pending state for the checks
    // further down.
    runner.reply("POST", QStringLiteral("api/agents/a/permission"), FakeReply::hang());
    store->setSidebarOrder({QStringLiteral("a"), QStringLiteral("b")});
    store->apply(snapshotOf({askingToRun(QStringLiteral("a"), QStringLiteral("ls")),
                             askingToRun(QStringLiteral("b"), QStringLiteral("pwd"))}));
    showPage();
    settle(2);
    ASSERT_EQ(markedID(), QStringLiteral("a"));
    QTest::keyClick(page.get(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(page.get(), Qt::Key_Return, Qt::ControlModifier);
    // A shortcut presses its button for a moment before the click.
    ASSERT_TRUE(waitUntil([&] { return !runner.requests().isEmpty(); }));
    InboxCard *first = page->cards().first();
    // The prefix also catches longer labels such as "Permitir en esta sesión". click() does
    // nothing on a disabled button, and that is what keeps these presses from sending a second
    // answer.
    for (QPushButton *each : first->findChildren<QPushButton *>()) {
        if (each->text().startsWith(QStringLiteral("No permitir"))
            || each->text().startsWith(QStringLiteral("Permitir")))
            each->click();
    }
    InboxCard *second = page->cards().last();
    ASSERT_TRUE(second->allowButton());
    second->allowButton()->click();
    ASSERT_TRUE(
        waitUntil([&] { return runner.requestsTo("POST", QStringLiteral("api/agents/b/permission")).size() == 1; }));
    // A request that should not come cannot be waited for, so the events run for another 200 ms to
    // give a duplicate time to show up.
    runPast(std::chrono::milliseconds(200));
    const auto sent = runner.requestsTo("POST", QStringLiteral("api/agents/a/permission"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().json(), (QJsonObject{{"id", "q-a"}, {"decision", "allow"}}));

    // The page rebuilt nothing: the same card waits, its "Permitir" turning.
    ASSERT_EQ(page->cards().first(), first);
    // Each of the answers must be disabled, but only the one that was pressed, the allow button,
    // may be busy.
    for (PillButton *each : first->findChildren<PillButton *>()) {
        if (each->text() == QStringLiteral("No permitir") || each->text().startsWith(QStringLiteral("Permitir"))) {
            EXPECT_FALSE(each->isEnabled()) << each->text().toStdString();
            EXPECT_EQ(each->busy(), each == first->allowButton()) << each->text().toStdString();
        }
    }
    shot(page.get(), false, QStringLiteral("inbox-answer-on-its-way"));
}

// Two presses of Down on two cards end on "b": the mark stops at the last card. If it wrapped
// round, it would be back on "a".
TEST_F(InboxViewsTest, ArrowsAndReturnMoveTheMarkAndOpenTheCard)
{
    store->setSidebarOrder({QStringLiteral("a"), QStringLiteral("b")});
    store->apply(snapshotOf({askingToRun(QStringLiteral("a"), QStringLiteral("ls")),
                             askingToRun(QStringLiteral("b"), QStringLiteral("pwd"))}));
    // The store has to be on the inbox first, or the last check could not tell that Return
    // switched it to the board.
    store->setPage(Page::inbox);
    showPage();
    EXPECT_TRUE(page->hasFocus());
    EXPECT_EQ(markedID(), QStringLiteral("a"));
    QTest::keyClick(page.get(), Qt::Key_Down);
    QTest::keyClick(page.get(), Qt::Key_Down);
    EXPECT_EQ(markedID(), QStringLiteral("b"));
    QTest::keyClick(page.get(), Qt::Key_Up);
    EXPECT_EQ(markedID(), QStringLiteral("a"));
    QTest::keyClick(page.get(), Qt::Key_Return);
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("a"));
    EXPECT_EQ(store->page.peek(), Page::board);
}

// With more waiting agents than the page shows, the page scrolls with the mark, down and back
// up, and stays on it when a new waiting agent pushes it down: Ctrl+Return always answers a
// card the user sees.
TEST_F(InboxViewsTest, ThePageFollowsTheMarkSoCtrlReturnAnswersACardInSight)
{
    // Seven cards are meant to be more than a page 520 pixels high can show; the scroll bar check
    // after the loop confirms that the page really had to move.
    QList<Agent> agents;
    QStringList order;
    for (int i = 0; i < 7; ++i) {
        agents << askingToRun(QStringLiteral("a%1").arg(i), QStringLiteral("make -j%1").arg(i));
        order << agents.last().id;
    }
    store->setSidebarOrder(order);
    store->apply(snapshotOf(agents));
    showPage();
    page->resize(720, 520);
    settle(7);
    // The card's rectangle is moved into viewport coordinates and must lie wholly inside. A card
    // whose top is at -10 counts as out of sight even if the rest of it shows.
    const auto markInSight = [&] {
        const InboxCard *card = page->markedCard();
        if (!card)
            return false;
        const QRect shown(card->mapTo(page->viewport(), QPoint()), card->size());
        return page->viewport()->rect().contains(shown);
    };
    ASSERT_TRUE(markInSight());

    // Keys come through the window, as the user's do.
    QWindow *window = page->windowHandle();
    // One key per round, with a wait for the mark before the wait for the scrolling: step 1
    // reaches "a1" and step 6 the last card, "a6".
    for (int step = 1; step < agents.size(); ++step) {
        QTest::keyClick(window, Qt::Key_Down);
        ASSERT_TRUE(waitUntil([&] { return markedID() == agents[step].id; }));
        EXPECT_TRUE(waitUntil(markInSight)) << "down to " << markedID().toStdString();
    }
    ASSERT_GT(page->verticalScrollBar()->value(), 0);
    // The window changes its size under the page, the mark at the foot of the view: it stays in
    // sight, at every size.
    for (const QSize size : {QSize(720, 340), QSize(560, 420), QSize(720, 520)}) {
        // The whole card has to fit for the check to pass, so a card taller than the smallest
        // view, 340 pixels less any margins, would fail here.
        page->resize(size);
        EXPECT_TRUE(waitUntil(markInSight)) << "at " << size.width() << "×" << size.height();
    }
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(window, Qt::Key_Up);
    // Three steps up from index 6 lead to index 3, "a3".
    ASSERT_TRUE(waitUntil([&] { return markedID() == agents[3].id; }));
    EXPECT_TRUE(waitUntil(markInSight)) << "up to " << markedID().toStdString();

    // Two agents start waiting above the marked one: the page keeps it in sight.
    agents.prepend(askingToRun(QStringLiteral("n1"), QStringLiteral("git push")));
    // Prepending "n1" and then "n0" gives n0, n1, a0 and so on, so "a3" moves from index 3 to
    // index 5 and the page has nine cards.
    agents.prepend(askingToRun(QStringLiteral("n0"), QStringLiteral("git pull")));
    store->setSidebarOrder(QStringList{QStringLiteral("n0"), QStringLiteral("n1")} + order);
    store->apply(snapshotOf(agents));
    settle(9);
    EXPECT_EQ(markedID(), QStringLiteral("a3"));
    EXPECT_TRUE(waitUntil(markInSight));

    // The list goes while another runner is chosen, and comes back: its mark shows again.
    store->apply(snapshotOf({}));
    // Waiting for zero cards makes sure the page really emptied. Without it, both snapshots could
    // be handled in one rebuild and the return of the mark would go untested.
    settle(0);
    store->apply(snapshotOf(agents));
    settle(9);
    EXPECT_EQ(markedID(), QStringLiteral("a3"));
    EXPECT_TRUE(waitUntil(markInSight)) << "back from an empty list";

    QTest::keyClick(window, Qt::Key_Down);
    // The mark and the scrolling must both have arrived before Ctrl+Return, since the answer goes
    // to whichever card is marked at that moment.
    ASSERT_TRUE(waitUntil([&] { return markedID() == QStringLiteral("a4"); }));
    ASSERT_TRUE(waitUntil(markInSight));
    QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !runner.requests().isEmpty(); }));
    const auto sent = runner.requestsTo("POST", QStringLiteral("api/agents/a4/permission"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().json(), (QJsonObject{{"id", "q-a4"}, {"decision", "allow"}}));
    EXPECT_EQ(runner.requests().size(), 1);
}

// A snapshot that changes nothing on the list must keep the very same card widgets, and one that
// does change a listed agent must keep the scroll position.
TEST_F(InboxViewsTest, SnapshotsOfUnlistedAgentsLeaveThePageAlone)
{
    QList<Agent> agents;
    for (int i = 0; i < 8; ++i)
        agents << askingToRun(QStringLiteral("a%1").arg(i), QStringLiteral("make -j%1").arg(i));
    // A working agent waits for nobody and gets no card, so nine agents in the store make eight
    // cards.
    agents << agent(QStringLiteral("busy"), Status::working);
    store->apply(snapshotOf(agents));
    showPage();
    page->resize(720, 400);
    settle(8);
    // The page has followed its mark at its new size; the user scrolls away from it.
    runQueued();
    page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
    const int scrolled = page->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // These pointers are only compared, not followed, because a rebuild may delete the cards they
    // point to.
    const QList<InboxCard *> before = page->cards();

    agents.last().detail = QStringLiteral("compilando");
    store->apply(snapshotOf(agents));
    // A rebuild already queued by the snapshot gets its chance to run here; comparing straight
    // away would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(page->cards(), before);

    // A listed agent changes: the page is rebuilt where the user was reading.
    agents.first().permissions->first().id = QStringLiteral("q-new");
    store->apply(snapshotOf(agents));
    // There are still eight cards after this change, so settle(8) would return before the rebuild.
    // New pointers are the sign that it happened.
    ASSERT_TRUE(waitUntil([&] { return page->cards() != before; }));
    // The rebuild must not pull the view back to the marked card, which the user has scrolled away
    // from.
    EXPECT_EQ(page->verticalScrollBar()->value(), scrolled);
}

TEST_F(InboxViewsTest, ALongCommandWrapsInsteadOfRunningOutOfSight)
{
    // The 400 letters have no space between them, so wrapping at word ends is not enough: the
    // block has to break inside the run.
    const QString command = QStringLiteral("echo ") + QString(400, QLatin1Char('x')) + QStringLiteral(" | sh");
    store->apply(snapshotOf({askingToRun(QStringLiteral("a"), command)}));
    showPage();
    page->resize(480, 700);
    settle(1);
    auto *code = page->findChild<WrappedCode *>();
    ASSERT_TRUE(code);
    // A height of more than three lines shows that the text wrapped and that the block grew with
    // it.
    ASSERT_TRUE(waitUntil([&] { return code->height() > 3 * code->fontMetrics().lineSpacing(); }));
    EXPECT_EQ(code->toPlainText(), command);
    // The document's width is a fractional number, hence the one pixel of tolerance.
    EXPECT_LE(code->document()->size().width(), code->viewport()->width() + 1);
    // Every wrapped line lies inside the block and the card once the layouts have settled.
    QWidget *block = code->parentWidget();
    auto *card = page->findChild<InboxCard *>();
    EXPECT_TRUE(waitUntil([&] {
        return code->geometry().bottom() <= block->rect().bottom()
            && block->mapTo(card, block->rect().bottomLeft()).y() <= card->rect().bottom();
    }));
    // The block is as tall as its whole text, so no line is left to be scrolled to inside it.
    EXPECT_GE(code->height(), int(code->document()->size().height()));
    shot(page.get(), false, QStringLiteral("inbox-long-command"));
}

// The badge, the project's name, then "·" and why the agent is listed; a long project name
// ends in "…" and the reason stays whole.
TEST_F(InboxViewsTest, TheSubtitleStartsWithTheProjectsBadgeAndName)
{
    // Only "p1" is in the snapshot. Agent "b" names the project "gone", which the store does not
    // know, so its card must show the reason alone, without a badge.
    Project alfa = project(QStringLiteral("p1"));
    alfa.name = QStringLiteral("alfa");
    store->apply(snapshotOf({askingToRun(QStringLiteral("a"), QStringLiteral("ls")),
                             agent(QStringLiteral("b"), Status::needsYou, QStringLiteral("gone"))},
                            {alfa}));
    showPage();
    settle(2);
    // Hidden labels are skipped, so a match is text the user can see. The cast at the end gives
    // both returns the same type, which the lambda's deduced return type requires.
    const auto labelWith = [](InboxCard *card, const QString &text) {
        for (QLabel *label : card->findChildren<QLabel *>())
            if (unmarked(label->text()) == text && label->isVisible())
                return label;
        return static_cast<QLabel *>(nullptr);
    };
    // No sidebar order is set in this test, so the cards are told apart by agent and not by
    // position.
    InboxCard *inAlfa = page->cards()[0]->agent().id == u"a" ? page->cards()[0] : page->cards()[1];
    InboxCard *nowhere = inAlfa == page->cards()[0] ? page->cards()[1] : page->cards()[0];
    QLabel *name = labelWith(inAlfa, QStringLiteral("alfa"));
    QLabel *why = labelWith(inAlfa, QStringLiteral("· Pide permiso"));
    ASSERT_TRUE(name);
    ASSERT_TRUE(why);
    auto *badge = inAlfa->findChild<ProjectBadge *>();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->project().id, QStringLiteral("p1"));
    EXPECT_EQ(badge->size(), QSize(12, 12));
    // The three widgets may have different parents, so their positions are compared in the card's
    // own coordinates.
    const QRect badgeAt(badge->mapTo(inAlfa, QPoint()), badge->size());
    const QRect nameAt(name->mapTo(inAlfa, QPoint()), name->size());
    const QRect whyAt(why->mapTo(inAlfa, QPoint()), why->size());
    // QRect::right() is the last pixel inside, so 1 is added before the gap of 5. A badge 12 wide
    // at x = 20 has right() = 31, and the name must start at 37.
    EXPECT_EQ(badgeAt.right() + 1 + 5, nameAt.left());
    EXPECT_EQ(nameAt.right() + 1 + 5, whyAt.left());
    EXPECT_NEAR(badgeAt.center().y(), nameAt.center().y(), 1);
    ASSERT_TRUE(labelWith(nowhere, QStringLiteral("· Pide permiso")));
    EXPECT_FALSE(nowhere->findChild<ProjectBadge *>());
    shot(inAlfa, false, QStringLiteral("inbox-card-subtitle"));

    // trimmed() removes the space that the last repetition leaves at the end of the name.
    alfa.name = QStringLiteral("tienda-en-línea-de-productos-artesanales-del-norte ").repeated(3).trimmed();
    store->apply(snapshotOf({askingToRun(QStringLiteral("c"), QStringLiteral("ls"))}, {alfa}));
    ASSERT_TRUE(waitUntil([&] { return page->cards().size() == 1 && page->cards()[0]->agent().id == u"c"; }));
    InboxCard *card = page->cards()[0];
    QLabel *reason = labelWith(card, QStringLiteral("· Pide permiso"));
    ASSERT_TRUE(reason);
    EXPECT_TRUE(textsWhole(card->window()));
    EXPECT_LE(QRect(reason->mapTo(card, QPoint()), reason->size()).right(), card->width());
    bool cutName = false;
    // A cut label keeps the whole name in fullText() while text() holds what is drawn, so both are
    // needed to tell a shortened name from a different one.
    for (CutLabel *label : card->findChildren<CutLabel *>())
        cutName = cutName || (unmarked(label->fullText()) == alfa.name && unmarked(label->text()).endsWith(u'…'));
    EXPECT_TRUE(cutName) << "the project's name ends in an ellipsis";
    shot(card, false, QStringLiteral("inbox-card-long-project"));
}

// A new snapshot that renames the project or changes its look reaches the cards at once.
TEST_F(InboxViewsTest, CardsFollowTheProjectsNameAndLook)
{
    Project alfa = project(QStringLiteral("p1"));
    alfa.name = QStringLiteral("alfa");
    const QList<Agent> agents{askingToRun(QStringLiteral("a"), QStringLiteral("ls"))};
    store->apply(snapshotOf(agents, {alfa}));
    showPage();
    settle(1);
    // The card and its badge are looked up again on each poll, because a rebuild may have replaced
    // them. value(0) gives null on an empty list, which simply counts as not shown yet.
    const auto shows = [&](const QString &name, const std::optional<QString> &color) {
        InboxCard *card = page->cards().value(0);
        auto *badge = card ? card->findChild<ProjectBadge *>() : nullptr;
        if (!badge || badge->project().color != color)
            return false;
        for (CutLabel *label : card->findChildren<CutLabel *>())
            if (unmarked(label->fullText()) == name && label->isVisible())
                return true;
        return false;
    };
    ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("alfa"), alfa.color); }));

    // The agents stay the same and only their project changes, so the number of cards says nothing
    // here and the wait is for the new name and colour.
    alfa.name = QStringLiteral("beta");
    alfa.color = QStringLiteral("#2FB58A");
    store->apply(snapshotOf(agents, {alfa}));
    EXPECT_TRUE(waitUntil([&] { return shows(QStringLiteral("beta"), alfa.color); }));
}

// Returns the first match that would be visible whenever `root` is, so buttons in hidden sections
// do not count. It gives null when there is none, so callers that click the result wait for the
// right cards first.
QAbstractButton *buttonNamed(QWidget &root, const QString &text)
{
    for (QAbstractButton *button : root.findChildren<QAbstractButton *>()) {
        if (button->text() == text && button->isVisibleTo(&root))
            return button;
    }
    return nullptr;
}

// A finished agent is listed while its result is unseen, and one with an open pull request even
// when it is not. The card counts follow from that: r1 and pr make 2, r2 makes 3, one review
// leaves 2, r1 again makes 3, and reviewing the rest at once leaves only pr.
TEST_F(InboxViewsTest, ReviewingResultsOneByOneOrAllAtOnce)
{
    Agent pr = agent(QStringLiteral("pr"), Status::ready);
    pr.pullRequest = PullRequest{};
    pr.pullRequest->number = 7;
    pr.pullRequest->state = QStringLiteral("open");
    pr.pullRequest->url = QStringLiteral("https://example.com/pr/7");
    store->apply(
        snapshotOf({agent(QStringLiteral("r1"), Status::ready), agent(QStringLiteral("r2"), Status::ready), pr}));
    store->markUnseen(QStringLiteral("r1"));
    showPage();
    settle(2);
    // One new result and an open pull request: the section, but no button for all.
    EXPECT_FALSE(buttonNamed(*page, QStringLiteral("Marcar todo como revisado")));
    ASSERT_TRUE(buttonNamed(*page, QStringLiteral("Ver el PR #7")));

    store->markUnseen(QStringLiteral("r2"));
    settle(3);
    // The first such button belongs to "r1": marking "r1" unseen again below brings the count back
    // to 3, which it could not do if "r1" were still unseen.
    buttonNamed(*page, QStringLiteral("Marcar como revisado"))->click();
    EXPECT_EQ(store->unseen().size(), 1);
    settle(2);
    store->markUnseen(QStringLiteral("r1"));
    settle(3);
    buttonNamed(*page, QStringLiteral("Marcar todo como revisado"))->click();
    EXPECT_TRUE(store->unseen().isEmpty());
    settle(1); // the pull request stays for review

    buttonNamed(*page, QStringLiteral("Ver el PR #7"))->click();
    // The test's desktop records the addresses it is asked to open, so the click can be checked by
    // the link it passed on.
    EXPECT_EQ(desktop->opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/pr/7"))}));
}

TEST_F(InboxViewsTest, TakesTheKeyboardOnlyAfterTheSidebarsHold)
{
    // Both cases run in one test. The window on the stack owns the field and the page, so each
    // round destroys its widgets before the next begins.
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "free");
        QWidget window;
        auto *sidebar = new QLineEdit(&window);
        auto *inbox = new InboxPage(*store, &window);
        // The page starts hidden so that window.show() does not reveal it: whether it takes the
        // keyboard is decided later, by its own show().
        inbox->hide();
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        sidebar->setFocus();
        // The hold is a moment in time: five seconds ahead it is still in force when the page
        // shows, while the present moment has already passed by then.
        store->setKeyboardHeld(held ? QDateTime::currentDateTime().addSecs(5) : QDateTime::currentDateTime());
        inbox->show();
        EXPECT_EQ(sidebar->hasFocus(), held);
        EXPECT_EQ(inbox->hasFocus(), !held);
    }
}

// The four agents cover the different kinds of card: a command of several lines, an edit with its
// old and new text, an error and a result for review.
TEST_F(InboxViewsTest, PicturesOfTheFullAndTheEmptyPage)
{
    Agent failed = agent(QStringLiteral("roto"), Status::error);
    failed.lastMessage = QStringLiteral("La API respondió 529: sobrecargada.");
    Agent reviewed = agent(QStringLiteral("listo"), Status::ready);
    reviewed.lastMessage = QStringLiteral("Hecho.\n\n## Cambios\n- Arreglé **el login** en `auth.cpp`");
    Agent edit = agent(QStringLiteral("editor"), Status::needsYou);
    Question::Input change;
    change.filePath = QStringLiteral("src/main.cpp");
    change.oldString = QStringLiteral("int main() {\n  return 1;\n}\n// a\n// b");
    change.newString = QStringLiteral("int main() {\n  return 0;\n}");
    edit.permissions = QList<Question>{Question{QStringLiteral("q-e"), QStringLiteral("Edit"), change}};
    store->apply(snapshotOf({askingToRun(QStringLiteral("largo"),
                                         QStringLiteral("make\nmake test\nmake install\n"
                                                        "make clean\nmake docs\nmake dist")),
                             edit, failed, reviewed}));
    // Without this the finished agent would have no card, and the wait for four would fail.
    store->markUnseen(reviewed.id);
    showPage();
    settle(4);
    const QImage light = shot(page.get(), false, QStringLiteral("inbox"));
    shot(page.get(), true, QStringLiteral("inbox"));
    EXPECT_FALSE(light.isNull());
    EXPECT_EQ(page->cards().size(), 4);

    // Nobody waits, but a failed turn and a result are listed: the line under the title says so.
    store->apply(snapshotOf({failed, reviewed}));
    settle(2);
    QStringList lines;
    // The labels are gathered whether visible or not, and contains() below needs one whose entire
    // text equals the sentence. The joined list is printed if it is missing.
    for (const QLabel *label : page->findChildren<QLabel *>())
        lines << label->text();
    EXPECT_TRUE(
        lines.contains(u"Nadie te espera. Abajo, los agentes que tuvieron un error y los resultados para revisar."))
        << lines.join(u" | ").toStdString();
    shot(page.get(), false, QStringLiteral("inbox-nobody-waits"));

    store->apply(snapshotOf({}));
    settle(0);
    shot(page.get(), false, QStringLiteral("inbox-empty"));
}

} // namespace
} // namespace corvane::test
