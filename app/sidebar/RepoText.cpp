/*
 * Turns a RepoStatus into the words, tones and permissions that the chip and the detail show. The
 * functions keep no state and work from their arguments alone, so the same status gives the same
 * answer to each view. They lean on one another: openPull() decides what the chip leads with and
 * whether a new pull request is offered, while pushTitle() and destination() supply the wording of
 * pushQuestion().
 */
#include "sidebar/RepoText.h"

#include "link/Names.h"

#include "link/WebAddress.h"

#include <QCoreApplication>

namespace corvane::RepoText {

namespace {

// `one` is the whole text, number included, while `many` follows the number and brings its own
// space: 1 gives "1 cambio" and 3 gives "3 cambios".
QString count(qint64 n, const char *one, const char *many)
{
    return n == 1 ? QString::fromUtf8(one) : QStringLiteral("%1%2").arg(n).arg(QString::fromUtf8(many));
}

} // namespace

// A pull request in another state counts as none here, though summary(), facts() and links() still
// mention it.
std::optional<PullRequest> openPull(const RepoStatus &repo)
{
    if (repo.pullRequest && (repo.pullRequest->state == u"open" || repo.pullRequest->state == u"draft"))
        return repo.pullRequest;
    return std::nullopt;
}

ChipPart pullMark(const PullRequest &pull)
{
    return {ChipPart::Kind::pull, QStringLiteral("#%1").arg(pull.number),
            pull.failing() || pull.changesRequested() ? ChipPart::Tone::danger : ChipPart::Tone::quiet};
}

// The order of the appends is the order on screen. With 3 changes, 2 ahead, 1 behind, an upstream
// and no open pull request, the parts are "3 cambios", "↑2" and "↓1".
QList<ChipPart> chip(const RepoStatus &repo)
{
    QList<ChipPart> parts;
    // The plain branch mark stands only for a published branch with nothing to report, and an open
    // pull request takes its place.
    if (const std::optional<PullRequest> pull = openPull(repo))
        parts.append(pullMark(*pull));
    else if (repo.ahead == 0 && repo.behind == 0 && repo.changes == 0 && repo.upstream)
        parts.append({ChipPart::Kind::branch, QString()});
    if (repo.changes >= 1)
        parts.append({ChipPart::Kind::changes, count(repo.changes, "1 cambio", " cambios")});
    if (repo.ahead >= 1)
        parts.append({ChipPart::Kind::ahead, QStringLiteral("↑%1").arg(repo.ahead), ChipPart::Tone::accent});
    if (repo.behind >= 1)
        parts.append({ChipPart::Kind::behind, QStringLiteral("↓%1").arg(repo.behind)});
    // An unpublished branch with commits ahead already shows "↑" with their number, so the bare
    // arrow appears only when that number is zero.
    if (repo.ahead == 0 && !repo.upstream)
        parts.append({ChipPart::Kind::unpublished, QStringLiteral("↑"), ChipPart::Tone::accent});
    return parts;
}

// Counts of zero are left out, so a branch in step with its remote reads as its name alone,
// followed by its pull request in whatever state that is.
QString summary(const RepoStatus &repo)
{
    QStringList pieces{repo.branch ? Names::inLine(*repo.branch) : QCoreApplication::translate("RepoText", "Sin rama")};
    if (repo.ahead > 0)
        pieces << QCoreApplication::translate("RepoText", "%1 por subir").arg(repo.ahead);
    if (repo.behind > 0)
        pieces << QCoreApplication::translate("RepoText", "%1 por traer").arg(repo.behind);
    if (repo.changes > 0)
        pieces << QCoreApplication::translate("RepoText", "%1 sin commit").arg(repo.changes);
    if (repo.pullRequest)
        pieces << repo.pullRequest->summary();
    return pieces.join(QStringLiteral(" · "));
}

QString whereabouts(const RepoStatus &repo)
{
    if (repo.github)
        return *repo.github;
    return repo.remote ? QCoreApplication::translate("RepoText", "Remoto fuera de GitHub")
                       : QCoreApplication::translate("RepoText", "Sin remoto");
}

QString pushTitle(const RepoStatus &repo)
{
    if (!repo.upstream)
        return QCoreApplication::translate("RepoText", "Publicar rama");
    if (repo.ahead == 0)
        return QCoreApplication::translate("RepoText", "Todo subido");
    return repo.ahead == 1 ? QCoreApplication::translate("RepoText", "Subir 1 commit")
                           : QCoreApplication::translate("RepoText", "Subir %1 commits").arg(repo.ahead);
}

// Without an upstream the target is put together from the remote, or "origin", and the branch:
// branch "fix" gives "origin/fix".
QString destination(const RepoStatus &repo)
{
    const QString base = repo.upstream
        ? *repo.upstream
        : repo.remote.value_or(QStringLiteral("origin")) + QLatin1Char('/') + repo.branch.value_or(QString());
    // Both values go in through one arg() call, so a "%2" inside a branch name is not taken for a
    // placeholder.
    return repo.github ? QCoreApplication::translate("RepoText", "%1 en %2").arg(base, *repo.github) : base;
}

// With an upstream "origin/main" and 2 commits ahead, the title is "¿Subir 2 commits?"; an
// unpublished branch is named in the title instead.
Question pushQuestion(const RepoStatus &repo)
{
    const QString verb = repo.upstream
        ? pushTitle(repo)
        : QCoreApplication::translate("RepoText", "Publicar %1")
              .arg(repo.branch.value_or(QCoreApplication::translate("RepoText", "la rama")));
    return {QStringLiteral("¿%1?").arg(verb),
            QCoreApplication::translate("RepoText", "Van a %1.").arg(destination(repo))};
}

// An unpublished branch may be pushed with no commits ahead, since publishing it is itself the
// change; a published one needs at least one.
bool canPush(const RepoStatus &repo, bool running)
{
    return !running && repo.branch && repo.remote && (repo.ahead > 0 || !repo.upstream);
}

bool canPull(const RepoStatus &repo, bool running)
{
    return !running && repo.behind != 0;
}

// The first four facts are always there. A pull request adds its own line, then checks and review
// only where they have a label, so the list runs from four to seven.
QList<Fact> facts(const RepoStatus &repo)
{
    QList<Fact> list{
        {QCoreApplication::translate("RepoText", "Rama"),
         repo.branch.value_or(QCoreApplication::translate("RepoText", "Sin rama"))},
        {QCoreApplication::translate("RepoText", "Por subir"),
         repo.upstream ? QString::number(repo.ahead) : QCoreApplication::translate("RepoText", "Rama sin publicar")},
        {QCoreApplication::translate("RepoText", "Por traer"), QString::number(repo.behind)},
        {QCoreApplication::translate("RepoText", "Sin commit"), QString::number(repo.changes)},
    };
    if (const std::optional<PullRequest> &pull = repo.pullRequest) {
        list.append({QStringLiteral("PR"), QStringLiteral("#%1 · %2").arg(pull->number).arg(pull->stateLabel())});
        if (const std::optional<QString> checks = pull->checksLabel())
            list.append({QStringLiteral("Checks"), *checks, pull->failing()});
        if (const std::optional<QString> review = pull->reviewLabel())
            list.append({QCoreApplication::translate("RepoText", "Revisión"), *review, pull->changesRequested()});
    }
    return list;
}

QList<Link> links(const RepoStatus &repo)
{
    const std::optional<QUrl> page = repo.page();
    // No page means no links at all, even when a pull request has an address of its own.
    if (!page || !page->isValid())
        return {};
    QList<Link> list{{QCoreApplication::translate("RepoText", "Abrir en GitHub"), *page, QString()}};
    if (repo.pullRequest) {
        // An address that webAddress() does not accept drops its link and leaves the others.
        if (const std::optional<QUrl> url = webAddress(repo.pullRequest->url))
            list.append({QCoreApplication::translate("RepoText", "Ver PR #%1").arg(repo.pullRequest->number), *url,
                         repo.pullRequest->title});
    }
    // Offered only for a published branch without an open or draft pull request; one in another
    // state can therefore have its own link beside this one.
    if (repo.upstream && !openPull(repo) && repo.compareUrl) {
        if (const std::optional<QUrl> url = webAddress(*repo.compareUrl))
            list.append({QCoreApplication::translate("RepoText", "Abrir PR"), *url, QString()});
    }
    return list;
}

} // namespace corvane::RepoText
