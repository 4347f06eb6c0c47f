#pragma once

#include <QMargins>
#include <QPainterPath>

class QPainter;

namespace corvane {

// The floating surface of pills, small bars, the palette and the empty-state
// panel: a near-opaque fill with a soft shadow 3 pt down and a 0.5 pt
// hairline inside the shape's edge.
namespace GlassSurface {
// `fill` is the material's opacity: a panel that holds text over busy content takes 1.
void paint(QPainter &painter, const QPainterPath &shape, bool dark, qreal fill = 0.92);

// How far the shadow reaches beyond the shape on each side: a widget keeps this
// much room around the surface it paints, or its edges cut the shadow off.
inline constexpr QMargins shadowRoom{8, 5, 8, 11};
} // namespace GlassSurface

} // namespace corvane
