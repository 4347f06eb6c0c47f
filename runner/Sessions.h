#pragma once

#include "runner/Terminal.h"

#include <QHash>
#include <QObject>

namespace corvane::runner {

// Terminals that belong to no agent: the shell beside an agent and account
// sign-ins. Each has an id of its own for "ws/term/<id>" and is forgotten when
// its program ends.
class Sessions : public QObject {
    Q_OBJECT
public:
    // Its programs carry the mark of the runner `home` (ProcessTree).
    explicit Sessions(QString home, QObject *parent = nullptr) : QObject(parent), m_home(std::move(home)) {}

    // Starts the program; the new session's id, or an ApiError.
    QString open(const Terminal::Launch &launch);
    Terminal *find(const QString &id) const { return m_terminals.value(id); }

signals:
    void ended(const QString &id, int exitCode);

private:
    QString m_home;
    QHash<QString, Terminal *> m_terminals;
};

} // namespace corvane::runner
