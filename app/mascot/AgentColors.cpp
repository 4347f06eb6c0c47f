/*
 * Holds the fixed list of agent colours, built on the first call and shared by all callers.
 */
#include "mascot/AgentColors.h"

#include <QCoreApplication>

namespace corvane {

const QList<AgentColor> &agentColors()
{
    // The names are translated only once, so a translator has to be installed before the first
    // call to affect them.
    static const QList<AgentColor> colors = [] {
        const auto tr = [](const char *text) { return QCoreApplication::translate("AgentColors", text); };
        return QList<AgentColor>{{QStringLiteral("#7EA6FF"), tr("Azul")}, {QStringLiteral("#5FE0B5"), tr("Menta")},
                                 {QStringLiteral("#C79BFF"), tr("Lila")}, {QStringLiteral("#6FD9E8"), tr("Cian")},
                                 {QStringLiteral("#B5E06A"), tr("Lima")}, {QStringLiteral("#F0A6C8"), tr("Rosa")}};
    }();
    return colors;
}

} // namespace corvane
