/*
 * Parses text strictly as a URL and returns it only for http or https with a host.
 */
#include "link/WebAddress.h"

namespace corvane {

std::optional<QUrl> webAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != u"http" && url.scheme() != u"https"))
        return std::nullopt;
    return url;
}

} // namespace corvane
