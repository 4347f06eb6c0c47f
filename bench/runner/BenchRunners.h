#pragma once

#include "runner/Runner.h"

#include <QJsonObject>
#include <QString>

namespace corvane::runner::bench {

// A runner with no scheduler ticks, git refreshes or tool detection, so only the measured work runs.
RunnerOptions quietOptions(const QString &home);

// A shell agent of `project`, made and started as the runner's API does.
QString startShell(Runner &runner, const QString &project);

// A saved state with one project in `home` and 1,000 agents carrying the usual fields.
QJsonObject stateWith1000Agents(const QString &home);
// Writes `state` where a runner started on `home` reads it.
void saveState(const QString &home, const QJsonObject &state);

} // namespace corvane::runner::bench
