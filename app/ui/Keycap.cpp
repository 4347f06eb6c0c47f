/*
 * Measures and paints a key cap from shared dimensions and one font. The text is measured and
 * drawn with the same capFont(), so it fits a rect that size() gave.
 */
#include "ui/Keycap.h"

#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace corvane::Keycap {

namespace {

constexpr qreal capSide = 20;
constexpr qreal capMargin = 5;

QFont capFont()
{
    return Painting::font(TextSize::micro, QFont::Medium);
}

} // namespace

QSizeF size(const QString &key)
{
    const qreal text = QFontMetricsF(capFont()).horizontalAdvance(key);
    // Short keys keep the square: text 8 wide gives max(20, 8 + 10) = 20, while text 18 wide gives
    // 28.
    return {std::max(capSide, text + 2 * capMargin), capSide};
}

void paint(QPainter &painter, const QRectF &rect, const QString &key, bool onFill, const QWidget *view)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (onFill)
        painter.fillPath(Painting::rounded(rect, Radius::sm), QColor::fromRgbF(1, 1, 1, 0.22f));
    else
        Painting::strokeInside(painter, rect, Radius::sm, BUI::lineStrong.resolve(view), 1);
    painter.setPen(onFill ? QColor(Qt::white) : BUI::text3.resolve(view));
    painter.setFont(capFont());
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, key);
    painter.restore();
}

} // namespace corvane::Keycap
