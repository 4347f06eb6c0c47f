/*
 * Decides which agent commands can act, carries them out on the Store, and builds the menus that
 * offer commands, layouts and card sizes. A triggered agent item goes to run, which asks canRun
 * about the Store as it is at that moment and then looks the selection up again. The selection is
 * an id, resolved by two helpers: against the snapshot for the agent's data, and against the
 * canvas for its card. Either can come up empty on its own, so canRun asks for just what the
 * command uses. The menu callbacks hold the Store by reference, so it has to outlive the menus.
 */
#include "shell/AgentMenu.h"

#include "card/AgentRules.h"
#include "store/BoardLayout.h"
#include "store/Desktop.h"
#include "store/Store.h"

#include "platform/Defaults.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QMenu>

namespace corvane {

namespace {

// Null when nothing is selected, and also when the selected id is not in the snapshot's list. The
// pointer leads into that list, so use it at once instead of keeping it across a change of
// snapshot.
const Agent *selectedAgent(const Store &store)
{
    const auto &id = store.selectedAgentID();
    if (!id)
        return nullptr;
    for (const Agent &agent : store.snapshot.peek().agents)
        if (agent.id == *id)
            return &agent;
    return nullptr;
}

CardCommands *selectedCard(const Store &store)
{
    const auto &id = store.selectedAgentID();
    CanvasHost *canvas = store.canvas();
    return id && canvas ? canvas->card(*id) : nullptr;
}

// The texts of this file, in their own translation context.
struct AgentMenuTexts {
    Q_DECLARE_TR_FUNCTIONS(AgentMenu)
};

} // namespace

// The null test stands before each call to AgentRules because those calls dereference the agent.
// If the canvas has a card for the selected id but the snapshot has no such agent, shellHere can
// run while newConversation cannot.
bool canRun(const Store &store, AgentCommand command)
{
    const Agent *agent = selectedAgent(store);
    switch (command) {
    case AgentCommand::search:
    case AgentCommand::previous:
    case AgentCommand::next: return true;
    case AgentCommand::scheduleTask: return !store.snapshot.peek().projects.isEmpty();
    case AgentCommand::interrupt: return agent && AgentRules::canInterrupt(*agent);
    case AgentCommand::stop: return agent && AgentRules::canStop(*agent);
    case AgentCommand::restart: return agent && AgentRules::canRestart(*agent);
    case AgentCommand::newConversation: return selectedCard(store) && agent && AgentRules::canStartConversation(*agent);
    case AgentCommand::conversations:
    case AgentCommand::openFile: return selectedCard(store) && agent && AgentRules::hasConversations(*agent);
    case AgentCommand::shellHere: return selectedCard(store) != nullptr;
    case AgentCommand::scheduleOrder: return agent && AgentRules::hasConversations(*agent);
    }
    // Reached only by a value outside the enumeration. Without a default case, the compiler can
    // warn about a new command that has no case here.
    return false;
}

// canRun must come first: the cases below dereference the agent and the card on the strength of
// its answer. A new command that uses either needs a matching condition there.
void run(Store &store, AgentCommand command)
{
    if (!canRun(store, command)) {
        store.services().desktop->beep();
        return;
    }
    // The lookups are repeated here: they hold now, as canRun just said.
    const Agent *agent = selectedAgent(store);
    switch (command) {
    // A count instead of a flag: adding one gives a new value on every request, where a flag
    // already set would show no change.
    case AgentCommand::search: store.setOrderFocus(store.orderFocus.peek() + 1); break;
    case AgentCommand::scheduleTask: store.setRoutineDraft(RoutineRequest{}); break;
    case AgentCommand::interrupt: store.interrupt(*agent); break;
    case AgentCommand::stop: store.stop(*agent); break;
    case AgentCommand::restart: store.resume(*agent); break;
    case AgentCommand::newConversation: store.onBoard([&store] { selectedCard(store)->newConversation(); }); break;
    case AgentCommand::conversations: store.onBoard([&store] { selectedCard(store)->showConversations(false); }); break;
    case AgentCommand::openFile: store.onBoard([&store] { selectedCard(store)->openFile(); }); break;
    case AgentCommand::shellHere: selectedCard(store)->toggleShell(); break;
    case AgentCommand::scheduleOrder: store.setRoutineDraft(AgentRules::scheduleOrder(*agent)); break;
    case AgentCommand::previous: store.step(-1); break;
    case AgentCommand::next: store.step(1); break;
    }
}

void fillAgentMenu(QMenu *menu, Store &store)
{
    // The callback carries the command and no agent, so the selection counts at the click, not
    // when the menu is filled.
    const auto add = [menu, &store](const QString &title, AgentCommand command, const QKeySequence &keys = {}) {
        QAction *action = menu->addAction(title, menu, [&store, command] { run(store, command); });
        // The default, an empty sequence, leaves the action without a shortcut.
        action->setShortcut(keys);
    };
    add(AgentMenuTexts::tr("Buscar o dar una orden…"), AgentCommand::search, QKeySequence(Qt::CTRL | Qt::Key_K));
    add(AgentMenuTexts::tr("Programar una tarea…"), AgentCommand::scheduleTask);
    menu->addSeparator();
    add(AgentMenuTexts::tr("Interrumpir"), AgentCommand::interrupt, QKeySequence(Qt::CTRL | Qt::Key_Period));
    add(AgentMenuTexts::tr("Detener agente"), AgentCommand::stop);
    add(AgentMenuTexts::tr("Reiniciar"), AgentCommand::restart, QKeySequence(Qt::CTRL | Qt::Key_R));
    menu->addSeparator();
    add(AgentMenuTexts::tr("Nueva conversación"), AgentCommand::newConversation,
        QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    add(AgentMenuTexts::tr("Conversaciones…"), AgentCommand::conversations, QKeySequence(Qt::CTRL | Qt::Key_Y));
    add(AgentMenuTexts::tr("Abrir archivo…"), AgentCommand::openFile, QKeySequence(Qt::CTRL | Qt::Key_P));
    add(AgentMenuTexts::tr("Terminal en su carpeta"), AgentCommand::shellHere, QKeySequence(Qt::CTRL | Qt::Key_J));
    add(AgentMenuTexts::tr("Programar esta orden…"), AgentCommand::scheduleOrder);
    menu->addSeparator();
    add(AgentMenuTexts::tr("Agente anterior"), AgentCommand::previous, QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
    add(AgentMenuTexts::tr("Agente siguiente"), AgentCommand::next, QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
}

void fillOrganizeMenu(QMenu *menu, Store &store)
{
    // A group is exclusive by default, so one layout at most is checked. Its actions keep the
    // order of BoardLayouts::all, which the index match below relies on.
    auto *group = new QActionGroup(menu);
    for (BoardLayout layout : BoardLayouts::all) {
        QAction *action = menu->addAction(BoardLayouts::name(layout));
        action->setCheckable(true);
        group->addAction(action);
        // Unlike toggled, triggered does not fire for setChecked, so refreshing the checks below
        // does not store a layout.
        QObject::connect(action, &QAction::triggered, menu, [&store, layout] {
            store.onBoard([&store, layout] { BoardLayouts::store(store.defaults(), layout); });
        });
    }
    // The check follows the stored layout, whoever wrote it.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [group, &store] {
        const BoardLayout current = BoardLayouts::current(store.defaults());
        const QList<QAction *> actions = group->actions();
        for (qsizetype i = 0; i < actions.size(); ++i)
            actions[i]->setChecked(BoardLayouts::all[size_t(i)] == current);
    });
}

void fillCardSizeMenu(QMenu *menu, Store &store)
{
    for (auto preset : boardkit::CardSize::allPresets) {
        const auto name = boardkit::CardSize::name(preset);
        // The name is passed with its length, so it need not end in a null character. The canvas
        // is asked for inside the callback; without one the choice does nothing, not even a beep.
        menu->addAction(QString::fromUtf8(name.data(), qsizetype(name.size())), menu, [&store, preset] {
            store.onBoard([&store, preset] {
                if (CanvasHost *canvas = store.canvas())
                    canvas->resizeAll(preset);
            });
        });
    }
}

} // namespace corvane
