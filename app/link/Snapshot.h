#pragma once

#include "link/Account.h"
#include "link/Agent.h"
#include "link/BrowserConfig.h"
#include "link/Catalogues.h"
#include "link/Project.h"
#include "link/Routine.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

namespace corvane {

// The entry of `list` with this id, or null; of a repeated id, the first one. The one
// lookup by id for the runner's lists, for code that holds a list rather than a snapshot.
template <typename T>
const T *findById(const QList<T> &list, const QString &id)
{
    const auto it = std::ranges::find(list, id, &T::id);
    return it == list.end() ? nullptr : &*it;
}

// The runner's whole state, replaced whole with every message. A default-constructed
// snapshot is the empty one the board holds before the runner's first.
struct Snapshot {
    QList<Project> projects;
    QList<Account> accounts;
    QList<Agent> agents;
    std::optional<QString> claudeVersion;
    std::optional<QString> runnerVersion;
    std::optional<QString> codexVersion;
    std::optional<QList<CodexModel>> codexModels;
    std::optional<QList<ClaudeModel>> claudeModels;
    std::optional<QList<Routine>> routines;
    // Routines the runner sent that did not decode; they are left out of `routines`.
    qsizetype unreadableRoutines = 0;
    std::optional<BrowserConfig> browserSettings;
    std::optional<bool> browserAvailable;
    std::optional<bool> autoSwitch;
    std::optional<bool> stopAtLimit;
    std::optional<QList<CliInfo>> clis;

    // The live agent, project or account of this id, or null; of a repeated id, the first one.
    const Agent *findAgent(const QString &id) const { return findById(agents, id); }
    const Project *findProject(const QString &id) const { return findById(projects, id); }
    const Account *findAccount(const QString &id) const { return findById(accounts, id); }
    // The catalogue entry of an agent's Claude model, by model id, else by display name.
    std::optional<ClaudeModel> claudeModel(const Agent &agent) const;

    bool operator==(const Snapshot &) const = default;
};

} // namespace corvane
