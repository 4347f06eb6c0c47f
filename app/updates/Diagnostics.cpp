/*
 * Gathers the facts of this computer and of the store into a short text, one fact a line. The
 * overload that takes a store alone reads the system's facts and passes them to the other, which
 * touches no file itself and so can be given made-up values.
 */
#include "updates/Diagnostics.h"

#include "store/Store.h"
#include "updates/UpdateSetup.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

namespace corvane {

// The keys are the outer loop, so their order decides, not the order of the lines: a "model name"
// further down beats an earlier "Hardware". With several cores the first match is returned.
QString Diagnostics::processor(const QString &cpuinfo)
{
    // "model name" on x86, "Model" or "Hardware" on some ARM boards.
    for (const QStringView key : {u"model name", u"Model", u"Hardware"}) {
        for (const QStringView line : QStringView(cpuinfo).split(u'\n')) {
            const qsizetype colon = line.indexOf(u':');
            // The match is exact and case-sensitive: "model name : Cortex-A72" yields
            // "Cortex-A72", while a line "model : 142" does not pass for "Model".
            if (colon > 0 && line.first(colon).trimmed() == key)
                return line.sliced(colon + 1).trimmed().toString();
        }
    }
    return {};
}

QString Diagnostics::report(const Store &store, const System &system)
{
    const Snapshot &snapshot = store.snapshot.peek();
    const QString none = QCoreApplication::translate("Diagnostics", "sin dato");
    // An unknown processor or distribution leaves an empty line, so the other facts keep their
    // places.
    return QStringList{
        QStringLiteral("Corvane %1 (%2)").arg(currentVersion(), currentBuild()),
        system.distribution,
        processor(system.cpuinfo),
        QCoreApplication::translate("Diagnostics", "Conexión: %1")
            .arg(store.isLocal() ? QCoreApplication::translate("Diagnostics", "este equipo")
                                 : QStringLiteral("servidor")),
        QStringLiteral("Motor: %1").arg(snapshot.runnerVersion.value_or(none)),
        QStringLiteral("Claude Code: %1").arg(snapshot.claudeVersion.value_or(none)),
        QStringLiteral("Agentes: %1").arg(snapshot.agents.size()),
        QStringLiteral("Cuentas: %1").arg(snapshot.accounts.size()),
        QCoreApplication::translate("Diagnostics", "Actualizaciones automáticas: %1")
            .arg(system.automatic ? QCoreApplication::translate("Diagnostics", "sí") : QStringLiteral("no")),
    }
        .join(u'\n');
}

QString Diagnostics::report(const Store &store)
{
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    System system{QSysInfo::prettyProductName(), {}, false};
    // If the file cannot be opened the text stays empty and the report goes on without a
    // processor.
    if (cpuinfo.open(QIODevice::ReadOnly))
        system.cpuinfo = QString::fromUtf8(cpuinfo.readAll());
    system.automatic = automaticUpdates(store.defaults());
    return report(store, system);
}

} // namespace corvane
