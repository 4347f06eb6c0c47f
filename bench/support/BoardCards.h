#pragma once

// The cards of a benchmark's board: numbered agents laid out in rows of full-size cards, and the
// board that shows them.
#include "FrameTimes.h"

#include "board/BoardCanvas.h"
#include "link/Agent.h"
#include "link/Snapshot.h"
#include "store/Store.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace corvane::bench {

// Agent `index` ("agent-07", "Agente 7"), a ready conversation agent whose card sits in a grid
// of `perRow` cards a row; the caller sets its project and anything else that differs.
inline Agent gridAgent(int index, int perRow)
{
    Agent agent;
    agent.id = QStringLiteral("agent-%1").arg(index, 2, 10, QLatin1Char('0'));
    agent.name = QStringLiteral("Agente %1").arg(index);
    agent.kind = Agent::Kind::claude;
    agent.status = Status::ready;
    agent.x = (index % perRow) * 744;
    agent.y = (index / perRow) * 480;
    agent.w = 720;
    agent.h = 456;
    return agent;
}

// `cards` command-line agents of one project in small cards, in rows that fit the window's
// shape (five a row for twenty, so a fitted board shows their terminals).
inline Snapshot terminalBoard(int cards, Status status)
{
    Snapshot snapshot;
    Project project;
    project.id = QStringLiteral("p");
    project.name = QStringLiteral("Proyecto");
    project.path = QStringLiteral("/src/proyecto");
    snapshot.projects.append(project);
    const int perRow = std::max(5, int(std::ceil(std::sqrt(cards * 1.2))));
    for (int i = 0; i < cards; ++i) {
        Agent agent = gridAgent(i, perRow);
        agent.x = (i % perRow) * 504;
        agent.y = (i / perRow) * 344;
        agent.w = 480;
        agent.h = 320;
        agent.kind = Agent::Kind::cli;
        agent.cli = Agent::CliRun{QStringLiteral("custom"), QStringLiteral("cat"), true};
        agent.status = status;
        agent.projectId = project.id;
        agent.cwd = project.path;
        snapshot.agents.append(agent);
    }
    return snapshot;
}

// A board canvas filling `window`, shown, with every card of `board` made and the whole board in view.
inline BoardCanvas *showBoard(QWidget &window, Store &store, const Snapshot &board)
{
    auto *canvas = new BoardCanvas(store, &window);
    canvas->setGeometry(window.rect());
    window.show();
    store.apply(board);
    while (canvas->cardNodes().size() < board.agents.size())
        runFor(16);
    canvas->fit(false);
    // The widgets of the cards near the view come a few per frame once the camera rests.
    do
        runFor(16);
    while (canvas->pendingWidgets() > 0);
    return canvas;
}

} // namespace corvane::bench
