#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace corvane::runner {

// The most a request body may carry, and the Spanish text of the 413 that
// answers a larger one.
struct BodyLimit {
    qsizetype bytes;
    QString message;
};

// Request bodies are JSON of a few kilobytes, except a project's picture.
BodyLimit bodyLimit(QByteArrayView method, const QStringList &path);

// The start of an HTTP request as far as the body limit needs it.
struct RequestHead {
    QByteArray method;
    QByteArray target;
    qint64 contentLength = -1; // -1 when absent or unreadable
    qsizetype size = 0; // bytes up to and including the empty line

    // The head at the start of `bytes`, or nothing while its empty line has not arrived.
    static std::optional<RequestHead> read(const QByteArray &bytes);
};

// A URL's path segments, each percent-decoded on its own, so an id may hold "/".
QStringList pathSegments(const QUrl &url);

} // namespace corvane::runner
