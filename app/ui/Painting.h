#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainterPath>
#include <QPixmap>
#include <QRectF>
#include <QRegion>
#include <QStringList>

#include <functional>

class QPainter;
class QWidget;

namespace corvane {

// Small drawing helpers shared by the hand-drawn controls.
namespace Painting {

// The system font at a size in logical pixels (the interface's points) and a weight.
QFont font(qreal pointSize, QFont::Weight weight = QFont::Normal);

QPainterPath capsule(const QRectF &rect);
// Fills `rect`'s capsule in `fill`, with no outline.
void fillCapsule(QPainter &painter, const QRectF &rect, const QColor &fill);

// `color` with its opacity scaled by `alpha`.
QColor withAlpha(QColor color, qreal alpha);
// A colour's own soft gradient over `rect`, a little lighter at the top: how
// badges fill their shape.
QLinearGradient softGradient(const QRectF &rect, const QColor &color);
QPainterPath rounded(const QRectF &rect, qreal radius);
// A rectangle with its own circular radius at each corner: top left, top
// right, bottom right, bottom left.
QPainterPath uneven(const QRectF &rect, qreal topLeft, qreal topRight, qreal bottomRight, qreal bottomLeft);

// A border of `width` drawn inside the edge of a rounded rectangle (a radius
// beyond half the short side gives a capsule).
void strokeInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal width);

// The border of a nine-patch picture around `target`, in the painter's unscaled pixels: the
// picture is 2 × `margin` + 1 pixels wide and high (times its pixel ratio); its corners are
// drawn as they are and its middle row and column stretch along the edges. The middle is
// left to the caller. A picture made for the size it is drawn at blits without filtering, so
// a frame of any size costs eight small copies instead of rasterising its whole outline. Given
// the region a paint repaints, it copies rectangle by rectangle of it (see eachRect).
void ninePatchBorder(QPainter &painter, const QRect &target, const QPixmap &picture, int margin,
                     const QRegion &region = {});

// The smallest rectangle of `within` (pixels) holding every pixel where two pictures of one size
// and format differ; empty when they agree there. A frame drawn over its last one repaints only that.
QRect differing(const QImage &before, const QImage &after, const QRect &within);

// Runs `draw` once for each rectangle of `region` (the painter's logical coordinates), given
// that rectangle and clipped to it alone. Qt copies a picture through a clip of one rectangle in one blit;
// through a clip of several (a band around a card, a neighbour's corners) it blends row by row
// and, past about a hundred rows, hands the rows to its thread pool and waits for them: such a
// repaint costs many times its copying.
void eachRect(QPainter &painter, const QRegion &region, const std::function<void(const QRect &)> &draw);

// Told of each text cut through `oneLine` (and so drawn through `text`): the whole text and
// what of it shows, empty when no room was left. A text cut to nothing draws nothing, so only
// this lets a check of the window see that a name went missing. One listener at a time; an empty
// function stops it.
using TextShown = std::function<void(const QString &whole, const QString &shown)>;
void tellTextsShown(TextShown listener);

// `text` cut to `width` with an ellipsis at `mode`, the ellipsis where the reader meets the cut:
// inside a right-to-left run, at its left.
QString elided(const QString &text, const QFont &font, qreal width, Qt::TextElideMode mode = Qt::ElideRight);

// `text` on one line, its line breaks read as spaces, cut to `width` as `elided` cuts it.
QString oneLine(QString text, const QFont &font, qreal width, Qt::TextElideMode mode = Qt::ElideRight);

// Text on one line (`oneLine`), drawn as it is (never read as markup), left-aligned and
// centred on `centreY`. Gives the width it took.
qreal text(QPainter &painter, const QString &text, const QFont &font, const QColor &color, qreal x, qreal centreY,
           qreal width, Qt::TextElideMode mode = Qt::ElideRight);

// The lines that `text` takes when wrapped to `width`, at most `count` of them: a line break
// in the text starts a new line, and the last line holds the rest, its line breaks read as
// spaces, cut with an ellipsis at `mode` when it does not fit. Drawn one by one, every line
// keeps the direction of the whole text's first letter.
QStringList wrapped(QString text, const QFont &font, qreal width, int count, Qt::TextElideMode mode = Qt::ElideRight);

// Disabled controls are drawn at 45 % opacity.
qreal enabledOpacity(const QWidget *widget);

} // namespace Painting

} // namespace corvane
