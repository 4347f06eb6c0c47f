/*
 * Judges the typed text of a runner's address without touching the network: one function turns it
 * into a URL or nothing, the other tells whether plain http would leave this computer.
 */
#include "settings/ServerAddress.h"

#include <QHostAddress>

namespace corvane::ServerAddress {

namespace {

bool isScheme(const QUrl &url, QLatin1String scheme)
{
    return url.scheme().compare(scheme, Qt::CaseInsensitive) == 0;
}

bool isThisComputer(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

std::optional<QUrl> parse(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    if (!isScheme(url, QLatin1String("http")) && !isScheme(url, QLatin1String("https")))
        return std::nullopt;
    return url;
}

bool sendsKeyInClear(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && isScheme(url, QLatin1String("http")) && !isThisComputer(url.host());
}

} // namespace corvane::ServerAddress
