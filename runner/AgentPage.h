#pragma once

#include <QJsonObject>
#include <QString>

namespace corvane::runner {

// The page of one agent that a card shows as its visual face: the agent's status and recent
// output, a field for an order, and controls that post each message the card's bridge
// handles. It also shows what the application calls back into it (the display preferences,
// dictation events and the card's actions). One self-contained document: no outside resources.
namespace AgentPage {

// `agent` is the agent's entry of the snapshot, `snapshot` the whole state (for the other
// agents and the projects), `output` its recent terminal output as plain text.
QString html(const QJsonObject &agent, const QJsonObject &snapshot, const QString &output, bool dark);

} // namespace AgentPage

} // namespace corvane::runner
