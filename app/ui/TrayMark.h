#pragma once

#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QString>

namespace corvane {

// The brand mark as a Linux panel shows it. Panels do not tint an icon as the other system's
// menu bar tints its template image: a panel that finds the symbolic icon named here in the icon
// theme draws it in its own text colour, on a light panel and on a dark one alike; for a panel
// that draws the icon's pixels instead (the icon not installed, a tray Qt draws itself) the
// pixels are in the ink of the desktop's colour scheme, whose panels take the same scheme.
namespace TrayMark {

// "corvane-symbolic", or "corvane-awake-symbolic" for the mark with its awake dot.
QString iconName(bool awake);
// The symbolic icon: the template in one colour on a square, as an SVG drawing that both GTK's
// and Plasma's panels recolour.
QByteArray symbolicSvg(bool awake);
// The ink that reads on a panel of the desktop's colour scheme: black on a light one, white on
// a dark one.
QColor ink(bool darkPanel);
// The tray icon: named after the symbolic icon, and drawn in that ink at the sizes panels use.
QIcon icon(bool awake, bool darkPanel);

} // namespace TrayMark

} // namespace corvane
