/*
 * Sets up what runner benchmarks need: options that switch background work off, a running shell
 * agent, and a large saved state. stateWith1000Agents() only builds the JSON and saveState() puts
 * it on disk, so a caller can alter the state in between. Both take the home directory, which must
 * be the one given to quietOptions() for a runner to find the file.
 */
#include "BenchRunners.h"

#include "runner/AgentRegistry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace corvane::runner::bench {

RunnerOptions quietOptions(const QString &home)
{
    RunnerOptions options;
    options.home = home;
    options.schedulerTickMs = 0;
    options.gitRefreshMs = 0;
    options.detectTools = false;
    return options;
}

QString startShell(Runner &runner, const QString &project)
{
    // Creating and starting are separate steps; the id from the first is what the second and the
    // caller use.
    const QString id = runner.agents().create({{"kind", "shell"}, {"name", "bench"}, {"project_id", project}});
    runner.agents().start(id);
    return id;
}

QJsonObject stateWith1000Agents(const QString &home)
{
    QJsonArray agents;
    for (int i = 0; i < 1000; ++i) {
        agents.append(QJsonObject{{"id", QStringLiteral("agent%1").arg(i)},
                                  {"name", QStringLiteral("agente-%1").arg(i)},
                                  {"kind", i % 2 ? "shell" : "claude"},
                                  {"project_id", "p1"},
                                  {"cwd", home},
                                  {"status", "stopped"},
                                  {"detail", "Terminó con código 0."},
                                  {"model", "opus"},
                                  {"permission_mode", "default"},
                                  {"color", "#4F8EF7"},
                                  {"role", "revisor"},
                                  {"instructions", "Revisa cada cambio antes de subirlo y explica lo que encuentres."},
                                  {"worktree", QJsonObject{{"path", home + "/wt"}, {"branch", "corvane/x"}}},
                                  {"x", i * 10.5},
                                  {"y", i * 3.25},
                                  {"w", 720},
                                  {"h", 456},
                                  {"runner", QJsonObject{{"keep_branch", true}, {"launched", true}}}});
    }
    return {{"projects", QJsonArray{QJsonObject{{"id", "p1"}, {"name", "proyecto"}, {"path", home}}}},
            {"agents", agents},
            {"routines", QJsonArray()},
            {"accounts", QJsonArray()},
            {"settings", QJsonObject()}};
}

void saveState(const QString &home, const QJsonObject &state)
{
    QFile file(home + "/state.json");
    // Opening for writing only truncates the file, so an earlier state is replaced whole. The
    // QFile flushes and closes when it goes out of scope, before the caller goes on.
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(state).toJson());
}

} // namespace corvane::runner::bench
