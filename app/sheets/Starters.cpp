/*
 * Works out what to offer for the chosen project, folder and kind. Nothing is kept between calls:
 * the sheet model, the snapshot and the sessions are read and a new list is returned. Its order is
 * fixed: one pull request entry at most, then the uncommitted changes, then a conversation. The
 * first two carry an order and no session, the last a session and no order, and StartersSection
 * decides by that what a click does.
 */
#include "sheets/Starters.h"

#include "sheets/NewAgentSheetModel.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace corvane {

namespace {

// The first `count` characters of `text`, as a person counts them.
QString firstCharacters(const QString &text, int count)
{
    // Steps over grapheme clusters, so an emoji built from several code points counts as one and
    // is not cut apart. The finder's position is in UTF-16 units, as left() expects. With "ab" and
    // a count of 40, the third step returns -1 and the text comes back whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int taken = 0; taken < count; ++taken)
        if (finder.toNextBoundary() < 0)
            return text;
    return text.left(finder.position());
}

// An empty folder means the project itself. The result points into the project, so it must not
// outlive the snapshot; it is null exactly when `known` is false.
const std::optional<RepoStatus> *repositoryOf(const Project &project, const QString &folder, bool &known)
{
    known = true;
    if (folder.isEmpty())
        return &project.repo;
    if (project.folders)
        for (const Folder &each : *project.folders)
            if (each.name == folder)
                return &each.repo;
    known = false;
    return nullptr;
}

} // namespace

namespace Starters {

QList<Starter> suggestions(const NewAgentSheetModel &sheet, const Snapshot &snapshot,
                           const QList<PastSession> &lastSessions)
{
    QList<Starter> list;
    const Project *project = sheet.project(snapshot);
    if (!project)
        return list;
    bool known = false;
    const std::optional<RepoStatus> *repo = repositoryOf(*project, sheet.folder(), known);
    // `known` has to be tested first, as the pointer is null without it. The second test asks
    // whether the repository found has a status at all.
    if (known && *repo) {
        const RepoStatus &state = **repo;
        if (const std::optional<PullRequest> &pr = state.pullRequest;
            pr && (pr->state == u"open" || pr->state == u"draft")) {
            const QString number = u'#' + QString::number(pr->number);
            // The first match wins: a pull request with failing checks and requested changes gives
            // only "checks". Number and title go in through one arg() call, so a "%1" inside a
            // title is left as it is.
            if (pr->failing())
                list.append(
                    {QStringLiteral("checks"), QStringLiteral("xmark.octagon"),
                     NewAgentSheetModel::tr("Arreglar las pruebas del PR %1").arg(number),
                     NewAgentSheetModel::tr("Las pruebas del PR %1 («%2») están fallando. Revisa por qué y arréglalas.")
                         .arg(number, pr->title),
                     std::nullopt});
            else if (pr->changesRequested())
                list.append(
                    {QStringLiteral("review"), QStringLiteral("text.bubble"),
                     NewAgentSheetModel::tr("Atender la revisión del PR %1").arg(number),
                     NewAgentSheetModel::tr("Pidieron cambios en el PR %1 («%2»). Lee los comentarios y atiéndelos.")
                         .arg(number, pr->title),
                     std::nullopt});
            else
                list.append({QStringLiteral("pr"), QStringLiteral("arrow.triangle.pull"),
                             NewAgentSheetModel::tr("Seguir con el PR %1").arg(number),
                             NewAgentSheetModel::tr("Sigue con el PR %1 («%2»). Revisa qué falta para terminarlo.")
                                 .arg(number, pr->title),
                             std::nullopt});
        }
        // Independent of the pull request, so both entries can appear. One change has its own
        // wording without a number.
        if (state.changes > 0)
            list.append({QStringLiteral("changes"), QStringLiteral("plusminus"),
                         state.changes == 1
                             ? NewAgentSheetModel::tr("Revisar el cambio sin commit")
                             : NewAgentSheetModel::tr("Revisar %1 cambios sin commit").arg(state.changes),
                         NewAgentSheetModel::tr(
                             "Hay cambios sin commit en esta carpeta. Revísalos, dime qué son y propón cómo hacer "
                             "commit."),
                         std::nullopt});
    }
    if (isDeep(sheet.kind())) {
        // Takes the first match, which is the newest only because the sessions arrive newest
        // first. Those that carry an agentId are passed over.
        const auto free = std::find_if(lastSessions.begin(), lastSessions.end(), [&](const PastSession &session) {
            return session.projectId == project->id && session.kind == sheet.kind() && !session.agentId;
        });
        if (free != lastSessions.end())
            list.append({QStringLiteral("resume"), QStringLiteral("clock.arrow.circlepath"),
                         NewAgentSheetModel::tr("Retomar «%1»").arg(firstCharacters(free->title, 40)), std::nullopt,
                         *free});
    }
    return list;
}

QString resuming(const PastSession &session)
{
    return NewAgentSheetModel::tr("Retoma «%1»").arg(firstCharacters(session.title, 60));
}

// Sorts its own copy. The comparison must stay strict, as the sort requires: times 5, 9, 5 become
// 9, then the two 5s in their old order.
QList<PastSession> newestFirst(QList<PastSession> sessions)
{
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const PastSession &a, const PastSession &b) { return a.updatedAt > b.updatedAt; });
    return sessions;
}

} // namespace Starters

} // namespace corvane
