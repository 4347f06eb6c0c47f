#pragma once

#include <QString>

class QAction;
class QMenu;

namespace corvane {

// Where a menu shows: drawn by this application as a widget, or exported to the desktop's
// panel, which draws it from what the tray icon publishes over D-Bus (dbusmenu). An exported
// menu has no titled separators, and the panel reads "_" as its mnemonic mark where Qt's
// export turns a text's first "&" into one.
enum class MenuFace { drawn, exported };

// Adds a section's title to `menu`. Where the menu is drawn, a title in line with the menu's rows
// (MenuCheckStyle, which it gives the menu; the style sets a first title against the menu's top
// edge, so a title that opens the menu gets room above it). Where it is exported, which would
// keep only the separator, a separator and the title as a row that cannot be chosen.
QAction *addMenuSection(QMenu *menu, const QString &title, MenuFace face = MenuFace::drawn);

// The text of a menu item that shows `text` as it is, with no mnemonic of its own: each "&"
// once, and in an exported menu each "_" once, with no letter underlined.
QString menuLabel(const QString &text, MenuFace face = MenuFace::drawn);

} // namespace corvane
