/*
 * Computes what the overview shows, as plain data, from the agents, projects, unseen ids, filter
 * and query. overviewAgents() orders and searches, has() then counts for each filter and admits
 * agents for the chosen one, and groupedByProject() splits those into sections, whose agents in
 * turn make the tiles. From the search on, the lists carry references instead of agents, so the
 * list they point into has to outlive them; OverviewContents sees to that by holding a share of it
 * in board.
 */
#include "overview/OverviewContents.h"

#include "link/Snapshot.h"
#include "overview/Folding.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>

namespace corvane {

namespace {

// What the search looks through for one agent, folded once.
QString searchText(const Agent &agent, const QList<Project> &projects)
{
    const Project *project = findById(projects, agent.projectId);
    return folded(QStringList{agent.shownName(), project ? project->name : QString(),
                              agent.lastMessage.value_or(QString()),
                              agent.worktree ? agent.worktree->branch : QString()}
                      .join(u' '));
}

// One pass puts each agent in its project's bucket (the first project of its id), or among
// those whose project the snapshot lacks.
QList<OverviewSection> groupedByProject(const AgentRefs &agents, const QList<Project> &projects)
{
    QHash<QString, qsizetype> index;
    index.reserve(projects.size());
    // insert() replaces an earlier value, so going backwards the lowest index wins: ids A, B, A
    // leave A at 0, and the bucket at 2 stays empty and is skipped below.
    for (qsizetype i = projects.size() - 1; i >= 0; --i)
        index.insert(projects[i].id, i);
    QList<AgentRefs> buckets(projects.size());
    AgentRefs homeless;
    for (const Agent &agent : agents) {
        const auto it = index.constFind(agent.projectId);
        (it == index.constEnd() ? homeless : buckets[*it]).append(agent);
    }

    QList<OverviewSection> out;
    for (qsizetype i = 0; i < projects.size(); ++i) {
        if (!buckets[i].isEmpty())
            out.append({projects[i], std::move(buckets[i])});
    }
    // With fewer than two projects the buckets are dropped for the list as given, which still
    // holds the homeless agents. An empty list also yields one section, with no agents in it.
    if (out.size() < 2)
        return {{std::nullopt, agents}};
    if (!homeless.isEmpty())
        out.append({std::nullopt, std::move(homeless)});
    return out;
}

} // namespace

QString chipLabel(OverviewFilter filter)
{
    switch (filter) {
    case OverviewFilter::all: return QCoreApplication::translate("OverviewContents", "Todos");
    case OverviewFilter::waiting: return QCoreApplication::translate("OverviewContents", "Te esperan");
    case OverviewFilter::fresh: return QCoreApplication::translate("OverviewContents", "Nuevos");
    case OverviewFilter::working: return QCoreApplication::translate("OverviewContents", "Trabajando");
    case OverviewFilter::done: return QCoreApplication::translate("OverviewContents", "Listos");
    case OverviewFilter::stopped: return QCoreApplication::translate("OverviewContents", "Detenidos");
    }
    return {};
}

bool has(OverviewFilter filter, const Agent &agent, const QSet<QString> &unseen)
{
    const Status s = agent.status;
    // Fresh leaves out both of these states, so a failed agent with an unseen result counts under
    // waiting and not under fresh.
    const bool waiting = s == Status::needsYou || s == Status::error;
    switch (filter) {
    case OverviewFilter::all: return true;
    case OverviewFilter::waiting: return waiting;
    case OverviewFilter::fresh: return !waiting && unseen.contains(agent.id);
    case OverviewFilter::working: return s == Status::starting || s == Status::working;
    case OverviewFilter::done: return s == Status::ready || s == Status::running;
    case OverviewFilter::stopped: return !isLive(s);
    }
    return false;
}

QString OverviewSection::id() const
{
    return project ? project->id : QStringLiteral("-");
}

AgentRefs overviewAgents(const QList<Agent> &visible, const QStringList &sidebarOrder, const QList<Project> &projects,
                         const QString &query)
{
    // Walking backwards leaves each id with the index of its first occurrence.
    QHash<QString, qsizetype> rank;
    for (qsizetype i = sidebarOrder.size() - 1; i >= 0; --i)
        rank.insert(sidebarOrder[i], i);

    QList<std::pair<qsizetype, const Agent *>> keyed;
    keyed.reserve(visible.size());
    // Sorting keys and pointers avoids moving whole agents. With sidebar b, a and board a, x, b
    // the keys are 1, 10001 and 0, giving b, a, x. The offset keeps unlisted agents last as long
    // as the sidebar has no more than 10000 ids.
    for (qsizetype p = 0; p < visible.size(); ++p)
        keyed.append({rank.value(visible[p].id, p + 10000), &visible[p]});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    QStringList words;
    for (const QString &word : query.split(u' ', Qt::SkipEmptyParts))
        words.append(folded(word));

    AgentRefs out;
    out.reserve(keyed.size());
    for (const auto &[key, agent] : keyed) {
        // Without words all_of() accepts every agent, so the text is not built. With "api fix"
        // both words have to occur, in whatever order.
        const QString text = words.isEmpty() ? QString() : searchText(*agent, projects);
        if (std::all_of(words.begin(), words.end(), [&](const QString &w) { return text.contains(w); }))
            out.append(*agent);
    }
    return out;
}

QList<OverviewSection> overviewSections(const AgentRefs &agents, const QList<Project> &projects)
{
    return groupedByProject(agents, projects);
}

OverviewContents overviewContents(const QList<Agent> &visible, const QStringList &sidebarOrder,
                                  const QList<Project> &projects, const QSet<QString> &unseen, OverviewFilter filter,
                                  const QString &query)
{
    OverviewContents out;
    // Shared, so the references into `visible` are references into `board`, however long the
    // caller keeps its own list.
    out.board = visible;
    out.agents = overviewAgents(std::as_const(out.board), sidebarOrder, projects, query);
    AgentRefs shown;
    shown.reserve(out.agents.size());
    // Counting comes before the chosen filter, so switching filters leaves the counts alone.
    // size_t(f) is the slot in counts, which relies on the enum's values running from 0 in the
    // order of overviewFilters.
    for (const Agent &agent : std::as_const(out.agents)) {
        for (const OverviewFilter f : overviewFilters)
            out.counts[size_t(f)] += has(f, agent, unseen) ? 1 : 0;
        if (has(filter, agent, unseen))
            shown.append(agent);
    }
    out.sections = groupedByProject(shown, projects);
    out.tiles.reserve(shown.size());
    // Taken from the sections and not from shown, since grouping changes the order: a1, b1, a2
    // becomes a1, a2, b1.
    for (const OverviewSection &section : std::as_const(out.sections))
        out.tiles.append(section.agents);
    return out;
}

OverviewContents overviewContents(const Store &store, OverviewFilter filter, const QString &query)
{
    // The result may be kept after this call: its board holds a share of the list that
    // visibleAgents() gives.
    return overviewContents(store.visibleAgents(), store.sidebarOrder(), store.snapshot.get().projects, store.unseen(),
                            filter, query);
}

} // namespace corvane
