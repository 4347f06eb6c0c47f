#pragma once

#include <QLoggingCategory>

namespace corvane {

// What the runner's link notes: requests the runner refused, a dropped event channel, the
// local runner ending. Quiet by default; "corvane.link.info=true" in QT_LOGGING_RULES shows
// it. Never a token, a key or a request's headers.
Q_DECLARE_LOGGING_CATEGORY(linkLog)

} // namespace corvane
