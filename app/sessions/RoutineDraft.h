#pragma once

#include "link/Agent.h"
#include "link/Routine.h"
#include "link/Snapshot.h"
#include "store/RoutineRequest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QTime>

#include <optional>

namespace corvane {

// What the routine editor holds while the user writes a routine: filled once from the request
// and the board, checked on every change, and turned into the body the runner stores.
struct RoutineDraft {
    QString name;
    QString projectID;
    Agent::Kind kind = Agent::Kind::claude;
    QString accountID;
    // The account shown is only the one a stored routine that names none runs under: saving
    // names it once the user chooses it, and until then leaves the runner's choice alone.
    bool accountOnlyShown = false;
    QString prompt;
    QString model; // empty: the account's own
    QString permissions = QStringLiteral("acceptEdits");
    QString cadence = QStringLiteral("daily");
    QTime time = QTime(9, 0);
    QSet<int> days{1, 2, 3, 4, 5}; // 0 = Sunday … 6 = Saturday
    qint64 every = 60;
    QDateTime once = QDateTime::currentDateTime().addSecs(3600);
    QString into = QStringLiteral("new_agent");
    bool enabled = true;

    // The parts of a routine the user changes on their own in the editor. Choosing another kind
    // changes the account and the model with it.
    enum class Part { name, project, kind, account, model, prompt, permissions, schedule, into, enabled };
    // What the user has changed so far.
    QSet<Part> touched;

    // Where the board stands, for the defaults of a new routine.
    struct Board {
        const Snapshot &snapshot;
        std::optional<QString> projectFilter;
        std::optional<QString> recentProjectID;
    };

    // Fills the draft from the board and from what the request brings; an account the request does
    // not name is the first signed-in one that can run its kind.
    void fill(const Board &board, const RoutineRequest &request);
    // Copies a routine's fields, as stored or as offered, into the draft.
    void take(const Routine &routine);
    // Copies a stored schedule into the schedule fields.
    void load(const Routine::Schedule &schedule);
    // Takes the stored routine's values into every part the user has not touched: the editor of
    // a routine shows the runner's changes to it, and saves the user's changes over them.
    void follow(const Routine &routine);
    // The kind changed: keeps the account when it can run the new kind, else takes the first
    // signed-in one; the model goes back to the account's own.
    void kindChanged(const Snapshot &snapshot);

    // Whether the editor offers the permission mode; a routine runs unwatched, so never one that
    // plans or skips permissions.
    static bool offersMode(const QString &mode);
    // The accounts that can run `kind`, in the snapshot's order.
    static QList<Account> accountsFor(const Snapshot &snapshot, Agent::Kind kind);

    // Why it cannot be saved yet, or none.
    std::optional<QString> blocker() const;
    // The name saving sends: the typed one trimmed, else one made from the prompt.
    QString savedName() const;
    QJsonObject schedule() const;
    QJsonObject body() const;

    Q_DECLARE_TR_FUNCTIONS(RoutineDraft)
};

} // namespace corvane
