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

// A navigation stays inside the card only on the runner's own scheme, host and port; a missing
// host or port equals only a missing one.
bool staysInside(const QUrl &target, const QUrl &runner);

// An address the desktop browser may be given: http and https only.
bool opensOutside(const QUrl &target);

// What becomes of a page's navigation.
enum class Route { stay, browser, refuse };

// The runner's own pages load in the card. Nothing else loads: a web address the user clicked
// in the page itself (its main frame) goes to the desktop browser, and every other navigation,
// of a script, a frame or a form, is refused.
Route route(const QUrl &target, const QUrl &runner, bool clicked, bool mainFrame);

} // namespace corvane::PageAddress
