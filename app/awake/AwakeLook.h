#pragma once

#include "awake/AwakeState.h"

#include <QColor>
#include <QString>

class QWidget;

namespace corvane {

// The symbol every keep-awake face shows for a state: a sun while held, a
// sunset during the grace, a warning when a limit blocks, a moon otherwise.
QString awakeSymbol(const AwakeState &state);
// Its colour on `widget`: the accent's ink while held or in grace, amber when
// blocked, the secondary text colour otherwise.
QColor awakeTint(const AwakeState &state, const QWidget *widget);

} // namespace corvane
