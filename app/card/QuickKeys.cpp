/*
 * Builds the row's five entries anew on each call, so their translated texts follow the translator
 * installed at that moment. The slash commands share one helper, while the Esc and arrow entries
 * are spelled out because they carry a symbol and send a bare key without a return.
 */
#include "card/QuickKeys.h"

#include <QCoreApplication>

namespace corvane {

namespace {

// The texts of this file, in their own translation context.
struct QuickKeysTexts {
    Q_DECLARE_TR_FUNCTIONS(QuickKeys)
};

// One string is both label and input: `/compact` is typed exactly as shown, then entered.
QuickKey command(const QString &text, const char *help)
{
    return {text, std::nullopt, true, text, true, QuickKeysTexts::tr(help)};
}

} // namespace

QList<QuickKey> quickKeys(bool codex)
{
    return {
        {QuickKeysTexts::tr("Esc · Interrumpir"), QStringLiteral("stop.circle"), false, QStringLiteral("\x1b"), false,
         QuickKeysTexts::tr("Manda Esc: interrumpe el turno")},
        command(QStringLiteral("/compact"), "Resume la conversación para liberar contexto"),
        command(codex ? QStringLiteral("/new") : QStringLiteral("/clear"), "Empieza una conversación nueva"),
        command(QStringLiteral("/resume"), "Elige una conversación anterior para retomarla"),
        {QuickKeysTexts::tr("Último mensaje"), QStringLiteral("arrow.up"), false, upArrowText, false,
         QuickKeysTexts::tr("Manda ↑: trae tu último mensaje para editarlo")},
    };
}

} // namespace corvane
