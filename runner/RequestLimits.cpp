/*
 * Works out how large a request's body may be and how large it says it is. The head is parsed from
 * raw bytes for method, target and declared length; a target's path, split into segments, then
 * selects the limit together with the method. Nothing is kept between calls.
 */
#include "runner/RequestLimits.h"

#include "runner/ProjectRegistry.h"

namespace corvane::runner {

BodyLimit bodyLimit(QByteArrayView method, const QStringList &path)
{
    // The size test comes first, so the indexing below stays in range.
    const bool picture = method == "PUT" && path.size() == 4 && path[0] == QLatin1String("api")
        && path[1] == QLatin1String("projects") && path[3] == QLatin1String("logo");
    if (picture)
        return {ProjectRegistry::maxImageBytes, QStringLiteral("La imagen es demasiado grande (el máximo son 2 MB).")};
    return {1024 * 1024, QStringLiteral("La petición es demasiado grande (el máximo es 1 MB).")};
}

std::optional<RequestHead> RequestHead::read(const QByteArray &bytes)
{
    RequestHead head;
    bool requestLine = true;
    qsizetype start = 0;
    while (true) {
        // Lines end in CRLF or, as lenient parsers allow, a bare LF.
        const qsizetype newline = bytes.indexOf('\n', start);
        // A head cut off anywhere gives nothing, even if its length was already read; parsing
        // restarts from the first byte on the next call.
        if (newline < 0)
            return std::nullopt;
        QByteArray line = bytes.sliced(start, newline - start);
        if (line.endsWith('\r'))
            line.chop(1);
        start = newline + 1;
        if (requestLine) {
            // Empty lines before the request line are allowed and skipped.
            if (line.isEmpty())
                continue;
            const QList<QByteArray> words = line.split(' ');
            // value() gives an empty array for a missing word, so a short request line is no error
            // here.
            head.method = words.value(0);
            head.target = words.value(1);
            requestLine = false;
            continue;
        }
        if (line.isEmpty()) {
            head.size = start;
            return head;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0 || line.first(colon).trimmed().toLower() != "content-length")
            continue;
        bool ok = false;
        const qint64 length = line.sliced(colon + 1).trimmed().toLongLong(&ok);
        // Of several lengths the largest counts: the limit must hold for each.
        if (ok && length >= 0)
            head.contentLength = std::max(head.contentLength, length);
    }
}

QStringList pathSegments(const QUrl &url)
{
    QStringList list;
    // Splitting comes before decoding: "/a%2Fb/c" gives "a/b" and "c", where the reverse order
    // would give three segments.
    for (const QString &part : url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts))
        list << QUrl::fromPercentEncoding(part.toUtf8());
    return list;
}

} // namespace corvane::runner
