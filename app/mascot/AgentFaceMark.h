#pragma once

#include "link/Agent.h"

#include <QWidget>

namespace corvane {

// An agent's face as a small still mark of its own, `side` pixels square, for rows and panels
// laid out with widgets rather than painted by hand.
class AgentFaceMark : public QWidget {
    Q_OBJECT
public:
    AgentFaceMark(Agent agent, int side, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Agent m_agent;
};

} // namespace corvane
