#pragma once

#include "link/Agent.h"
#include "mascot/ZozevDrawing.h"

#include <QRectF>

class QPainter;

namespace corvane {

// An agent's face as a still badge: its mascot in the agent's colour and the mood of its
// status, bare or on a dark rounded tile. Painted at any scale, so cards, rows and tiles can
// draw it inside their own painting.
namespace AgentFace {

// On its tile the face shows only the eyes, at 68 % of the tile, whatever `level` asks for.
void paint(QPainter &painter, const QRectF &square, const Agent &agent, ZozevLevel level, bool tile);

// "Nombre, Estado": how assistive technology names the face.
QString accessibleName(const Agent &agent);

} // namespace AgentFace

} // namespace corvane
