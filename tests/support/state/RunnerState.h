#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::test {

// What the state runner serves, as a state file gives it, and as the requests change it since.
// The keys of a state file:
//   "snapshot"        the runner's state: what "api/state" answers and "ws/events" sends
//   "sessions"        the past conversations ("api/sessions")
//   "agent_sessions"  {agent id: its conversations} ("api/agents/<id>/sessions")
//   "import"          the import candidates ("api/import")
//   "folders"         {folder: its subfolders} ("api/fs/dirs")
//   "terminals"       {terminal session: what its terminal shows when it opens}
//   "faults"          routes that fail: {"method", "path", "status", "error"}, {"method",
//                     "path", "drop": true} to close the connection unanswered, or {"method",
//                     "path", "hang": true} to leave it open and silent (an action that takes
//                     long); without "method", every method of the path. "delay_ms": N makes
//                     the answer come N ms late: alone, the route's own answer (a runner slow to
//                     answer; the change is made at once). A stream ("ws/events",
//                     "ws/term/<session>") with "drop": true drops, and drops again each time it
//                     opens, until the file no longer lists it
// Each list of the snapshot holds objects with an "id"; the edits below find them by it. A new
// version of the file starts everything afresh, terminals included.
class RunnerState : public QObject {
    Q_OBJECT
public:
    using Edit = std::function<void(QJsonObject &)>;

    // Replaces everything with a new state file's document; what requests changed is dropped.
    void load(const QJsonObject &document);

    const QJsonObject &snapshot() const { return m_snapshot; }
    // One of the keys beside the snapshot.
    QJsonValue extra(const QString &key) const { return m_document.value(key); }

    std::optional<QJsonObject> item(const QString &list, const QString &id) const;
    // False when `list` holds no item `id`.
    bool editItem(const QString &list, const QString &id, const Edit &edit);
    bool removeItem(const QString &list, const QString &id);
    // Appends `item` under a new id made of `prefix` and a number; returns the id.
    QString addItem(const QString &list, QJsonObject item, const QString &prefix);
    void editSnapshot(const Edit &edit);
    // Edits a list beside the snapshot ("import", "sessions").
    void setExtra(const QString &key, const QJsonValue &value) { m_document.insert(key, value); }

    // What terminal session `id` shows so far: the state file's text for it (else a line that
    // names it, or the account that signs in on it), a prompt, then everything written to it since.
    QByteArray terminal(const QString &id) const;
    static inline const QByteArray prompt = QByteArrayLiteral("$ ");
    void writeTerminal(const QString &id, const QByteArray &bytes);

    // The account that signs in on terminal session `session`, if one does, is signed in.
    void finishSignIn(const QString &session);

    // A project's picture, as uploaded since the state file was read.
    QByteArray logo(const QString &projectID) const { return m_logos.value(projectID); }
    void setLogo(const QString &projectID, const QByteArray &png);

signals:
    void snapshotChanged(const QJsonObject &snapshot);

private:
    void publish();
    // The account that signs in on terminal session `session`.
    std::optional<QJsonObject> signingInOn(const QString &session) const;

    QJsonObject m_document;
    QJsonObject m_snapshot;
    QHash<QString, QByteArray> m_logos;
    QHash<QString, QByteArray> m_written; // to each terminal since the file was read
};

} // namespace corvane::test
