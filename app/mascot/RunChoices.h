#pragma once

#include "link/Account.h"
#include "link/Agent.h"
#include "link/Snapshot.h"
#include "ui/ChoiceOption.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace corvane {

// One row of an agent's run settings: its menu's options in order and the
// value shown as chosen (which may match no option).
struct RunRow {
    std::vector<ChoiceOption> options;
    QString chosen;

    bool operator==(const RunRow &) const = default;
};

// How a Claude Code or Codex agent runs (its account, model, effort and
// permission mode) as the runner last reported it, and what a choice in each
// row asks the runner for. A choice that would change nothing asks for nothing.
namespace RunChoices {

// The accounts of the agent's provider that are signed in, and its own account
// even when signed out; in the snapshot's order.
QList<Account> accounts(const Agent &agent, const Snapshot &snapshot);
// The account the agent moves to when its turn ends, when the runner holds one.
std::optional<Account> pending(const Agent &agent, const Snapshot &snapshot);
// The efforts offered (id, label): a Codex agent's model's own, else all;
// never "minimal" for other kinds.
QList<std::pair<QString, QString>> efforts(const Agent &agent, const Snapshot &snapshot);
// The same for an agent of `kind` about to run `model` (none: the default one).
QList<std::pair<QString, QString>> efforts(Agent::Kind kind, const std::optional<QString> &model,
                                           const Snapshot &snapshot);

// The permission modes an agent of `kind` can run in, (id, label) in menu order: Codex has no
// planning mode. The last is `bypass`.
QList<std::pair<QString, QString>> modes(Agent::Kind kind);

RunRow accountRow(const Agent &agent, const Snapshot &snapshot);
RunRow modelRow(const Agent &agent, const Snapshot &snapshot);
RunRow effortRow(const Agent &agent, const Snapshot &snapshot);
RunRow modeRow(const Agent &agent);

// The value a choice sends; none when it sends nothing. A permission mode of
// "bypassPermissions" must be confirmed first (Store::skipPermissions).
std::optional<Account> accountChoice(const Agent &agent, const Snapshot &snapshot, const QString &value);
std::optional<QString> modelChoice(const Agent &agent, const QString &value);
std::optional<QString> effortChoice(const Agent &agent, const QString &value);
std::optional<QString> modeChoice(const Agent &agent, const QString &value);

inline const QString bypass = QStringLiteral("bypassPermissions");

} // namespace RunChoices

} // namespace corvane
