// Applying a runner snapshot of 1,000 agents: one where every agent changed
// status (timings, unseen results, notices, selection and badge all do work),
// one where a single agent of 20, 200 or 1,000 changed while every agent has a view
// following it (exactly one of them may wake), and one equal to the current state (one
// comparison, nothing else).
#include "QuietServices.h"

#include "store/AgentNotices.h"
#include "store/Store.h"

#include <QTemporaryDir>

#include <vector>

#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

class CountingNotices final : public AgentNotices {
public:
    void observe(const QList<BoardState::AgentChange> &changed, const Snapshot &next, Store &) override
    {
        benchmark::DoNotOptimize(changed.size() + next.agents.size());
    }
    void clear(const QString &) override {}
};

Snapshot board(Status even, Status odd, int agentCount = 1000)
{
    Snapshot snapshot;
    for (int p = 0; p < 50; ++p) {
        Project project;
        project.id = QStringLiteral("project-%1").arg(p);
        project.name = project.id;
        project.path = QStringLiteral("/src/") + project.id;
        snapshot.projects.append(project);
    }
    for (int i = 0; i < agentCount; ++i) {
        Agent agent;
        agent.id = QStringLiteral("agent-%1").arg(i, 4, 10, QLatin1Char('0'));
        agent.name = QStringLiteral("Agente %1").arg(i);
        agent.projectId = QStringLiteral("project-%1").arg(i % 50);
        agent.cwd = QStringLiteral("/src/project-%1").arg(i % 50);
        agent.status = i % 2 ? odd : even;
        agent.lastMessage = QStringLiteral("Terminé la tarea y dejé las pruebas en verde.");
        agent.model = QStringLiteral("opus");
        agent.x = i * 10;
        agent.w = 640;
        agent.h = 400;
        snapshot.agents.append(agent);
    }
    return snapshot;
}

// A snapshot with the same content and storage of its own, as a fresh decode gives.
Snapshot freshCopy(const Snapshot &snapshot)
{
    Snapshot copy = snapshot;
    copy.agents = QList<Agent>(snapshot.agents.begin(), snapshot.agents.end());
    copy.projects = QList<Project>(snapshot.projects.begin(), snapshot.projects.end());
    return copy;
}

struct Bench {
    Bench()
    {
        // In the background: every finished turn counts as unseen.
        store = std::make_unique<Store>(bench::quietServices(dir.filePath(QStringLiteral("Corvane.ini")), false));
        store->setNotices(&notices);
    }

    QTemporaryDir dir;
    CountingNotices notices;
    std::unique_ptr<Store> store;
};

void BM_ApplyChangedSnapshot(benchmark::State &state)
{
    Bench bench;
    const Snapshot working = board(Status::working, Status::needsYou);
    const Snapshot finished = board(Status::ready, Status::working);
    bench.store->apply(freshCopy(working));
    bench.store->setSelectedAgentID(QStringLiteral("agent-0500"));
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        Snapshot next = freshCopy(flip ? working : finished);
        flip = !flip;
        state.ResumeTiming();
        bench.store->apply(std::move(next));
    }
}
BENCHMARK(BM_ApplyChangedSnapshot)->Unit(benchmark::kMillisecond);

// One agent of 20, 200 or 1,000 changed; the others share their texts with the current state,
// as a stream's decoder gives them.
void BM_ApplyOneChangedAgent(benchmark::State &state)
{
    Bench bench;
    const int agentCount = int(state.range(0));
    Snapshot current = board(Status::working, Status::ready, agentCount);
    bench.store->apply(freshCopy(current));

    int woken = 0;
    const auto follow = [&](const QString &id) {
        return track([&, id] { (void)bench.store->agent(id); }, [&] { ++woken; });
    };
    std::vector<TrackingHandle> views;
    for (const Agent &agent : current.agents)
        views.push_back(follow(agent.id));

    const int changedAt = agentCount / 2;
    const QString changed = current.agents[changedAt].id;
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        current.agents[changedAt].lastMessage = QStringLiteral("Turno %1 terminado.").arg(++turn);
        Snapshot next = freshCopy(current);
        woken = 0;
        state.ResumeTiming();
        bench.store->apply(std::move(next));
        state.PauseTiming();
        if (woken != 1) {
            state.SkipWithError("a change of one agent must wake exactly one view");
            break;
        }
        views[std::size_t(changedAt)] = follow(changed);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplyOneChangedAgent)->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ApplyUnchangedSnapshot(benchmark::State &state)
{
    Bench bench;
    const Snapshot current = board(Status::working, Status::ready);
    bench.store->apply(freshCopy(current));
    for (auto _ : state) {
        state.PauseTiming();
        Snapshot same = freshCopy(current);
        state.ResumeTiming();
        bench.store->apply(std::move(same));
    }
}
BENCHMARK(BM_ApplyUnchangedSnapshot)->Unit(benchmark::kMillisecond);

} // namespace
