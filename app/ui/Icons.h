#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace corvane {

// Our own icon set, looked up by the symbol names the interface uses
// ("circle.fill", "chevron.up.chevron.down", …). Icons are single-colour
// outlines on a 24-unit grid, tinted when drawn.
namespace Icons {

bool has(const QString &symbol);

// The symbol in `color`, `pointSize` high, at the device pixel ratio given.
// An unknown name gives an empty pixmap.
QPixmap pixmap(const QString &symbol, qreal pointSize, const QColor &color, qreal devicePixelRatio = 2.0);

// A QIcon in `color` for buttons and menus.
QIcon icon(const QString &symbol, const QColor &color);

} // namespace Icons

} // namespace corvane
