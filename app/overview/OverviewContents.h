#pragma once

#include "link/Agent.h"
#include "link/Project.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace corvane {

class Store;

// The overview's status filters, in the order of their chips. They overlap: an agent in
// error is both waiting and stopped, a ready agent with an unseen result both fresh and done.
enum class OverviewFilter { all, waiting, fresh, working, done, stopped };
inline constexpr std::array overviewFilters{OverviewFilter::all,     OverviewFilter::waiting, OverviewFilter::fresh,
                                            OverviewFilter::working, OverviewFilter::done,    OverviewFilter::stopped};

QString chipLabel(OverviewFilter filter);
// Whether the filter admits the agent; `unseen` holds the ids of agents with an unseen result.
bool has(OverviewFilter filter, const Agent &agent, const QSet<QString> &unseen);

// Agents of a list the caller holds, in the listing's order: a thousand copies of `Agent`
// cost more than the whole rest of a keystroke.
using AgentRefs = QList<std::reference_wrapper<const Agent>>;

// One project's agents in the overview; no project for the untitled section.
struct OverviewSection {
    std::optional<Project> project;
    AgentRefs agents;

    // The project's id, or "-" for the section without a project.
    QString id() const;
};

// The board's agents in sidebar order (agents the sidebar does not list follow in board
// order), kept where every word of `query` occurs in the agent's name, project name, last
// message or branch, regardless of case and accents. They refer into `visible`.
AgentRefs overviewAgents(const QList<Agent> &visible, const QStringList &sidebarOrder, const QList<Project> &projects,
                         const QString &query);

// Groups ordered agents by project, in the projects' snapshot order. Agents of fewer than
// two projects make one section without a project. Agents whose project the snapshot lacks
// make a last section without a project rather than disappear while the chips count them.
QList<OverviewSection> overviewSections(const AgentRefs &agents, const QList<Project> &projects);

// Everything one drawing of the overview shows, computed afresh each time from the board and
// the overview's filter and search.
struct OverviewContents {
    // The board's agents, shared with the list given rather than copied: the lists below refer
    // into it, so it is only ever read.
    QList<Agent> board;
    // The searched agents, before the filter: what the chips count.
    AgentRefs agents;
    QList<OverviewSection> sections;
    // The sections' agents one after another: the order of the tiles and of the keyboard.
    AgentRefs tiles;
    // Per filter, in `overviewFilters` order, how many of `agents` it admits.
    std::array<int, overviewFilters.size()> counts{};

    int count(OverviewFilter filter) const { return counts[size_t(filter)]; }
};

OverviewContents overviewContents(const QList<Agent> &visible, const QStringList &sidebarOrder,
                                  const QList<Project> &projects, const QSet<QString> &unseen, OverviewFilter filter,
                                  const QString &query);
// The same for the board the store shows now.
OverviewContents overviewContents(const Store &store, OverviewFilter filter, const QString &query);

} // namespace corvane
