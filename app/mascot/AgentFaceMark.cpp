/*
 * Puts the bare face in a widget of fixed size that keeps its own copy of the agent, so showing a
 * changed agent takes a new mark.
 */
#include "mascot/AgentFaceMark.h"

#include "mascot/AgentFace.h"

#include <QPainter>

namespace corvane {

AgentFaceMark::AgentFaceMark(Agent agent, int side, QWidget *parent) : QWidget(parent), m_agent(std::move(agent))
{
    setFixedSize(side, side);
}

void AgentFaceMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    AgentFace::paint(painter, QRectF(rect()), m_agent, ZozevLevel::chip, false);
}

} // namespace corvane
