#include "platform/Paths.h"

#include <QDir>

namespace corvane::platform {

QString Paths::stateDirectory()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/corvane");
}

} // namespace corvane::platform
