/*
 * Builds the sign-in address that carries the agent's page as its next stop, and sorts later
 * navigations by comparing them with the runner's address.
 */
#include "card/PageAddress.h"

#include "link/Endpoint.h"

#include <QUrlQuery>

namespace corvane::PageAddress {

QUrl login(const Endpoint &endpoint, const QString &agentID, const QString &language,
           const QMap<QString, QString> &prefs)
{
    QUrlQuery inner;
    inner.addQueryItem(QStringLiteral("embed"), agentID);
    inner.addQueryItem(QStringLiteral("lang"), language);
    for (auto it = prefs.cbegin(); it != prefs.cend(); ++it)
        inner.addQueryItem(it.key(), it.value());
    QUrl next(QStringLiteral("/"));
    next.setQuery(inner);

    // The inner address travels as one value: its own "&" and "=" must be escaped in it.
    auto escaped = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    QUrl address = endpoint.address(QStringLiteral("login"));
    QUrlQuery outer;
    outer.addQueryItem(QStringLiteral("token"), escaped(endpoint.token()));
    // With agent 7, language es and no preferences, "/?embed=7&lang=es" is sent as
    // "%2F%3Fembed%3D7%26lang%3Des", so the outer query keeps exactly two items.
    outer.addQueryItem(QStringLiteral("next"), escaped(next.isValid() ? next.toString() : QStringLiteral("/")));
    address.setQuery(outer);
    return address;
}

bool staysInside(const QUrl &target, const QUrl &runner)
{
    // QUrl gives -1 for a port that is not written, so an https address without a port and the
    // same one with :443 do not match.
    return target.isValid() && target.scheme().compare(runner.scheme(), Qt::CaseInsensitive) == 0
        && target.host().compare(runner.host(), Qt::CaseInsensitive) == 0 && target.port() == runner.port();
}

bool opensOutside(const QUrl &target)
{
    return target.isValid() && (target.scheme() == u"http" || target.scheme() == u"https") && !target.host().isEmpty();
}

Route route(const QUrl &target, const QUrl &runner, bool clicked, bool mainFrame)
{
    if (staysInside(target, runner))
        return Route::stay;
    // The runner's own addresses have already returned, so a click decides nothing for them; a
    // clicked web link inside a frame is refused.
    return clicked && mainFrame && opensOutside(target) ? Route::browser : Route::refuse;
}

} // namespace corvane::PageAddress
