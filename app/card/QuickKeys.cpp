#include "card/QuickKeys.h"

#include <QCoreApplication>

namespace corvane {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("QuickKeys", text);
}

QuickKey command(const QString &text, const char *help)
{
    return {text, std::nullopt, true, text, true, tr(help)};
}

} // namespace

QList<QuickKey> quickKeys(bool codex)
{
    return {
        {tr("Esc · Interrumpir"), QStringLiteral("stop.circle"), false, QStringLiteral("\x1b"), false,
         tr("Manda Esc: interrumpe el turno")},
        command(QStringLiteral("/compact"), "Resume la conversación para liberar contexto"),
        command(codex ? QStringLiteral("/new") : QStringLiteral("/clear"), "Empieza una conversación nueva"),
        command(QStringLiteral("/resume"), "Elige una conversación anterior para retomarla"),
        {tr("Último mensaje"), QStringLiteral("arrow.up"), false, upArrowText, false,
         tr("Manda ↑: trae tu último mensaje para editarlo")},
    };
}

} // namespace corvane
