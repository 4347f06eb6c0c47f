#include "card/CardShape.h"

#include "ui/Painting.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

namespace corvane {

CardShape CardShape::of(const QSize &size, qreal radius)
{
    // Asked for by every glow's frame for each card it reaches: the polygon is made once a size.
    using Key = std::tuple<int, int, int>;
    static std::map<Key, CardShape> kept;
    const Key key{size.width(), size.height(), qRound(radius * 64)};
    if (const auto found = kept.find(key); found != kept.end())
        return found->second;
    if (kept.size() >= 64)
        kept.clear();
    const QRectF card(QPointF(0, 0), QSizeF(size));
    constexpr qreal kInside = 1.5;
    const QPainterPath inside = Painting::rounded(card.adjusted(kInside, kInside, -kInside, -kInside),
                                                  std::max<qreal>(0, radius - kInside));
    QRegion cut(inside.toFillPolygon().toPolygon());
    const QRegion cross =
        QRegion(card.adjusted(radius, 0, -radius, 0).toRect()).united(card.adjusted(0, radius, 0, -radius).toRect());
    cut |= cross;
    // A square reaching `step` pixels from the edges has its corner on the curve cut inside.
    const int step = int(std::ceil(radius - std::max<qreal>(0, radius - kInside) / std::numbers::sqrt2));
    const QRect inner = card.toRect().adjusted(step, step, -step, -step);
    return kept.emplace(key, CardShape{Painting::rounded(card, radius), cut, cross.united(inner)}).first->second;
}

void clipToShape(QWidget *part, const CardShape &shape)
{
    const QRect area = part->geometry();
    if (shape.outline.contains(QRectF(area))) {
        if (!part->mask().isEmpty())
            part->clearMask();
        return;
    }
    part->setMask(shape.cut.translated(-area.topLeft()));
}

} // namespace corvane
