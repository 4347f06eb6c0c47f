#pragma once

class QMenu;

namespace corvane {

class Store;

// The commands of the "Agente" menu. Each checks its condition when it runs,
// on the agent selected at that moment; one that cannot act beeps.
enum class AgentCommand {
    search,
    scheduleTask,
    interrupt,
    stop,
    restart,
    newConversation,
    conversations,
    openFile,
    shellHere,
    scheduleOrder,
    previous,
    next,
};

// Whether the command can act on the Store as it is now.
bool canRun(const Store &store, AgentCommand command);
// Runs the command, or beeps when it cannot act.
void run(Store &store, AgentCommand command);

// The menu contents: the whole "Agente" menu, the "Organizar" layout picker
// and the "Tamaño de las tarjetas" presets. Items are never disabled.
void fillAgentMenu(QMenu *menu, Store &store);
void fillOrganizeMenu(QMenu *menu, Store &store);
void fillCardSizeMenu(QMenu *menu, Store &store);

} // namespace corvane
