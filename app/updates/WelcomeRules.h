#pragma once

#include "link/Account.h"
#include "link/Project.h"
#include "updates/ImportCandidate.h"

#include <QSet>

namespace corvane {

// The decisions of the first-run sheet, apart from its widgets.
namespace WelcomeRules {

// "No está instalado", or "Listo · 2.1" / "Sin sesión · 2.1" with the version's first word.
QString readiness(const std::optional<QString> &version, const std::optional<Account> &account);

// Where a candidate is, how many conversations it holds and when it was last active.
QString candidateDetail(const ImportCandidate &candidate, const QString &home, double now);

// The account that stands for a tool: its first signed-in account, else its first account.
std::optional<Account> accountFor(const QList<Account> &accounts, Account::Provider provider);
bool claudeSignedIn(const QList<Account> &accounts);

// The picked candidates' paths as the import sends them (the runner's order), and as the
// first agent's choice of folder reads them (most recently active first, ties in order).
struct Picked {
    QStringList sent;
    QStringList byRecency;
};
Picked picked(const QList<ImportCandidate> &candidates, const QSet<QString> &chosen);

// The project of the first agent: the user's pick, else the first imported folder that is a
// project by now, else the recent project, else the first one.
std::optional<Project> startProject(const QList<Project> &projects, const QString &pickedID,
                                    const QStringList &imported, const std::optional<QString> &recentID);

} // namespace WelcomeRules

} // namespace corvane
