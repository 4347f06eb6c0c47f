/*
 * Turns the accounts, projects and import candidates it is given into the texts and choices the
 * welcome sheet shows. Nothing is kept between calls, so the sheet can ask again at each redraw.
 * The sheet keeps the byRecency list from picked() and hands it back as the imported paths of
 * startProject(), which matches them against the projects known by then.
 */
#include "updates/WelcomeRules.h"

#include "link/Names.h"

#include "link/Plural.h"
#include "ui/TimeAgo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace corvane {

namespace {

// Seconds since 1970, as the runner counts them, as a date.
QDateTime moment(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000));
}

} // namespace

namespace WelcomeRules {

namespace {

QString tr(const char *text)
{
    // The context is the sheet's class, so these texts are looked up among the sheet's own
    // translations; under another context the lookup would miss them and give back the Spanish
    // source.
    return QCoreApplication::translate("corvane::WelcomeSheet", text);
}

} // namespace

} // namespace WelcomeRules

QString WelcomeRules::readiness(const std::optional<QString> &version, const std::optional<Account> &account)
{
    if (!version)
        return tr("No está instalado");
    const QStringList words = version->split(u' ', Qt::SkipEmptyParts);
    // A version of nothing but spaces has no words, and first() needs a non-empty list, so the
    // whole string is used then.
    const QString shortVersion = words.isEmpty() ? *version : words.first();
    return (account && account->signedIn() ? tr("Listo · %1") : tr("Sin sesión · %1")).arg(shortVersion);
}

QString WelcomeRules::candidateDetail(const ImportCandidate &candidate, const QString &home, double now)
{
    QString place = candidate.remote.value_or(candidate.path);
    // The slash keeps a sibling folder out: with home "/home/u", "/home/u/web" becomes "~/web" but
    // "/home/user2" stays whole.
    if (!candidate.remote && !home.isEmpty() && (place == home || place.startsWith(home + u'/')))
        place = u'~' + place.mid(home.size());
    const QString conversations = Plural::of(candidate.sessions, tr("1 conversación"), tr("%1 conversaciones"));
    // One arg() call fills all three markers in a single pass, so a "%2" inside a folder's name
    // stays as it is.
    return tr("%1 · %2 · %3")
        .arg(Names::inLine(place), conversations, spanishAgo(moment(candidate.lastActive), moment(now)));
}

std::optional<Account> WelcomeRules::accountFor(const QList<Account> &accounts, Account::Provider provider)
{
    std::optional<Account> first;
    for (const Account &account : accounts) {
        if (account.providerOrClaude() != provider)
            continue;
        if (account.signedIn())
            return account;
        if (!first)
            first = account;
    }
    return first;
}

bool WelcomeRules::claudeSignedIn(const QList<Account> &accounts)
{
    return std::any_of(accounts.begin(), accounts.end(), [](const Account &account) {
        return account.providerOrClaude() == Account::Provider::claude && account.signedIn();
    });
}

WelcomeRules::Picked WelcomeRules::picked(const QList<ImportCandidate> &candidates, const QSet<QString> &chosen)
{
    QList<ImportCandidate> list;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(list),
                 [&](const ImportCandidate &candidate) { return chosen.contains(candidate.path); });
    Picked result;
    for (const ImportCandidate &candidate : list)
        result.sent << candidate.path;
    // Sorting reorders the list itself, so sent must be filled before it. Activity 5, 9, 5 for a,
    // b, c gives sent a, b, c and byRecency b, a, c.
    std::stable_sort(list.begin(), list.end(),
                     [](const ImportCandidate &a, const ImportCandidate &b) { return a.lastActive > b.lastActive; });
    for (const ImportCandidate &candidate : list)
        result.byRecency << candidate.path;
    return result;
}

std::optional<Project> WelcomeRules::startProject(const QList<Project> &projects, const QString &pickedID,
                                                  const QStringList &imported, const std::optional<QString> &recentID)
{
    auto find = [&](auto matches) -> std::optional<Project> {
        const auto found = std::find_if(projects.begin(), projects.end(), matches);
        return found == projects.end() ? std::nullopt : std::optional(*found);
    };
    if (auto project = find([&](const Project &p) { return !pickedID.isEmpty() && p.id == pickedID; }))
        return project;
    // The paths are the outer loop, so their order decides, not that of the projects; a path with
    // no project yet is passed over.
    for (const QString &path : imported) {
        if (auto project = find([&](const Project &p) { return p.path == path; }))
            return project;
    }
    if (auto project = find([&](const Project &p) { return recentID && p.id == *recentID; }))
        return project;
    return projects.isEmpty() ? std::nullopt : std::optional(projects.first());
}

} // namespace corvane
