#pragma once

#include <QLoggingCategory>

class QDBusMessage;

namespace corvane::platform {

// What keep-awake and the notices note: each call to the desktop's power, session and
// notification services that fails, and why. Quiet but for warnings; "corvane.awake.info=true"
// in QT_LOGGING_RULES shows the rest. Never a call's arguments (a notice's text, a hold's name).
Q_DECLARE_LOGGING_CATEGORY(awakeLog)

// Notes that `call` got the error `reply` (or an answer of another shape), as a warning. A
// service that does not run on this desktop is noted quietly unless it is `needed`: the caller
// then does without it or asks another. Each call to a service that is missing (not running, no
// bus, no answer) is noted once, and again only after the service answered in between: callers
// ask such a service again and again.
void noteFailure(const QDBusMessage &call, const QDBusMessage &reply, bool needed = false);

// Notes that the service `call` went to answered it.
void noteAnswered(const QDBusMessage &call);

} // namespace corvane::platform
