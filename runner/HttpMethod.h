#pragma once

#include <QByteArray>
#include <QHttpServerRequest>

namespace corvane::runner {

// The request's method as it is written on the wire ("GET", "POST"…); "OTHER" for one
// Qt has no name for.
QByteArray methodName(QHttpServerRequest::Method method);

} // namespace corvane::runner
