#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>

namespace corvane::runner {

class Sessions;
class Tools;

// The provider accounts the agents run under, and their sign-in: the provider's
// tool signing in inside a terminal session that the client shows.
class Accounts : public QObject {
    Q_OBJECT
public:
    Accounts(Sessions &sessions, Tools &tools, QObject *parent = nullptr);

    void load(const QJsonArray &saved);
    QJsonArray accounts() const;
    bool contains(const QString &id) const;

    // These throw an ApiError for an unknown id or bad input.
    QString add(const QJsonObject &body);
    void remove(const QString &id);
    void refresh(const QString &id);
    // Starts the sign-in; the terminal session's id.
    QString login(const QString &id);

signals:
    void changed(bool persist);

private:
    QJsonObject &at(const QString &id);

    Sessions &m_sessions;
    Tools &m_tools;
    QList<QJsonObject> m_accounts;
};

} // namespace corvane::runner
