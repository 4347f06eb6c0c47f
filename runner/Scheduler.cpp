/*
 * Keeps the routines as JSON objects and runs those that are due. The timer calls tick(), which
 * compares each stored next_run with the clock and passes the due ones to run(); that calls the
 * callback, records the outcome and has plan() set the next time. create() and update() build a
 * routine with validated() before planning it. Changes to the stored routines are announced with
 * changed(), except those made by load().
 */
#include "runner/Scheduler.h"

#include "runner/Json.h"
#include "runner/WireKeys.h"

#include <QRegularExpression>

namespace corvane::runner {

namespace {

const QString kSchedule = QStringLiteral("schedule");
const QString kEnabled = QStringLiteral("enabled");
const QString kNextRun = QStringLiteral("next_run");
const QString kLastRun = QStringLiteral("last_run");
const QString kLastError = QStringLiteral("last_error");

double seconds(const QDateTime &time)
{
    return time.toMSecsSinceEpoch() / 1000.0;
}

// Tells a value that is absent or no number apart from a real 0.
std::optional<double> number(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

} // namespace

Scheduler::Scheduler(Clock clock, int tickMs, QObject *parent) : QObject(parent), m_clock(std::move(clock))
{
    connect(&m_timer, &QTimer::timeout, this, &Scheduler::tick);
    // With a tickMs of 0 or less the timer stays off, and tick() runs only when called directly.
    if (tickMs > 0)
        m_timer.start(tickMs);
}

std::optional<double> Scheduler::nextRun(const QJsonObject &schedule, const QDateTime &now,
                                         std::optional<double> lastRun)
{
    const QString kind = schedule.value(key::kind).toString();
    if (kind == QLatin1String("every")) {
        const qint64 minutes = std::max<qint64>(1, schedule.value(QLatin1String("minutes")).toInteger(60));
        // Counts from the last run, but from no further back than one interval, so the result is
        // never in the past. Every 10 minutes with now at 10000: a last run at 9700 gives 10300,
        // and one at 5000 gives 9400 + 600 = 10000, due at once.
        const double from = lastRun ? std::max(*lastRun, seconds(now) - minutes * 60.0) : seconds(now);
        return from + minutes * 60.0;
    }
    if (kind == QLatin1String("once")) {
        const auto at = number(schedule, QStringLiteral("at"));
        // A run at or after the moment uses it up. A moment already past with no such run is still
        // returned, so it is due at the next tick.
        if (!at || (lastRun && *lastRun >= *at))
            return std::nullopt;
        return *at;
    }
    // Daily (also any kind we do not know): the next allowed weekday at the time.
    static const QRegularExpression hhmm(QStringLiteral(R"(^(\d{1,2}):(\d{2})$)"));
    const auto match = hhmm.match(schedule.value(QLatin1String("time")).toString(QStringLiteral("09:00")));
    // The pattern checks digits, not ranges: "25:00" matches but makes an invalid QTime, which the
    // loop below replaces with 09:00.
    const QTime time = match.hasMatch() ? QTime(match.captured(1).toInt(), match.captured(2).toInt()) : QTime(9, 0);
    // Entries outside 0 to 6 are ignored; an empty set allows every weekday.
    QSet<int> days;
    for (const QJsonValue &day : schedule.value(QLatin1String("days")).toArray())
        if (day.isDouble() && day.toInt() >= 0 && day.toInt() <= 6)
            days.insert(day.toInt());
    const QDateTime local = now.toLocalTime();
    // Looks at eight dates, not seven: with only Monday allowed at 09:00 and now Monday 10:00,
    // today's time has gone and the match is next Monday, at ahead = 7.
    for (int ahead = 0; ahead <= 7; ++ahead) {
        const QDate date = local.date().addDays(ahead);
        const QDateTime candidate(date, time.isValid() ? time : QTime(9, 0));
        // Weekdays count from Sunday = 0.
        if ((days.isEmpty() || days.contains(date.dayOfWeek() % 7)) && candidate > local)
            return seconds(candidate);
    }
    return std::nullopt;
}

// Builds a fresh object from the fields it knows, so an id, last_run or other key sent in the body
// is not taken over.
QJsonObject Scheduler::validated(const QJsonObject &body) const
{
    static const QStringList kinds{QStringLiteral("claude"), QStringLiteral("shell"), QStringLiteral("codex"),
                                   QStringLiteral("cli")};
    QJsonObject routine;
    routine.insert(key::name, requireString(body, key::name));
    const QString project = requireString(body, key::projectId);
    // With no projectExists set, the project id is accepted unchecked.
    if (projectExists && !projectExists(project))
        notFound(QStringLiteral("No existe ese proyecto."));
    routine.insert(key::projectId, project);
    const QString kind = requireString(body, QStringLiteral("agent_kind"));
    if (!kinds.contains(kind))
        badRequest(QStringLiteral("«agent_kind» debe ser \"claude\", \"shell\", \"codex\" o \"cli\"."));
    routine.insert(QStringLiteral("agent_kind"), kind);
    routine.insert(key::prompt, requireString(body, key::prompt));
    // Stored only when given, which lets update() notice a folder or effort that was left out.
    for (const char *key : {"folder", "account_id", "model", "effort", "permission_mode"}) {
        const QString name = QString::fromUtf8(key);
        if (const auto value = optionalString(body, name))
            routine.insert(name, *value);
    }
    const QJsonObject given = requireObject(body, kSchedule);
    QJsonObject schedule{{key::kind, requireString(given, key::kind)}};
    if (const auto time = optionalString(given, QStringLiteral("time")))
        schedule.insert(QStringLiteral("time"), *time);
    if (const auto days = optionalArray(given, QStringLiteral("days"))) {
        // toInt() gives 0 for a number that is not whole, so 2.5 fails the comparison. The range
        // is not checked here; nextRun() skips days outside 0 to 6.
        for (const QJsonValue &day : *days)
            if (!day.isDouble() || day.toDouble() != day.toInt())
                badRequest(QStringLiteral("«days» debe ser una lista de números enteros."));
        schedule.insert(QStringLiteral("days"), *days);
    }
    if (const auto minutes = optionalInteger(given, QStringLiteral("minutes")))
        schedule.insert(QStringLiteral("minutes"), *minutes);
    if (const auto at = optionalNumber(given, QStringLiteral("at")))
        schedule.insert(QStringLiteral("at"), *at);
    routine.insert(kSchedule, schedule);
    routine.insert(QStringLiteral("into"),
                   optionalString(body, QStringLiteral("into")).value_or(QStringLiteral("new_agent")));
    routine.insert(kEnabled, optionalBool(body, kEnabled).value_or(true));
    return routine;
}

// Entries without an id are skipped, since the other methods find routines by it. A saved next_run
// is kept as it is, so an enabled routine whose time has passed runs at the next tick.
void Scheduler::load(const QJsonArray &saved)
{
    m_routines.clear();
    for (const QJsonValue &value : saved)
        if (value.isObject() && !value.toObject().value(key::id).toString().isEmpty())
            m_routines.append(value.toObject());
}

QJsonArray Scheduler::routines() const
{
    QJsonArray list;
    for (const QJsonObject &routine : m_routines)
        list.append(routine);
    return list;
}

bool Scheduler::usesProject(const QString &projectId) const
{
    return std::any_of(m_routines.begin(), m_routines.end(), [&](const QJsonObject &routine) {
        return routine.value(key::projectId).toString() == projectId;
    });
}

// Throws for an unknown id, so callers can use the index unchecked.
int Scheduler::indexOf(const QString &id) const
{
    for (int i = 0; i < m_routines.size(); ++i)
        if (m_routines[i].value(key::id).toString() == id)
            return i;
    notFound(QStringLiteral("No existe esa tarea."));
}

void Scheduler::plan(QJsonObject &routine)
{
    const auto next = routine.value(kEnabled).toBool()
        ? nextRun(routine.value(kSchedule).toObject(), m_clock(), number(routine, kLastRun))
        : std::nullopt;
    // Without next_run tick() passes the routine over, so a disabled or finished one must lose its
    // old value.
    if (next)
        routine.insert(kNextRun, *next);
    else
        routine.remove(kNextRun);
}

QString Scheduler::create(const QJsonObject &body)
{
    QJsonObject routine = validated(body);
    const QString id = newId();
    routine.insert(key::id, id);
    plan(routine);
    m_routines.append(routine);
    emit changed(true);
    return id;
}

void Scheduler::update(const QString &id, const QJsonObject &body)
{
    // This and validated() throw before anything is stored, so a refused edit leaves the routine
    // as it was.
    const int index = indexOf(id);
    QJsonObject routine = validated(body);
    // What the runner keeps about past runs survives an edit.
    for (const QString &kept : {key::id, kLastRun, kLastError, QStringLiteral("agent_id")})
        if (m_routines[index].contains(kept))
            routine.insert(kept, m_routines[index].value(kept));
    // So do the folder and effort when the edit leaves them out: the routine editor never shows
    // nor sends them, and saving from it must not lose them.
    for (const QString &unsent : {QStringLiteral("folder"), QStringLiteral("effort")})
        if (!routine.contains(unsent) && m_routines[index].contains(unsent))
            routine.insert(unsent, m_routines[index].value(unsent));
    // Only after last_run is copied back, since nextRun() needs it: otherwise editing a "once"
    // routine that has run would make it due again.
    plan(routine);
    m_routines[index] = routine;
    emit changed(true);
}

void Scheduler::remove(const QString &id)
{
    m_routines.removeAt(indexOf(id));
    emit changed(true);
}

void Scheduler::runNow(const QString &id)
{
    // Works on a copy, since the callback may change m_routines. A disabled routine runs too, but
    // plan() gives it no next_run.
    QJsonObject routine = m_routines[indexOf(id)];
    run(routine);
    // The run may have changed the list (a new agent); find the routine again.
    for (QJsonObject &stored : m_routines)
        if (stored.value(key::id) == routine.value(key::id))
            stored = routine;
    emit changed(true);
}

void Scheduler::run(QJsonObject &routine)
{
    const QString error = m_run ? m_run(routine) : QStringLiteral("No hay quien corra la tarea.");
    // Set after the run and on failure as well, so an "every" routine that fails waits a full
    // interval before its next try.
    routine.insert(kLastRun, seconds(m_clock()));
    if (error.isEmpty())
        routine.remove(kLastError);
    else
        routine.insert(kLastError, error);
    plan(routine);
}

void Scheduler::tick()
{
    const double now = seconds(m_clock());
    bool ran = false;
    for (qsizetype i = 0; i < m_routines.size(); ++i) {
        QJsonObject routine = m_routines[i];
        const auto next = number(routine, kNextRun);
        // A next_run equal to now counts as due.
        if (!routine.value(kEnabled).toBool() || !next || *next > now)
            continue;
        run(routine);
        m_routines[i] = routine;
        ran = true;
    }
    // One signal for the whole pass; a tick that ran nothing emits none.
    if (ran)
        emit changed(true);
}

} // namespace corvane::runner
