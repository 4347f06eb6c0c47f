#pragma once

#include "link/Observation.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// The requests on their way to the runner that must not reach it twice, each under what it
// acts on. A second press of a control, or the same answer given from another place (the inbox,
// the peek, a notice), comes while the first is still on its way: it finds its subject taken
// and sends nothing. The views that offer such a request read here to show it pending.
class Underway {
public:
    // What a request acts on: its kind, then the ids that tell one from another.
    using Subject = QStringList;

    static Subject answer(const QString &agentID, const QString &questionID)
    {
        return {QStringLiteral("answer"), agentID, questionID};
    }
    static Subject signIn(const QString &accountID) { return {QStringLiteral("sign-in"), accountID}; }
    static Subject order(const QString &agentID, const QString &text)
    {
        return {QStringLiteral("order"), agentID, text};
    }
    static Subject restart(const QString &agentID) { return {QStringLiteral("restart"), agentID}; }
    static Subject run(const QString &routineID) { return {QStringLiteral("run"), routineID}; }
    // A new agent, told by everything it is made with.
    static Subject launch(const QString &body) { return {QStringLiteral("launch"), body}; }

    // What is on its way on `subject` (the choice sent, such as an answer's decision), or none
    // when nothing is; inside a recording, follows every subject.
    std::optional<QString> sending(const Subject &subject) const
    {
        const auto found = m_sending.get().constFind(subject);
        return found == m_sending.get().cend() ? std::nullopt : std::optional(*found);
    }

    // Takes `subject` for a request carrying `choice`; false when one is already on its way.
    bool take(const Subject &subject, const QString &choice = {});
    // The request on `subject` has ended, whichever way.
    void release(const Subject &subject);

private:
    Observed<QHash<Subject, QString>> m_sending;
};

} // namespace corvane
