// A PATCH of one agent in a runner that keeps 1,000 (the change journaled before
// the answer, and the whole state rewritten once the journal is as large as it,
// so its share is included), and that rewrite on its own.

#include "runner/Api.h"
#include "runner/Runner.h"
#include "runner/StateStore.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace corvane::runner;

namespace {

QJsonObject stateWith1000Agents(const QString &folder)
{
    QJsonArray agents;
    for (int i = 0; i < 1000; ++i) {
        agents.append(QJsonObject{{"id", QStringLiteral("agent%1").arg(i)},
                                  {"name", QStringLiteral("agente-%1").arg(i)},
                                  {"kind", i % 2 ? "shell" : "claude"},
                                  {"project_id", "p1"},
                                  {"cwd", folder},
                                  {"status", "stopped"},
                                  {"detail", "Terminó con código 0."},
                                  {"model", "opus"},
                                  {"color", "#4F8EF7"},
                                  {"role", "revisor"},
                                  {"instructions", "Revisa cada cambio antes de subirlo y explica lo que encuentres."},
                                  {"x", i * 10.5}, {"y", i * 3.25}, {"w", 720}, {"h", 456},
                                  {"runner", QJsonObject{{"keep_branch", true}, {"launched", true}}}});
    }
    return {{"projects", QJsonArray{QJsonObject{{"id", "p1"}, {"name", "proyecto"}, {"path", folder}}}},
            {"agents", agents}};
}

void BM_Patch1000Agents(benchmark::State &state)
{
    QTemporaryDir dir;
    QFile file(dir.path() + "/state.json");
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(stateWith1000Agents(dir.path())).toJson());
    file.close();

    RunnerOptions options;
    options.home = dir.path();
    options.schedulerTickMs = 0;
    options.gitRefreshMs = 0;
    options.detectTools = false;
    Runner runner(options);
    Api api(runner);
    int i = 0;
    for (auto _ : state) {
        const QByteArray body = QStringLiteral(R"({"x": %1, "y": 20})").arg(i).toUtf8();
        const Reply reply = api.handle({"PATCH", {"agents", QStringLiteral("agent%1").arg(i % 1000)}, {}, body, "application/json"});
        if (reply.status != 200)
            state.SkipWithError("PATCH refused");
        // The event loop's turn, where the occasional rewrite of the whole state runs.
        QCoreApplication::processEvents();
        ++i;
    }
}
BENCHMARK(BM_Patch1000Agents)->Unit(benchmark::kMicrosecond);

void BM_Compact1000Agents(benchmark::State &state)
{
    QTemporaryDir dir;
    StateStore store(dir.path());
    const QJsonObject whole = stateWith1000Agents(dir.path());
    for (auto _ : state)
        store.compact(whole);
}
BENCHMARK(BM_Compact1000Agents)->Unit(benchmark::kMillisecond);

} // namespace
