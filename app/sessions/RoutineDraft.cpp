/*
 * Gathers what the routine editor starts from into one draft and turns that draft back into the
 * JSON a save sends. fill picks the defaults and one source; an offer or a stored routine goes
 * through take, which hands the schedule to load. Later, follow merges a newer stored routine in
 * and spares the parts listed in touched, so a caller must record a user's change there before it
 * calls follow. blocker tells whether the draft can be saved; body does not check that itself.
 */
#include "sessions/RoutineDraft.h"

#include "link/Blanks.h"
#include "sessions/RoutineRules.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

// The routine a page offers, as the editor starts it: on, and with a permission mode the editor
// offers, else the default one.
Routine offered(const RoutineOffer &offer)
{
    Routine routine;
    routine.name = offer.name;
    routine.projectId = offer.projectID;
    routine.agentKind = offer.kind;
    routine.prompt = offer.prompt;
    routine.into = offer.into;
    routine.enabled = true;
    routine.accountId = offer.accountID;
    routine.model = offer.model;
    // A mode the editor does not offer is left out here, and take then sets "default" rather than
    // keep the draft's own "acceptEdits".
    if (offer.permissionMode && RoutineDraft::offersMode(*offer.permissionMode))
        routine.permissionMode = offer.permissionMode;
    routine.schedule = offer.schedule;
    return routine;
}

// With nobody signed in, the first account is still returned, so the picker has one to show; an
// empty list gives an empty id.
QString firstSignedIn(const QList<Account> &accounts)
{
    const auto signedIn = std::find_if(accounts.begin(), accounts.end(), [](const Account &a) { return a.signedIn(); });
    if (signedIn != accounts.end())
        return signedIn->id;
    return accounts.isEmpty() ? QString() : accounts.first().id;
}

} // namespace

bool RoutineDraft::offersMode(const QString &mode)
{
    return mode == u"default" || mode == u"acceptEdits" || mode == u"auto";
}

QList<Account> RoutineDraft::accountsFor(const Snapshot &snapshot, Agent::Kind kind)
{
    QList<Account> accounts;
    for (const Account &account : snapshot.accounts) {
        // A kind other than claude or codex matches no account and gives an empty list.
        if ((kind == Agent::Kind::claude && account.providerOrClaude() == Account::Provider::claude)
            || (kind == Agent::Kind::codex && account.provider == Account::Provider::codex))
            accounts << account;
    }
    return accounts;
}

void RoutineDraft::fill(const Board &board, const RoutineRequest &request)
{
    const Snapshot &snapshot = board.snapshot;
    // The board's filter wins over the recent project, and that one over the first in the
    // snapshot. With no projects the id stays empty, which blocker reports.
    if (board.projectFilter)
        projectID = *board.projectFilter;
    else if (board.recentProjectID)
        projectID = *board.recentProjectID;
    else
        projectID = snapshot.projects.isEmpty() ? QString() : snapshot.projects.first().id;

    // An agent id the snapshot does not have gives null, and the request falls through to its
    // offer or its routine.
    const Agent *preset = request.agentID ? snapshot.findAgent(*request.agentID) : nullptr;
    if (preset) {
        projectID = preset->projectId;
        if (isDeep(preset->kind))
            kind = preset->kind;
        if (preset->accountId)
            accountID = *preset->accountId;
        model = preset->model.value_or(QString());
        // Unlike in take, a missing or unoffered mode leaves the draft's current permissions in
        // place.
        if (preset->permissionMode && offersMode(*preset->permissionMode))
            permissions = *preset->permissionMode;
        // The request's own prompt counts only beside an agent; an offer and a routine bring
        // theirs.
        if (request.prompt)
            prompt = *request.prompt;
    } else if (request.offer) {
        take(offered(*request.offer));
    } else if (request.routine) {
        take(*request.routine);
    }
    // A request that names no account runs under one that can run its kind: a Codex routine never
    // takes the Claude account a new routine starts with.
    if (accountID.isEmpty()) {
        // This needs the final kind, so it comes after the branches above. With no fitting account
        // the id stays empty and body leaves the key out.
        accountID = firstSignedIn(accountsFor(snapshot, kind));
        accountOnlyShown = request.routine.has_value();
    }
}

void RoutineDraft::take(const Routine &routine)
{
    name = routine.name;
    projectID = routine.projectId;
    kind = routine.agentKind;
    prompt = routine.prompt;
    into = routine.into;
    enabled = routine.enabled;
    // A routine without an account leaves the id as it was: for a fresh draft that is empty, which
    // sends fill looking for one.
    if (routine.accountId)
        accountID = *routine.accountId;
    // Model and permissions are reset when absent, so no value from before survives in them.
    model = routine.model.value_or(QString());
    permissions = routine.permissionMode.value_or(QStringLiteral("default"));
    load(routine.schedule);
}

void RoutineDraft::follow(const Routine &routine)
{
    // take overwrites nearly everything, so it runs on a copy from which the untouched parts are
    // picked. The copy starts as this draft: a schedule without minutes, for example, leaves
    // `every` at the value now shown.
    RoutineDraft stored = *this;
    stored.take(routine);
    const auto left = [this](Part part) { return !touched.contains(part); };
    if (left(Part::name))
        name = stored.name;
    if (left(Part::project))
        projectID = stored.projectID;
    if (left(Part::kind))
        kind = stored.kind;
    // The test is on the routine itself, because the copy's accountID would still hold the shown
    // account when the routine names none.
    if (left(Part::account) && routine.accountId) {
        accountID = *routine.accountId;
        accountOnlyShown = false;
    } else if (left(Part::account)) {
        // The runner's routine names no account (again): the picker keeps showing one.
        accountOnlyShown = true;
    }
    if (left(Part::model))
        model = stored.model;
    if (left(Part::prompt))
        prompt = stored.prompt;
    if (left(Part::permissions))
        permissions = stored.permissions;
    // The schedule moves as a whole: once the user changes just the hour, the stored days and
    // cadence stay out too, and the two schedules are not mixed.
    if (left(Part::schedule)) {
        cadence = stored.cadence;
        time = stored.time;
        days = stored.days;
        every = stored.every;
        once = stored.once;
    }
    if (left(Part::into))
        into = stored.into;
    if (left(Part::enabled))
        enabled = stored.enabled;
}

