// A routine written in the editor's terms, saved through the store into the stand-in runner,
// really runs: its order reaches the terminal, and pausing and deleting it reach the runner.
#include "RunnerHarness.h"
#include "StoreFixture.h"

#include "link/SnapshotDecoder.h"
#include "sessions/RoutineDraft.h"
#include "support/RunTask.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace corvane;
using corvane::runner::test::RunnerHarness;
using corvane::runner::test::Watcher;

namespace {

class RoutineRunTest : public test::StoreTest {
protected:
    RoutineRunTest()
    {
        project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
        store->setEndpoint(Endpoint(QUrl(harness.url({})), QString::fromLatin1(RunnerHarness::testToken)));
        store->setPhase(Phase::ready());
    }

    QList<Routine> routines()
    {
        SnapshotDecoder decoder;
        return decoder.decode(QJsonDocument(harness.state()).toJson()).routines.value_or(QList<Routine>());
    }

    // The board takes the runner's state, as its event channel would bring it.
    void follow()
    {
        SnapshotDecoder decoder;
        store->apply(decoder.decode(QJsonDocument(harness.state()).toJson()));
    }

    RunnerHarness harness;
    QString project;
};

TEST_F(RoutineRunTest, ARoutineFromTheEditorRunsIntoAShellAndCanBePausedAndDeleted)
{
    RoutineDraft draft;
    draft.projectID = project;
    draft.kind = Agent::Kind::shell;
    draft.prompt = QStringLiteral("echo routine-$((20+3))");
    draft.cadence = QStringLiteral("every");
    draft.every = 15;
    test::runTask(store->saveRoutine(std::nullopt, draft.body(), std::nullopt));
    ASSERT_EQ(store->problem.peek(), std::nullopt);
    ASSERT_EQ(routines().size(), 1);
    EXPECT_EQ(routines()[0].name, "Echo routine-$((20+3))");
    EXPECT_FALSE(routines()[0].lastRun);

    harness.now = harness.now.addSecs(16 * 60);
    harness.runner().scheduler().tick();
    const Routine ran = routines().value(0);
    ASSERT_TRUE(ran.agentId);
    EXPECT_TRUE(ran.lastRun);
    Watcher watcher(harness.url(QStringLiteral("ws/term/") + *ran.agentId));
    EXPECT_TRUE(test::waitUntil([&] { return watcher.allOutput().contains("routine-23"); }));

    store->toggleRoutine(ran);
    ASSERT_TRUE(test::waitUntil([&] { return !routines().value(0).enabled; }));

    // A question about a routine stands while the board holds the routine.
    follow();
    QCoro::Task<bool> deleting = store->deleteRoutine(routines().value(0));
    ASSERT_TRUE(test::waitUntil([&] { return store->confirming.peek().has_value(); }));
    store->confirming.peek()->answer(true);
    EXPECT_TRUE(test::runTask(std::move(deleting)));
    EXPECT_TRUE(test::waitUntil([&] { return routines().isEmpty(); }));
}

} // namespace
