#pragma once

#include "link/Agent.h"
#include "link/Project.h"
#include "link/Snapshot.h"

#include <QJsonObject>
#include <QString>

namespace corvane {

class Store;

namespace platform {
class Defaults;
}

// The user's defaults that the new-agent sheet remembers between uses, which the quick
// launch reads too.
namespace NewAgentKeys {
inline const QString claudeModel = QStringLiteral("newAgentModel");
inline const QString claudeEffort = QStringLiteral("newAgentEffort");
inline const QString codexModel = QStringLiteral("newCodexModel");
inline const QString codexEffort = QStringLiteral("newCodexEffort");
inline const QString permissions = QStringLiteral("newAgentPermissions");
inline const QString worktree = QStringLiteral("isolatedCopy");
inline const QString keepBranch = QStringLiteral("keepBranch");
inline const QString cli = QStringLiteral("newAgentCli");
inline const QString command = QStringLiteral("newAgentCommand");
} // namespace NewAgentKeys

// The runner's create request as the sheet and the quick launch build it.
namespace NewAgentLaunch {

// The tool id of a command line of the user's own.
inline const QString custom = QStringLiteral("custom");

// `text` without the spaces and tabs at either end; line breaks stay.
QString trimmed(const QString &text);

// The first word of an automatic name: the tool's id, the program of a custom command
// ("custom") without its folders, "terminal" or "agente".
QString baseWord(Agent::Kind kind, const QString &cliID, const QString &command);
// `base`, a hyphen and the number of live agents plus one.
QString automaticName(const QString &base, const Snapshot &snapshot);

// A first Claude Code agent in `project` with the remembered choices, without a sheet.
QJsonObject quickBody(const QString &prompt, const Project &project, const Snapshot &snapshot,
                      const platform::Defaults &defaults);
// Hands the quick body to the Store, which posts it.
void quickLaunch(const QString &prompt, const Project &project, Store &store);

} // namespace NewAgentLaunch

} // namespace corvane
