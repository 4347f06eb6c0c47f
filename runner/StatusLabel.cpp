/*
 * Looks the status up in one fixed table, with a fallback for whatever the table lacks.
 */
#include "runner/StatusLabel.h"

#include <QHash>

namespace corvane::runner {

QString statusLabel(const QString &status)
{
    // Built on the first call and kept for later ones. Keys match exactly, case included: "ready"
    // gives "Listo", "Ready" finds nothing.
    static const QHash<QString, QString> labels{{QStringLiteral("starting"), QStringLiteral("Iniciando")},
                                                {QStringLiteral("working"), QStringLiteral("Trabajando")},
                                                {QStringLiteral("ready"), QStringLiteral("Listo")},
                                                {QStringLiteral("error"), QStringLiteral("Error")},
                                                {QStringLiteral("exited"), QStringLiteral("Terminó")},
                                                {QStringLiteral("stopped"), QStringLiteral("Detenido")},
                                                {QStringLiteral("running"), QStringLiteral("Terminal")},
                                                {QStringLiteral("needs_you"), QStringLiteral("Te espera")}};
    // An empty status ends here too; a new status needs its own row above.
    return labels.value(status, QStringLiteral("Sin estado"));
}

} // namespace corvane::runner
