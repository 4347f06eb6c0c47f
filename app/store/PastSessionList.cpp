/*
 * Fetches the saved conversations, keeps the latest result or its error message, and prepares the
 * list for display. Loading is asynchronous and numbered, so only the newest read may store its
 * outcome. For display, shownSessions() filters without reordering and dayGroups() then cuts the
 * result into titled runs, so the order of the input carries through to the end.
 */
#include "store/PastSessionList.h"

#include "link/Blanks.h"
#include "link/Guarded.h"
#include "link/RunnerApi.h"
#include "link/RunnerError.h"
#include "link/Snapshot.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <algorithm>

namespace corvane {

QCoro::Task<QList<PastSession>> readPastSessions(Endpoint runner)
{
    const QByteArray body = co_await api::pastSessions(std::move(runner));
    co_return decodePastSessions(body);
}

QCoro::Task<> PastSessionList::load(Endpoint runner)
{
    // This read's number, compared again after the wait. If a second load starts during the first,
    // the counter goes from 1 to 2, and the first finds 1 != 2 and stores nothing.
    const quint64 read = ++m_reads;
    m_problem.set(std::nullopt);
    std::optional<QList<PastSession>> sessions;
    std::optional<QString> problem;
    try {
        sessions = co_await guarded(this, readPastSessions(std::move(runner)));
    } catch (const OwnerGone &) {
        // The list itself no longer exists here, so no member may be touched.
        co_return;
    } catch (const std::exception &error) {
        problem = userMessage(error);
    }
    if (read != m_reads)
        co_return; // a newer read is under way or done
    // After a failure `sessions` is still empty, so the previous list is cleared as the problem is
    // set.
    m_sessions.set(std::move(sessions));
    m_problem.set(std::move(problem));
}

void PastSessionList::forget()
{
    // Advancing the counter makes a read still under way discard its result, which would otherwise
    // bring the forgotten list back.
    ++m_reads;
    m_sessions.set(std::nullopt);
    m_problem.set(std::nullopt);
}

namespace {

bool passes(const PastSession &session, SessionFilter filter)
{
    switch (filter) {
    case SessionFilter::all: return true;
    case SessionFilter::open: return session.agentId.has_value();
    case SessionFilter::claude: return session.kind == Agent::Kind::claude;
    case SessionFilter::codex: return session.kind == Agent::Kind::codex;
    }
    return true;
}

// The ranges follow on from one another, so "Últimos 7 días" covers 2 to 6 days ago and "Últimos
// 30 días" 7 to 29. Negative counts, from times in the future, fall under "Hoy".
QString dayTitle(qint64 days)
{
    if (days <= 0)
        return QCoreApplication::translate("PastSessionList", "Hoy");
    if (days == 1)
        return QCoreApplication::translate("PastSessionList", "Ayer");
    if (days <= 6)
        return QCoreApplication::translate("PastSessionList", "Últimos 7 días");
    if (days <= 29)
        return QCoreApplication::translate("PastSessionList", "Últimos 30 días");
    return QCoreApplication::translate("PastSessionList", "Antes");
}

} // namespace

QList<PastSession> shownSessions(const QList<PastSession> &sessions, const SessionQuery &query,
                                 const QList<Project> &projects)
{
    const QString needle = trimmedOfBlanks(query.text).toLower();
    const auto projectText = [&projects](const QString &id) {
        const Project *project = findById(projects, id);
        // A project that is not in the list is searched by its id instead of its name.
        return (project ? project->name : id).toLower();
    };
    QList<PastSession> shown;
    for (const PastSession &session : sessions) {
        if (query.project && session.projectId != *query.project)
            continue;
        if (!passes(session, query.filter))
            continue;
        if (!needle.isEmpty() && !session.title.toLower().contains(needle)
            && !projectText(session.projectId).contains(needle))
            continue;
        shown << session;
    }
    return shown;
}

QList<DayGroup> dayGroups(const QList<PastSession> &sessions, const QDateTime &now)
{
    const QDate today = now.date();
    QList<DayGroup> groups;
    for (const PastSession &session : sessions) {
        // A time no date can hold counts as today, as times in the future do.
        const double ms = session.updatedAt * 1000.0;
        qint64 days = 0;
        // Converting a double beyond qint64's range is undefined, so the bounds stay below its
        // limit of about 9.22e18. NaN fails both comparisons and leaves `days` at 0.
        if (ms > -8.64e18 && ms < 8.64e18) {
            // Calendar days in the time zone of `now` are counted, not spans of 24 hours: 23:50
            // seen at 00:10 is already "Ayer".
            const QDate day = QDateTime::fromMSecsSinceEpoch(qint64(ms), now.timeZone()).date();
            if (day.isValid())
                days = day.daysTo(today);
        }
        const QString title = dayTitle(days);
        // Only the last group is compared, so sessions have to arrive sorted by time. Today,
        // yesterday, today would give three groups, two of them titled "Hoy".
        if (groups.isEmpty() || groups.last().title != title)
            groups.append(DayGroup{title, {}});
        groups.last().sessions << session;
    }
    return groups;
}

} // namespace corvane
