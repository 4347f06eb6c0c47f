#pragma once

#include <QString>

class QAccessibleInterface;

namespace corvane {

class TreeView;

// What a screen reader finds in the painted tree: the tree's viewport as a tree whose
// items are the painted rows, each named as it reads, with its role and its selected,
// focused and folded states, and pressed by the reader's default action; then the
// sections the tree holds.
namespace TreeAccessible {

// Lets every tree view give its rows to screen readers; safe to call more than once.
void install();

// The item of a row, by its key (TreeRows::key); null when no row has it.
QAccessibleInterface *item(TreeView *view, const QString &key);

// Tell a listening screen reader that the rows changed, or that the selection moved to
// the row of `key`.
void rowsChanged(TreeView *view);
void selectionMoved(TreeView *view, const QString &key);

} // namespace TreeAccessible

} // namespace corvane
