// The sidebar's work on each snapshot for 1,000 agents in 50 projects of four
// folders each: sorting the projects (every mode, pins applied) with the agent order
// published to the rest of the application, listing what each project shows, and
// building every row of the tree.
#include "sidebar/FolderList.h"
#include "sidebar/ProjectOrder.h"
#include "sidebar/TreeRows.h"

#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

struct Board {
    QList<Project> projects;
    QList<Agent> agents;
    QHash<QString, QList<Agent>> byProject;
    QStringList manualOrder;
    QSet<QString> pinned;
};

Board board()
{
    static const Status statuses[] = {Status::ready, Status::working, Status::needsYou, Status::error, Status::stopped};
    Board made;
    for (int p = 0; p < 50; ++p) {
        Project project;
        project.id = QStringLiteral("project-%1").arg(p);
        project.name = QStringLiteral("Proyecto %1").arg(49 - p);
        project.folders = QList<Folder>();
        for (const char *folder : {"api", "api/v2", "web", "docs"})
            project.folders->append(Folder{QString::fromLatin1(folder), std::nullopt});
        made.projects.append(project);
        made.manualOrder.prepend(project.id);
        if (p % 10 == 0)
            made.pinned.insert(project.id);
    }
    for (int a = 0; a < 1000; ++a) {
        Agent agent;
        agent.id = QStringLiteral("agent-%1").arg(a);
        agent.projectId = made.projects[a % 50].id;
        agent.status = statuses[a % 5];
        if (a % 3)
            agent.folder = a % 2 ? QStringLiteral("api/v2") : QStringLiteral("web");
        made.agents.append(agent);
        made.byProject[agent.projectId].append(agent);
    }
    return made;
}

void resort(benchmark::State &state)
{
    const Board b = board();
    const auto sort = ProjectSort(state.range(0));
    for (auto _ : state) {
        const QList<Project> shown = ProjectOrder::displayed(b.projects, b.agents, sort, b.manualOrder, b.pinned);
        benchmark::DoNotOptimize(ProjectOrder::agentOrder(shown, b.agents));
    }
}
BENCHMARK(resort)
    ->Arg(int(ProjectSort::manual))
    ->Arg(int(ProjectSort::name))
    ->Arg(int(ProjectSort::recent))
    ->Unit(benchmark::kMicrosecond);

void listing(benchmark::State &state)
{
    const Board b = board();
    const QSet<QString> opened = {QStringLiteral("api")};
    for (auto _ : state) {
        qsizetype rows = 0;
        for (const Project &project : b.projects) {
            const QList<Agent> own = b.byProject.value(project.id);
            rows += FolderList::rootAgents(project, own).size();
            for (const Folder &folder : FolderList::shown(project, own, opened, std::nullopt, std::nullopt))
                rows += 1 + FolderList::agentsIn(folder.name, own).size();
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(listing)->Unit(benchmark::kMicrosecond);

// What the tree does on each snapshot: the projects in their order, the agents grouped
// by project, every row it draws, and the agent order it publishes.
void rows(benchmark::State &state)
{
    const Board b = board();
    const QSet<QString> folded = {b.projects[3].id, b.projects[7].id};
    const QSet<QString> opened = {QStringLiteral("api")};
    for (auto _ : state) {
        const QList<Project> shown = ProjectOrder::displayed(b.projects, b.agents, ProjectSort::recent, b.manualOrder,
                                                             b.pinned);
        const TreeInput input{shown,        ProjectOrder::byProject(b.agents),
                              folded,       [&](const QString &) { return opened; },
                              std::nullopt, std::nullopt};
        benchmark::DoNotOptimize(TreeRows::build(input));
        benchmark::DoNotOptimize(ProjectOrder::agentOrder(shown, b.agents));
    }
}
BENCHMARK(rows)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