void RoutineDraft::load(const Routine::Schedule &schedule)
{
    cadence = schedule.kind;
    if (schedule.minutes)
        every = *schedule.minutes;
    // `at` counts seconds. Non-finite or huge values are skipped because converting a double
    // beyond qint64's range is undefined; the bound of 1e13 becomes 1e16 milliseconds, which fits.
    if (schedule.at && std::isfinite(*schedule.at) && std::abs(*schedule.at) < 1e13)
        once = QDateTime::fromMSecsSinceEpoch(qint64(*schedule.at * 1000));
    if (schedule.time) {
        QList<int> numbers;
        // "09:30" gives 9 and 30. "25:00" fails the validity check and "09:30:15" gives three
        // numbers, so both leave `time` as it was.
        for (const QString &piece : schedule.time->split(u':', Qt::SkipEmptyParts)) {
            bool ok = false;
            const int number = piece.toInt(&ok);
            if (ok)
                numbers << number;
        }
        if (numbers.size() == 2 && QTime::isValid(numbers[0], numbers[1], 0))
            time = QTime(numbers[0], numbers[1]);
    }
    if (schedule.days) {
        days.clear();
        // An empty list means all seven days, the form schedule() writes; an absent list leaves
        // the days alone.
        if (schedule.days->isEmpty()) {
            days = {0, 1, 2, 3, 4, 5, 6};
        } else {
            for (const qint64 day : *schedule.days)
                days.insert(int(day));
        }
    }
}

void RoutineDraft::kindChanged(const Snapshot &snapshot)
{
    // The caller sets `kind` first: the accounts are looked up for the value it holds now.
    const QList<Account> accounts = accountsFor(snapshot, kind);
    const bool fits = std::any_of(accounts.begin(), accounts.end(),
                                  [&](const Account &a) { return a.id == accountID; });
    if (!fits) {
        accountID = firstSignedIn(accounts);
        accountOnlyShown = false;
    }
    model.clear();
}

std::optional<QString> RoutineDraft::blocker() const
{
    // The first reason found is the one given. A prompt of blanks counts as empty, and the days
    // matter for the daily cadence alone.
    if (prompt.trimmed().isEmpty())
        return tr("Escribe qué hace.");
    if (projectID.isEmpty())
        return tr("Agrega un proyecto primero.");
    if (cadence == u"daily" && days.isEmpty())
        return tr("Elige al menos un día.");
    return std::nullopt;
}

QString RoutineDraft::savedName() const
{
    const QString typed = trimmedOfBlanks(name);
    return typed.isEmpty() ? RoutineRules::autoName(prompt) : typed;
}

QJsonObject RoutineDraft::schedule() const
{
    static constexpr int weekdays[] = {0, 1, 2, 3, 4, 5, 6};
    if (cadence == u"every")
        return {{QStringLiteral("kind"), QStringLiteral("every")}, {QStringLiteral("minutes"), every}};
    if (cadence == u"once")
        return {{QStringLiteral("kind"), QStringLiteral("once")}, {QStringLiteral("at"), once.toSecsSinceEpoch()}};
    QJsonArray dayList;
    // All seven days are sent as an empty list, while {5, 1, 3} is sent as [1, 3, 5]. No days at
    // all would also come out as an empty list and so read as daily, which is why blocker turns
    // that choice down.
    const bool everyDay = std::all_of(std::begin(weekdays), std::end(weekdays),
                                      [&](int d) { return days.contains(d); });
    if (!everyDay) {
        // A QSet has no fixed order; sorting makes equal choices give equal lists.
        QList<int> sorted(days.begin(), days.end());
        std::sort(sorted.begin(), sorted.end());
        for (const int day : sorted)
            dayList.append(day);
    }
    // An invalid time would format as an empty string, so 09:00 goes out instead.
    const QTime shown = time.isValid() ? time : QTime(9, 0);
    return {{QStringLiteral("kind"), QStringLiteral("daily")},
            {QStringLiteral("time"), shown.toString(QStringLiteral("HH:mm"))},
            {QStringLiteral("days"), dayList}};
}

QJsonObject RoutineDraft::body() const
{
    QJsonObject body{
        {QStringLiteral("name"), savedName()},
        {QStringLiteral("project_id"), projectID},
        {QStringLiteral("agent_kind"), rawText(kind)},
        {QStringLiteral("prompt"), prompt},
        {QStringLiteral("permission_mode"), permissions},
        {QStringLiteral("schedule"), schedule()},
        {QStringLiteral("into"), into},
        {QStringLiteral("enabled"), enabled},
    };
    // An account that is merely shown is left out. The touched mark overrides the flag, because
    // choosing an account in the picker records the mark and leaves the flag as it is.
    if (!accountID.isEmpty() && (!accountOnlyShown || touched.contains(Part::account)))
        body.insert(QStringLiteral("account_id"), accountID);
    if (!model.isEmpty())
        body.insert(QStringLiteral("model"), model);
    return body;
}

} // namespace corvane
