/*
 * Composes the palette's list from its text, the snapshot and the rows prepared elsewhere.
 * paletteEntries() chooses one of three ways: suggestions for an unfinished mention take the whole
 * list, mentions that all name projects list those projects' agents, and text without mentions
 * goes through search(). Any other mix of mentions leaves only the send row, if there is an order
 * to send. The rows capture copies of their callbacks, ids and texts, so they can still run after
 * the text has changed.
 */
#include "overview/PaletteEntries.h"

#include "link/Names.h"

#include "overview/Folding.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>

namespace corvane {

namespace {

// The detail is the project's name and the status label joined by a dot, or the label alone when
// the agent has no project name. The status takes the place of a symbol.
PaletteEntry agentEntry(const PaletteText &text, const Agent &agent, const QString &group,
                        const PaletteActions &actions)
{
    QStringList detail{label(agent.status)};
    if (const QString project = text.projectName(agent); !project.isEmpty())
        detail.prepend(Names::inLine(project));
    return {agent.id,
            agent.shownName(),
            detail.join(QStringLiteral(" · ")),
            std::nullopt,
            agent.status,
            std::nullopt,
            group,
            [focus = actions.focus, id = agent.id] { focus(id); }};
}

// One row stands for all recipients, and it exists only when there is both someone to send to and
// something to send.
std::optional<PaletteEntry> sendEntry(const PaletteText &text, const PaletteActions &actions)
{
    const QList<Agent> recipients = text.recipients();
    const QString order = text.order();
    if (recipients.isEmpty() || order.isEmpty())
        return std::nullopt;
    QStringList names;
    QStringList ids;
    for (const Agent &agent : recipients) {
        names << agent.name;
        ids << agent.id;
    }
    // The action keeps the recipients and order shown: the field is emptied before it runs.
    return PaletteEntry{QStringLiteral("send"),
                        QStringLiteral("Mandar a %1").arg(QLocale().createSeparatedList(names)),
                        order,
                        QStringLiteral("arrow.up.circle.fill"),
                        std::nullopt,
                        std::nullopt,
                        QString(),
                        [send = actions.order, ids, order] {
                            for (const QString &id : ids)
                                send(id, order);
                        }};
}

// Suggestions are bare names, so this works out which of them are projects in order to give those
// a folder and a label.
QList<PaletteEntry> completions(const PaletteText &text, const QStringList &suggestions, const PaletteActions &actions)
{
    QSet<QString> projectKeys;
    for (const Project &project : text.snapshot().projects)
        projectKeys.insert(mentionKey(project.name));
    // A name shared by a project and an agent, or by a project and a word for everyone, is not
    // shown as a project. If "web" is both, its row gets the "at" symbol and no detail.
    for (const Agent &agent : text.targets())
        projectKeys.remove(mentionKey(agent.name));
    for (const QString &name : PaletteText::everyone())
        projectKeys.remove(name);

    QList<PaletteEntry> out;
    for (const QString &suggestion : suggestions) {
        const bool project = projectKeys.contains(suggestion.toLower());
        const QString id = u'@' + suggestion;
        out.append({id, id,
                    project ? std::optional(QCoreApplication::translate("PaletteEntries", "Proyecto")) : std::nullopt,
                    project ? QStringLiteral("folder") : QStringLiteral("at"), std::nullopt, std::nullopt, QString(),
                    [complete = actions.complete, suggestion] { complete(suggestion); }});
    }
    return out;
}

// Lists up to 8 agents in snapshot order from any of the projects, with the rest of the text as a
// filter on their names. All rows share one group: projects "web" and "api" give the single
// heading "web, api".
QList<PaletteEntry> projectAgents(const PaletteText &text, const QList<Project> &projects,
                                  const PaletteActions &actions)
{
    QSet<QString> projectIDs;
    QStringList titles;
    for (const Project &project : projects) {
        projectIDs.insert(project.id);
        titles << project.name;
    }
    const QString order = folded(text.order());
    const QString group = titles.join(QStringLiteral(", "));
    QList<PaletteEntry> out;
    for (const Agent &agent : text.snapshot().agents) {
        if (out.size() == 8)
            break;
        // Both names are joined so that one test finds the text in either of them.
        if (projectIDs.contains(agent.projectId)
            && (order.isEmpty() || folded(agent.name + u' ' + agent.shownName()).contains(order)))
            out.append(agentEntry(text, agent, group, actions));
    }
    return out;
}

QList<PaletteEntry> matching(const PaletteText &text, const QList<PaletteEntry> &entries)
{
    QList<PaletteEntry> out;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(out),
                 [&](const PaletteEntry &e) { return text.matches(e.title); });
    return out;
}

// The order of the blocks is the order on screen: card commands, agents, projects, card options,
// pages and actions.
QList<PaletteEntry> search(const PaletteText &text, const PaletteSources &sources, const PaletteActions &actions)
{
    const bool blank = text.isBlank();
    QList<PaletteEntry> out = matching(text, sources.cardCommands);
    // Has to be read before agents are appended, since it tells whether any card command matched.
    const bool commands = !out.isEmpty();

    QList<const Agent *> agents;
    for (const Agent &agent : text.snapshot().agents) {
        // A project's name also finds its agents, but only once something is typed.
        if (text.matches(agent.name) || (!blank && text.matches(text.projectName(agent))))
            agents.append(&agent);
    }
    // Agents that need the user move to the front before the list is cut, and each half keeps its
    // order. With ten matches of which only the ninth needs the user, that one leads and the first
    // seven others follow.
    std::stable_partition(agents.begin(), agents.end(), [](const Agent *a) { return a->status == Status::needsYou; });
    // Typed text allows 8 agents. Blank text allows 5, or 4 when card commands already take up
    // room. The count is capped because first() must not be asked for more than the list holds.
    const qsizetype most = !blank ? 8 : commands ? 4 : 5;
    for (const Agent *agent : agents.first(std::min(most, agents.size())))
        out.append(agentEntry(text, *agent, QStringLiteral("Agentes"), actions));

    if (!blank) {
        qsizetype shown = 0;
        for (const Project &project : text.snapshot().projects) {
            if (shown == 4)
                break;
            if (!text.matches(project.name))
                continue;
            ++shown;
            out.append({QStringLiteral("project-") + project.id, project.name,
                        QCoreApplication::translate("PaletteEntries", "Ver solo este proyecto"),
                        QStringLiteral("folder"), std::nullopt, std::nullopt,
                        QCoreApplication::translate("PaletteEntries", "Proyectos"),
                        [show = actions.showProject, id = project.id] { show(id); }});
        }
    }

    // Added without matching, because cardOptions() has already filtered them.
    out.append(sources.cardOptions);
    out.append(matching(text, sources.pages));
    for (PaletteEntry &action : matching(text, sources.actions)) {
        // The layout choices show only once something is typed.
        if (!blank || !action.id.startsWith(QStringLiteral("organize-")))
            out.append(std::move(action));
    }
    return out;
}

} // namespace

