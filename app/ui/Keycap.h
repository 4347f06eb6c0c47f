#pragma once

#include <QSizeF>
#include <QString>

class QPainter;
class QRectF;
class QWidget;

namespace corvane {

// The key cap beside a button's title that names its key ("esc", "↵"): 11 pt text in a
// rounded cap at least 20 pt square, outlined on a quiet button and a translucent white
// on a filled one. It reaches 6 pt into what follows it, so its room is `advance`, 6 pt
// less than its width. Never read out: the button's title names the button.
namespace Keycap {

inline constexpr qreal overhang = 6;

QSizeF size(const QString &key);
// The room the cap takes in a row of the button's label.
inline qreal advance(const QString &key)
{
    return size(key).width() - overhang;
}
// Paints the cap in `rect` (its size()), for a filled button when `onFill`.
void paint(QPainter &painter, const QRectF &rect, const QString &key, bool onFill, const QWidget *view);

} // namespace Keycap

} // namespace corvane
