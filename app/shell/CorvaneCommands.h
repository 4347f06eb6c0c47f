#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QMenuBar;
class QUndoStack;

namespace corvane {

class CorvaneApp;
class Store;

// The menu bar of the main window: the application, file, edit, agent, view and
// help menus with their shortcuts; "Deshacer" takes back the last step of `undo`.
// No item is ever disabled; a command that cannot act beeps or does nothing.
void fillMenuBar(QMenuBar *bar, Store &store, CorvaneApp &app, QUndoStack &undo);

// A focused terminal keeps Ctrl+letter (and Ctrl+Alt+letter, Ctrl+[, …) for its
// program, so every command on such keys also answers to the keys that reach it from a
// terminal (`inTerminal`), unless another command owns those. Gives each command's keys,
// the primary first, in the order given.
QList<QList<QKeySequence>> withTerminalAlternates(const QList<QKeySequence> &primaries);

// The show/hide-sidebar command, in the View menu and the toolbar: its name for the
// sidebar as it is now (a read that tracking follows), and its keys.
QString sidebarCommandName(const Store &store);
QKeySequence sidebarShortcut();

// Opens a plain-text document shipped with the application, or the maker's site without it.
void openDocument(const QString &name);

} // namespace corvane