// The callbacks hold the store by reference, so it must outlive them and each row built with them.
PaletteActions paletteActions(Store &store, std::function<void(const QString &name)> complete)
{
    return {[&store](const QString &id) { store.focus(id); },
            [&store](const QString &id) { store.setSidebarSelection(SidebarItem::project(id)); },
            [&store](const QString &id, const QString &order) { store.order(id, order); }, std::move(complete)};
}

QList<PaletteEntry> paletteEntries(const PaletteText &text, const PaletteSources &sources,
                                   const PaletteActions &actions)
{
    // Returning here keeps the send row out while a name is still being completed.
    if (const QStringList suggestions = text.suggestions(); !suggestions.isEmpty())
        return completions(text, suggestions, actions);

    const QStringList mentioned = text.mentioned();
    const QList<Project> projects = text.mentionedProjects();
    QList<PaletteEntry> out;
    // The sizes are equal only if every mention is a project. One project and one agent give 1
    // against 2, so no agents are listed and the send row stands alone. The empty check keeps 0
    // against 0 from counting as a match.
    if (!projects.isEmpty() && projects.size() == mentioned.size())
        out = projectAgents(text, projects, actions);
    else if (mentioned.isEmpty())
        out = search(text, sources, actions);

    if (std::optional<PaletteEntry> send = sendEntry(text, actions)) {
        // While searching the send row comes last; when addressing it comes first, so Return sends.
        if (!out.isEmpty() && mentioned.isEmpty())
            out.append(std::move(*send));
        else
            out.prepend(std::move(*send));
    }
    return out;
}

QString palettePlaceholder(const PaletteText &text)
{
    if (const std::optional<Agent> selected = text.selectedTarget())
        return QCoreApplication::translate("PaletteEntries", "Busca un agente o escribe una orden para %1")
            .arg(Names::inLine(selected->shownName()));
    return QCoreApplication::translate("PaletteEntries",
                                       "Busca un agente, o escribe @ para darle una orden o acotar a un proyecto");
}

} // namespace corvane
