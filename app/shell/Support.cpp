#include "shell/Support.h"

#include "store/Store.h"

#include <QSysInfo>

namespace corvane {

NewAgentRequest terminalRequest()
{
    NewAgentRequest request;
    request.kind = Agent::Kind::shell;
    return request;
}

QUrl makerSite(const QString &path)
{
    return QUrl(QStringLiteral("https://corvane.dev/") + path);
}

QString diagnosticsReport(const Store &store)
{
    const Snapshot &snapshot = store.snapshot.peek();
    QStringList lines;
    lines << QStringLiteral("Corvane %1").arg(store.services().currentVersion);
    lines << QStringLiteral("Sistema: %1 (%2)").arg(QSysInfo::prettyProductName(), QSysInfo::currentCpuArchitecture());
    lines << QStringLiteral("Conexión: %1").arg(store.connectionName());
    if (snapshot.runnerVersion)
        lines << QStringLiteral("Runner: %1").arg(*snapshot.runnerVersion);
    lines << QStringLiteral("Agentes: %1, trabajando %2, te esperan %3")
                 .arg(snapshot.agents.size())
                 .arg(store.working())
                 .arg(store.waiting());
    return lines.join(u'\n');
}

} // namespace corvane
