#pragma once

#include <QString>

class QAction;
class QMenu;

namespace corvane {

// Adds a section's title to `menu`, drawn in line with the menu's rows (MenuCheckStyle, which it
// gives the menu). The style sets a menu's first title against the menu's top edge, so a title
// that opens the menu gets room above it.
QAction *addMenuSection(QMenu *menu, const QString &title);

} // namespace corvane
