#pragma once

#include "ui/Theme.h"

#include <QString>

class QAbstractButton;

namespace corvane {

// Keeps a button's symbol in an adaptive tone: drawn now, and drawn again whenever the
// button's palette changes, so it follows the light and dark look.
void toneIcon(QAbstractButton *button, const QString &symbol, const AdaptiveColor &tone);

} // namespace corvane
