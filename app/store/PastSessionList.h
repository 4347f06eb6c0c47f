#pragma once

#include "link/Endpoint.h"
#include "link/Observation.h"
#include "link/Project.h"
#include "store/PastSession.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace corvane {

// Reads the runner's list. Throws a `RunnerError` for any reply but 200 (a runner that cannot list
// conversations yet), a `TransportError` when no answer came and a `DecodeError` for a body that
// does not decode.
QCoro::Task<QList<PastSession>> readPastSessions(Endpoint runner);

// The runner's saved conversations as a page shows them. Reads may overlap (the page's own,
// its refresh button, the one after a resume): the read started last decides, so a slower,
// older answer never replaces a newer one.
class PastSessionList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // None while not read yet and after a failed read.
    const Observed<std::optional<QList<PastSession>>> &sessions = m_sessions;
    // The message of the last failed read.
    const Observed<std::optional<QString>> &problem = m_problem;

    // Reads the list from `runner`; never throws. A list already shown stays until the answer
    // replaces it.
    QCoro::Task<> load(Endpoint runner);
    // Back to not read, as a new page starts; answers to reads under way are dropped.
    void forget();

private:
    Observed<std::optional<QList<PastSession>>> m_sessions;
    Observed<std::optional<QString>> m_problem;
    quint64 m_reads = 0;
};

// Which conversations a page shows.
enum class SessionFilter { all, open, claude, codex };

struct SessionQuery {
    std::optional<QString> project; // none: every project
    SessionFilter filter = SessionFilter::all;
    QString text;
};

// The conversations that pass the project, the filter and the search, in the runner's order.
// The search looks, lower-cased, in the title and in the name of the conversation's project
// among `projects` (its id when the project is unknown).
QList<PastSession> shownSessions(const QList<PastSession> &sessions, const SessionQuery &query,
                                 const QList<Project> &projects);

// A run of consecutive conversations that fall on the same day range.
struct DayGroup {
    QString title; // "Hoy", "Ayer", "Últimos 7 días", "Últimos 30 días", "Antes"
    QList<PastSession> sessions;
    bool operator==(const DayGroup &) const = default;
};

// Groups in calendar days of `now`'s time zone; runs with the same title are not merged and
// nothing is reordered.
QList<DayGroup> dayGroups(const QList<PastSession> &sessions, const QDateTime &now);

} // namespace corvane
