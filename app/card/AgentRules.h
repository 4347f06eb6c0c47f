#pragma once

#include "store/RoutineRequest.h"

namespace corvane {

struct Agent;

// What the commands on one agent may do, by its kind and status. The card's agent menu and the
// "Agente" menu of the menu bar offer and enable their entries by these same rules.
namespace AgentRules {

// Conversation agents have conversations to start, list and open files of; terminals do not.
bool hasConversations(const Agent &agent);
// A new conversation needs a conversation agent whose process runs.
bool canStartConversation(const Agent &agent);
// A turn under way, or a question waiting, can be interrupted; a shell has no turns.
bool canInterrupt(const Agent &agent);
// A running agent can be stopped; any other restarted where it left off.
bool canStop(const Agent &agent);
bool canRestart(const Agent &agent);
// Quick look and customising the mascot are for agents, not shells.
bool hasPeek(const Agent &agent);

// The routine editor, preset to give this agent its order on a schedule.
RoutineRequest scheduleOrder(const Agent &agent);

} // namespace AgentRules

} // namespace corvane
