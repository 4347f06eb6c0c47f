/*
 * Joins the values compiled into the program with the user's settings and the place it runs from,
 * and makes the update engine out of them.
 */
#include "updates/UpdateSetup.h"

#include "platform/Defaults.h"
#include "updates/BuildName.h"
#include "updates/BuiltInUpdates.h"
#include "updates/UpdateBuild.h"

#include <QCoreApplication>

namespace corvane {

QString currentVersion()
{
    const QString version = QStringLiteral(CORVANE_VERSION);
    return version.isEmpty() ? QStringLiteral("desarrollo") : version;
}

QString currentBuild()
{
    return QStringLiteral(CORVANE_BUILD);
}

bool automaticUpdates(const platform::Defaults &defaults)
{
    return defaults.boolean(automaticUpdatesKey, false);
}

UpdateSource builtInUpdateSource()
{
    UpdateSource source{QUrl(QString::fromUtf8(builtInUpdateFeed())), builtInUpdateKey(), {}, {}};
    // An empty setting leaves the channel as the initializer above made it.
    const QString channel = platform::Defaults::shared().string(QStringLiteral("updateChannel"));
    if (!channel.isEmpty())
        source.channel = channel;
    return source;
}

std::unique_ptr<UpdateEngine> makeUpdateEngine(QObject *parent)
{
    const Installation installation = Installation::forUser();
    // Judged by the path of the running executable, so the same build can get a different answer
    // when started from another place.
    const bool canUpdate = installation.canUpdate(QCoreApplication::applicationFilePath());
    return std::make_unique<UpdateEngine>(builtInUpdateSource(), currentVersion(), installation, canUpdate, parent);
}

} // namespace corvane
