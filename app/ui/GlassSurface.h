#pragma once

#include <QPainterPath>

class QPainter;

namespace corvane {

// The floating surface of pills, small bars, the palette and the empty-state
// panel: a near-opaque fill with a soft shadow 3 pt down and a 0.5 pt
// hairline inside the shape's edge.
namespace GlassSurface {
void paint(QPainter &painter, const QPainterPath &shape, bool dark);
}

} // namespace corvane
