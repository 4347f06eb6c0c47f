#pragma once

#include <QMap>
#include <QString>
#include <QUrl>

namespace corvane {
class Endpoint;
}

// Where a card's conversation page lives and where it may go.
namespace corvane::PageAddress {

// The runner's "login" address: it trades the token for a session and goes on ("next") to
// the agent's page, "/?embed=<id>&lang=<language>" followed by the preferences in key order.
QUrl login(const Endpoint &endpoint, const QString &agentID, const QString &language,
           const QMap<QString, QString> &prefs);

// A navigation stays inside the card only on the runner's own host and port; a missing host
// or port equals only a missing one.
bool staysInside(const QUrl &target, const QUrl &runner);

// An address the desktop browser may be given: http and https only.
bool opensOutside(const QUrl &target);

} // namespace corvane::PageAddress
