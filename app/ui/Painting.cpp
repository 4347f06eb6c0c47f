#include "ui/Painting.h"

#include "link/Names.h"
#include "ui/PictureCache.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace corvane::Painting {

QFont font(qreal pointSize, QFont::Weight weight)
{
    // Sizes are in logical pixels, as every other length of the interface.
    QFont f = QApplication::font();
    f.setPixelSize(std::max(1, qRound(pointSize)));
    f.setWeight(weight);
    return f;
}

QPainterPath capsule(const QRectF &rect)
{
    return rounded(rect, std::min(rect.width(), rect.height()) / 2);
}

QLinearGradient softGradient(const QRectF &rect, const QColor &color)
{
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, color.lighter(115));
    fill.setColorAt(1, color);
    return fill;
}

void fillCapsule(QPainter &painter, const QRectF &rect, const QColor &fill)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(capsule(rect));
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

QPainterPath rounded(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    const qreal r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath uneven(const QRectF &r, qreal tl, qreal tr, qreal br, qreal bl)
{
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

void strokeInside(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color, qreal width)
{
    const qreal half = width / 2;
    painter.save();
    painter.setPen(QPen(color, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rounded(rect.adjusted(half, half, -half, -half), std::max<qreal>(0, radius - half)));
    painter.restore();
}

namespace {

// The part `source` of `picture` stretched to `size`, kept for the next frame of that size:
// a copy of the right size blits row by row, where stretching at every paint went through the
// scaling blender for every row of a card.
QPixmap stretched(const QPixmap &picture, const QRect &source, const QSize &size)
{
    // Made at every paint of every card, glow and ring: one pass, not a pass per argument.
    const QString key = QString::asprintf("corvane-stretched:%lld:%d,%d,%d,%d:%dx%d", picture.cacheKey(), source.x(),
                                          source.y(), source.width(), source.height(), size.width(), size.height());
    if (std::optional<QPixmap> kept = PictureCache::find(key))
        return *kept;
    const qreal ratio = picture.devicePixelRatio();
    QPixmap piece(size * ratio);
    piece.setDevicePixelRatio(ratio);
    piece.fill(Qt::transparent);
    {
        QPainter painter(&piece);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(QRect(QPoint(0, 0), size), picture, source);
    }
    PictureCache::insert(key, piece);
    return piece;
}

} // namespace

void ninePatchBorder(QPainter &painter, const QRect &target, const QPixmap &picture, int margin, const QRegion &region)
{
    if (target.width() < 2 * margin || target.height() < 2 * margin) {
        painter.drawPixmap(target, picture); // too small for its corners: squeezed whole
        return;
    }
    const qreal ratio = picture.devicePixelRatio();
    const auto source = [&](int x, int y, int w, int h) {
        return QRect(qRound(x * ratio), qRound(y * ratio), qRound(w * ratio), qRound(h * ratio));
    };
    const int m = margin;
    const int left = target.left(), top = target.top();
    const int right = target.right() + 1 - m, bottom = target.bottom() + 1 - m;
    const int across = target.width() - 2 * m, down = target.height() - 2 * m;
    struct Piece {
        QRect area;
        QPixmap pixmap;
        QRect from;
    };
    // Only the pieces the repaint reaches are looked up and copied: a neighbour's glow is often
    // repainted along one edge alone.
    const QRegion areas = region.isEmpty() ? QRegion(target) : region;
    const QRect reached = areas.boundingRect();
    std::vector<Piece> pieces;
    const auto corner = [&](const QRect &area, const QRect &from) {
        if (area.intersects(reached))
            pieces.push_back({area, picture, from});
    };
    corner(QRect(left, top, m, m), source(0, 0, m, m));
    corner(QRect(right, top, m, m), source(m + 1, 0, m, m));
    corner(QRect(left, bottom, m, m), source(0, m + 1, m, m));
    corner(QRect(right, bottom, m, m), source(m + 1, m + 1, m, m));
    const auto edge = [&](const QRect &area, const QRect &from) {
        if (!area.intersects(reached))
            return;
        const QPixmap piece = stretched(picture, from, area.size());
        pieces.push_back({area, piece, piece.rect()});
    };
    if (across > 0) {
        edge(QRect(left + m, top, across, m), source(m, 0, 1, m));
        edge(QRect(left + m, bottom, across, m), source(m, m + 1, 1, m));
    }
    if (down > 0) {
        edge(QRect(left, top + m, m, down), source(0, m, m, 1));
        edge(QRect(right, top + m, m, down), source(m + 1, m, m, 1));
    }
    if (pieces.empty())
        return;
    eachRect(painter, areas, [&](const QRect &rect) {
        for (const Piece &piece : pieces) {
            if (piece.area.intersects(rect))
                painter.drawPixmap(piece.area.topLeft(), piece.pixmap, piece.from);
        }
    });
}

QRect differing(const QImage &before, const QImage &after, const QRect &within)
{
    Q_ASSERT(before.size() == after.size() && before.format() == after.format());
    const QRect area = within & before.rect();
    if (area.isEmpty())
        return {};
    const int bytes = before.depth() / 8;
    int top = -1, bottom = -1, left = area.right() + 1, right = area.left() - 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar *a = before.constScanLine(y) + area.left() * bytes;
        const uchar *b = after.constScanLine(y) + area.left() * bytes;
        const int length = area.width() * bytes;
        if (std::memcmp(a, b, size_t(length)) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        int first = 0;
        while (a[first] == b[first])
            ++first;
        int last = length - 1;
        while (a[last] == b[last])
            --last;
        left = std::min(left, area.left() + first / bytes);
        right = std::max(right, area.left() + last / bytes);
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

void eachRect(QPainter &painter, const QRegion &region, const std::function<void(const QRect &)> &draw)
{
    if (region.rectCount() <= 1) {
        draw(region.boundingRect());
        return;
    }
    for (const QRect &rect : region) {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
        draw(rect);
        painter.restore();
    }
}

namespace {
TextShown &textsShownListener()
{
    static TextShown listener;
    return listener;
}

// The direction of the first letter met from `from` on, stepping by `step`: right to left
// for Hebrew and Arabic, left to right for the rest; none when no letter is met.
std::optional<bool> rightToLeftFrom(const QString &text, qsizetype from, qsizetype step)
{
    for (qsizetype at = from; at >= 0 && at < text.size(); at += step) {
        const QChar::Direction direction = text[at].direction();
        if (direction == QChar::DirR || direction == QChar::DirAL)
            return true;
        if (direction == QChar::DirL)
            return false;
    }
    return std::nullopt;
}

} // namespace

// Qt's "…" is neutral: between letters of two directions (or a cut name and the mark that
// closed it, Names::inLine) it takes the line's, left to right, and a cut inside a
// right-to-left run would show it at the run's far end, where its reader began. A
// right-to-left mark beside it keeps it in that run, at the end the reader reaches.
QString elided(const QString &text, const QFont &font, qreal width, Qt::TextElideMode mode)
{
    QString shown = QFontMetricsF(font).elidedText(text, mode, width);
    if (shown == text || (mode != Qt::ElideRight && mode != Qt::ElideLeft))
        return shown;
    constexpr QChar ellipsis(0x2026);
    constexpr QChar rightToLeftMark(0x200F);
    if (mode == Qt::ElideRight) {
        const qsizetype at = shown.lastIndexOf(ellipsis);
        if (at > 0 && rightToLeftFrom(shown, at - 1, -1).value_or(false))
            shown.insert(at + 1, rightToLeftMark);
    } else {
        const qsizetype at = shown.indexOf(ellipsis);
        if (at >= 0 && rightToLeftFrom(shown, at + 1, 1).value_or(false))
            shown.insert(at, rightToLeftMark);
    }
    return shown;
}

void tellTextsShown(TextShown listener)
{
    textsShownListener() = std::move(listener);
}

QString oneLine(QString text, const QFont &font, qreal width, Qt::TextElideMode mode)
{
    // A line break has no width to the metrics but is drawn as a space on a single line: measured
    // as it is, the line would be drawn wider than it was cut and lose its end.
    text = Names::oneLine(text);
    const QString shown = elided(text, font, width, mode);
    if (textsShownListener())
        textsShownListener()(text, shown);
    return shown;
}

qreal text(QPainter &painter, const QString &text, const QFont &font, const QColor &color, qreal x, qreal centreY,
           qreal width, Qt::TextElideMode mode)
{
    // Cut even when no room is left, so a listener hears of the text that shows nothing.
    const QString shown = oneLine(text, font, width, mode);
    if (width <= 0)
        return 0;
    const QFontMetricsF metrics(font);
    const qreal taken = std::min(width, metrics.horizontalAdvance(shown));
    painter.setFont(font);
    painter.setPen(color);
    // Cut to its width already, the text needs no clip; a clip to this font's line would cut a
    // script whose font has a taller line (Thai, Devanagari) at its top and bottom, and with
    // them its marks and underscores.
    painter.drawText(QRectF(x, centreY - metrics.height() / 2, taken + 1, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, shown);
    return taken;
}

QStringList wrapped(QString text, const QFont &font, qreal width, int count, Qt::TextElideMode mode)
{
    // A layout breaks lines only at the line separator; a plain line break it lays out as
    // nothing at all, gluing the lines together.
    text.replace(u'\n', QChar::LineSeparator);
    QStringList lines;
    if (count < 1)
        return lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == count - 1) {
            const QString rest = text.mid(line.textStart()).simplified();
            lines << elided(rest, font, width, mode);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // Each line is drawn on its own, and would take its direction from its own first letter: a
    // line that starts with a Hebrew word in a paragraph of Spanish would put its Spanish words
    // before that word, and its "…" first. Every line takes the paragraph's direction.
    const std::optional<bool> paragraph = rightToLeftFrom(text, 0, 1);
    for (QString &line : lines)
        if (paragraph && rightToLeftFrom(line, 0, 1).value_or(*paragraph) != *paragraph)
            line.prepend(*paragraph ? QChar(0x200F) : QChar(0x200E));
    return lines;
}

qreal enabledOpacity(const QWidget *widget)
{
    return widget->isEnabled() ? 1.0 : 0.45;
}

} // namespace corvane::Painting
