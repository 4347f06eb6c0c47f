#pragma once

#include <QFont>
#include <Qt>

class QColor;
class QLabel;
class QString;
class QWidget;

namespace corvane {

// Small helpers for the labels that screens set up in place.
namespace Labels {

// A label showing `text` as it is, never read as markup (runner and agent text reaches
// labels), in the system font at `pointSize` and `weight`, coloured `color`.
QLabel *plain(const QString &text, qreal pointSize, QFont::Weight weight, const QColor &color, QWidget *parent);

// A tooltip showing `text` as it is, as wide as its text up to a readable width where its lines
// break between words (a path, one word, stays whole): Qt reads a tooltip that looks like
// markup as rich text, so such a text is escaped.
QString plainTip(const QString &text);

// A menu item's title showing `text` as it is: a "&" is not read as a shortcut mark.
QString menuText(const QString &text);

// `text` whole when it has at most `most` characters (as a reader counts them), else its first
// `most` - 1 and "…", without the spaces at either end of what is kept.
QString leading(const QString &text, int most);

// Sets the colour a widget draws its text (or a frame its line) in.
void tint(QWidget *widget, const QColor &color);

} // namespace Labels

} // namespace corvane
