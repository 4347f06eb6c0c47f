// What one keystroke costs in the palette and the overview on a large board: every list is
// rebuilt from the text and the snapshot each time.
#include "overview/OverviewContents.h"
#include "overview/PaletteEntries.h"

#include <benchmark/benchmark.h>

using namespace corvane;

namespace {

// 1,000 agents over 50 projects, with accented names, a few waiting and a few stopped.
Snapshot largeBoard()
{
    Snapshot s;
    for (int p = 0; p < 50; ++p) {
        Project project;
        project.id = QStringLiteral("p%1").arg(p);
        project.name = QStringLiteral("Proyecto %1 revisión").arg(p);
        s.projects.append(project);
    }
    // Indexed by `i % 5`, so each status gets 200 agents.
    const Status statuses[]{Status::ready, Status::working, Status::needsYou, Status::stopped, Status::running};
    for (int i = 0; i < 1000; ++i) {
        Agent agent;
        agent.id = QStringLiteral("a%1").arg(i);
        agent.name = QStringLiteral("Agente número %1").arg(i);
        // Gives each project 20 agents. As 50 is a multiple of 5, all agents of a project share
        // one status: those of p7 (7, 57, 107 and so on) all get needsYou.
        agent.projectId = QStringLiteral("p%1").arg(i % 50);
        agent.status = statuses[i % 5];
        agent.lastMessage = QStringLiteral("Terminé la revisión de los tests del módulo %1").arg(i);
        s.agents.append(agent);
    }
    return s;
}

// Chosen by index through the benchmark's argument, so the DenseRange at the registration must
// cover exactly these six entries; a larger index would read past the array.
const char *const typed[]{"", "rev", "agente 99", "@agente-número-1", "@proyecto-7-revisión tests", "@todos sigue"};

void paletteKeystroke(benchmark::State &state)
{
    const Snapshot snapshot = largeBoard();
    const QString text = QString::fromUtf8(typed[state.range(0)]);
    const PaletteSources sources;
    // The actions do nothing: the benchmark builds entries and never runs one.
    const PaletteActions actions{[](const QString &) {}, [](const QString &) {},
                                 [](const QString &, const QString &) {}, [](const QString &) {}};
    state.SetLabel(typed[state.range(0)]);
    for (auto _ : state) {
        // Parsed inside the loop, since each keystroke reads the text again.
        const PaletteText read(text, snapshot, QStringLiteral("a1"));
        benchmark::DoNotOptimize(paletteEntries(read, sources, actions));
        benchmark::DoNotOptimize(palettePlaceholder(read));
    }
}
BENCHMARK(paletteKeystroke)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void overviewKeystroke(benchmark::State &state)
{
    const Snapshot snapshot = largeBoard();
    QStringList order;
    // Lists the ids from a999 down to a0, the reverse of the snapshot's order.
    for (auto it = snapshot.agents.rbegin(); it != snapshot.agents.rend(); ++it)
        order << it->id;
    // Differs from the stored "revisión" and "módulo" in case and accents. Argument 0 gives an
    // empty query.
    const QString query = state.range(0) ? QStringLiteral("REVISION modulo 7") : QString();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            overviewContents(snapshot.agents, order, snapshot.projects, {}, OverviewFilter::all, query));
}
BENCHMARK(overviewKeystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
