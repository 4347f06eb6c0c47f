#pragma once

#include "link/Snapshot.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// One choice the palette offers: the value sent to the runner and its Spanish label.
struct AgentChoice {
    QString id;
    QString label;
    bool operator==(const AgentChoice &) const = default;
};

// The model, effort and permission-mode choices the command palette offers one running
// agent, and which of them it has now.
namespace AgentChoices {

QList<AgentChoice> efforts();

struct Models {
    QList<AgentChoice> options;
    // The id of the model the agent runs now, when known.
    std::optional<QString> current;
};
Models models(const Agent &agent, const Snapshot &snapshot);
// Codex agents get their model's own levels (in table order), others every level.
QList<AgentChoice> efforts(const Agent &agent, const Snapshot &snapshot);
// Codex agents cannot plan; skipping permissions is a command of its own.
QList<AgentChoice> modes(const Agent &agent);

// The id of the effort the agent runs at: its reported effort id, else the level its
// label names (in either language), else the label as the runner wrote it. A label is
// never compared with ids while the id is known.
std::optional<QString> currentEffort(const Agent &agent, const QList<AgentChoice> &levels);

// Whether `id` is the agent's current choice: an exact match (ignoring case) among the
// choices wins outright, else the choice whose id begins the value. At most one choice
// is ever current.
bool isCurrent(const QString &id, const QList<AgentChoice> &among, const std::optional<QString> &current);

} // namespace AgentChoices

} // namespace corvane
