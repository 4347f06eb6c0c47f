#pragma once

#include <QList>
#include <QString>

namespace corvane {

// The colours an agent can take, in the order they are offered.
struct AgentColor {
    QString hex; // what is sent and stored, such as "#7EA6FF"
    QString name; // its Spanish name
};
const QList<AgentColor> &agentColors();

} // namespace corvane
