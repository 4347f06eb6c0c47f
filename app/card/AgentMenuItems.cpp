// The agent menu of a card: which commands the agent's present state offers, in order.

#include "card/AgentRules.h"
#include "card/CardActions.h"
#include "card/CardDetail.h"
#include "card/CardSite.h"
#include "link/Agent.h"
#include "link/WebAddress.h"
#include "store/Desktop.h"
#include "store/KeepAwake.h"
#include "store/Store.h"

#include <QUrl>

#include <array>

namespace corvane {

namespace {

// The hex must be written in upper case, because colorItems compares it with the agent's colour
// after upper-casing that one. The name is only marked for translation here and goes through tr
// when the menu is built.
struct AgentColor {
    const char *hex;
    const char *name;
};

// The colours an agent can be given, in the order the menu lists them.
constexpr std::array<AgentColor, 6> agentColors{{
    {"#7EA6FF", QT_TRANSLATE_NOOP("CardActions", "Azul")},
    {"#5FE0B5", QT_TRANSLATE_NOOP("CardActions", "Menta")},
    {"#C79BFF", QT_TRANSLATE_NOOP("CardActions", "Lila")},
    {"#6FD9E8", QT_TRANSLATE_NOOP("CardActions", "Cian")},
    {"#B5E06A", QT_TRANSLATE_NOOP("CardActions", "Lima")},
    {"#F0A6C8", QT_TRANSLATE_NOOP("CardActions", "Rosa")},
}};

// For commands that have a symbol; the colour, size and detail choices call AgentMenuItem::command
// directly with none.
AgentMenuItem entry(QString title, const char *symbol, std::function<void()> run)
{
    return AgentMenuItem::command(std::move(title), QString::fromLatin1(symbol), std::move(run));
}

} // namespace

// The menu is built from const methods while its commands change the card, hence the const_cast.
// The store pointer and the agent's id are kept beside the card so that get can look the agent up
// again, which means the store must outlive the commands.
CardActions::HeldCard::HeldCard(const CardActions &card)
    : m_card(const_cast<CardActions *>(&card)), m_store(&card.m_store), m_agentID(card.agent().id)
{
}

// Prefers the card the menu was built from. If that one is gone, it asks the board for the card
// now showing the same agent, so a command still works after a card is rebuilt. Gives null when
// there is no board, no card for the id, or a card that is not a CardActions.
CardActions *CardActions::HeldCard::get() const
{
    if (m_card)
        return m_card;
    CanvasHost *board = m_store->canvas();
    return board ? dynamic_cast<CardActions *>(board->card(m_agentID)) : nullptr;
}

// State is read at two moments: the checks here decide which entries appear, are enabled or are
// checked, while the commands fetch card and agent again when they run. A command must therefore
// not capture the local agent reference, which serves only while the list is being built.
std::vector<AgentMenuItem> CardActions::menuItems() const
{
    const Agent &agent = this->agent();
    const QString id = agent.id;
    const bool deep = AgentRules::hasConversations(agent);
    const bool shell = agent.kind == Agent::Kind::shell;
    // Every command acts on the agent as the card holds it when the command runs.
    const HeldCard self(*this);
    // Wraps a command so that it finds its card at run time and silently does nothing when there
    // is none. The holder is copied into the closure, since this function has returned by the time
    // the user picks an entry.
    const auto onSelf = [self](auto command) {
        return [self, command] {
            if (self)
                command(*self);
        };
    };
    // For commands that need just the store and the agent; the agent passed is the card's current
    // one, not the one seen while building.
    const auto onStoreAgent = [onSelf](auto command) {
        return onSelf([command](CardActions &card) { command(card.m_store, card.agent()); });
    };

    std::vector<AgentMenuItem> items;
    if (deep) {
        AgentMenuItem fresh = entry(tr("Nueva conversación"), "square.and.pencil", onSelf([](CardActions &card) {
                                        // The inner callback holds the card by reference, so it
                                        // relies on onCard running it while the card still exists.
                                        card.onCard([&card] { card.newConversation(); });
                                    }));
        fresh.shortcut = QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N);
        // An agent that is not live still shows the entry, greyed out, so the menu keeps its
        // shape.
        fresh.enabled = m_card.isLive();
        items.push_back(std::move(fresh));

        AgentMenuItem conversations = entry(tr("Conversaciones…"), "clock.arrow.circlepath",
                                            onSelf([](CardActions &card) { card.showConversations(false); }));
        conversations.shortcut = QKeySequence(Qt::CTRL | Qt::Key_Y);
        items.push_back(std::move(conversations));

        AgentMenuItem file = entry(tr("Abrir archivo…"), "doc.text.magnifyingglass",
                                   onSelf([](CardActions &card) { card.openFile(); }));
        file.shortcut = QKeySequence(Qt::CTRL | Qt::Key_P);
        items.push_back(std::move(file));

        AgentMenuItem schedule = entry(tr("Programar esta orden…"), "calendar.badge.clock",
                                       onStoreAgent([](Store &store, const Agent &agent) {
                                           // Picking this only hands the store a draft made from
                                           // the agent.
                                           store.setRoutineDraft(AgentRules::scheduleOrder(agent));
                                       }));
        items.push_back(std::move(schedule));
        items.push_back(AgentMenuItem::separator());
    }

    items.push_back(entry(tr("Renombrar…"), "pencil",
                          onStoreAgent([](Store &store, const Agent &agent) { store.askRename(agent); })));
    if (!shell)
        items.push_back(entry(tr("Personalizar Zozev…"), "face.smiling",
                              onSelf([](CardActions &card) { card.onCard([&card] { card.editFace(); }); })));
    items.push_back(AgentMenuItem::submenu(tr("Color"), QStringLiteral("paintpalette"), colorItems()));
    // The detail levels are offered only while the card shows its visual face.
    if (deep && m_card.face() == CardFace::visual)
        items.push_back(AgentMenuItem::submenu(tr("Detalle"), QStringLiteral("list.bullet.indent"), detailItems()));
    items.push_back(AgentMenuItem::separator());

    // A stored home means the card is expanded now, so the entry offers the way back. Both titles
    // share the one toggle assigned below, which goes by the card's state when it runs.
    const bool expanded = m_card.home().has_value();
    AgentMenuItem fill = expanded ? entry(tr("Volver a su tamaño"), "arrow.down.right.and.arrow.up.left", {})
                                  : entry(tr("Llenar la ventana"), "arrow.up.left.and.arrow.down.right", {});
    fill.help = tr("También con doble clic en la tarjeta");
    fill.run = onSelf([](CardActions &card) { card.m_store.onBoard([&card] { card.toggleFocus(); }); });
    items.push_back(std::move(fill));

    if (!shell) {
        AgentMenuItem peek = entry(tr("Vista rápida"), "eye", onSelf([](CardActions &card) {
                                       card.m_store.onBoard([&card] { card.m_store.setPeekID(card.agent().id); });
                                   }));
        peek.help = tr("Su última respuesta sobre el tablero. También con la barra espaciadora");
        items.push_back(std::move(peek));
        // At most one of the two marks is offered. An unseen agent can be marked reviewed;
        // otherwise only a ready agent with a last message can be marked new, so one still working
        // with nothing unseen gets neither.
        if (m_store.unseen().contains(id))
            items.push_back(entry(tr("Marcar como revisado"), "checkmark.circle",
                                  onStoreAgent([](Store &store, const Agent &agent) { store.markSeen(agent.id); })));
        else if (agent.status == Status::ready && agent.lastMessage)
            items.push_back(entry(tr("Marcar como nuevo"), "circle.badge.plus",
                                  onStoreAgent([](Store &store, const Agent &agent) { store.markUnseen(agent.id); })));
        items.push_back(AgentMenuItem::submenu(tr("Tamaño"), QStringLiteral("aspectratio"), sizeItems()));
    }

    // Without a usable address from webAddress the entry is left out. The address is captured by
    // value here, unlike the agent elsewhere, so the page opened is the one whose number the title
    // shows.
    if (agent.pullRequest)
        if (const std::optional<QUrl> url = webAddress(agent.pullRequest->url))
            items.push_back(
                entry(tr("Ver PR ") + u'#' + QString::number(agent.pullRequest->number), "arrow.up.right.square",
                      onSelf([url = *url](CardActions &card) { card.m_store.services().desktop->openUrl(url); })));
    // Only "open" and "draft" hide the publish entry below. An agent with a worktree and no pull
    // request, or one in any other state, can still publish its branch.
    const bool requestOpen = agent.pullRequest
        && (agent.pullRequest->state == u"open" || agent.pullRequest->state == u"draft");
    if (agent.worktree && !requestOpen)
        items.push_back(entry(tr("Subir rama y abrir PR"), "arrow.triangle.pull",
                              onStoreAgent([](Store &store, const Agent &agent) { store.publishBranch(agent); })));
    items.push_back(AgentMenuItem::separator());

    if (AgentRules::canInterrupt(agent)) {
        AgentMenuItem interrupt = entry(tr("Interrumpir"), "stop.circle",
                                        onStoreAgent([](Store &store, const Agent &agent) { store.interrupt(agent); }));
        interrupt.shortcut = QKeySequence(Qt::CTRL | Qt::Key_Period);
        items.push_back(std::move(interrupt));
    }
    // May be null, so it is tested here and again when the command runs.
    const KeepAwake *awake = m_store.awake();
    const bool pinned = awake && awake->pinned(id);
    // The pin is offered for a live, non-shell agent on a local store. A ready agent normally has
    // no use for it, but if it is already pinned the entry stays so the pin can be taken off.
    if (!shell && m_store.isLocal() && isLive(agent.status) && (agent.status != Status::ready || pinned)) {
        AgentMenuItem pin = entry(tr("Mantener el equipo despierto hasta que termine"), "sun.max",
                                  onSelf([](CardActions &card) {
                                      if (KeepAwake *awake = card.m_store.awake())
                                          awake->togglePin(card.agent().id);
                                  }));
        // A check stands in for the symbol.
        if (pinned)
            pin.symbol.reset();
        // The menu makes an entry checkable only when it is checked, so an unpinned one looks like
        // a plain command with its symbol.
        pin.checked = pinned;
        pin.help = tr("Aunque el modo general sea otro. Se apaga solo cuando termina.");
        // Without keep-awake (tests, a build without it) nothing could hold the pin.
        pin.enabled = awake != nullptr;
        items.push_back(std::move(pin));
    }
    // Stop and restart exclude each other: exactly one of them is in every menu, decided by
    // canStop.
    if (AgentRules::canStop(agent)) {
        AgentMenuItem stop = entry(tr("Detener agente"), "power",
                                   onStoreAgent([](Store &store, const Agent &agent) { store.stop(agent); }));
        stop.help = tr("Cierra su proceso. Su conversación queda guardada para reiniciarlo.");
        items.push_back(std::move(stop));
    } else {
        AgentMenuItem restart = entry(tr("Reiniciar"), "arrow.clockwise",
                                      onStoreAgent([](Store &store, const Agent &agent) { store.resume(agent); }));
        restart.shortcut = QKeySequence(Qt::CTRL | Qt::Key_R);
        items.push_back(std::move(restart));
    }
    AgentMenuItem archive = entry(tr("Archivar"), "archivebox",
                                  onStoreAgent([](Store &store, const Agent &agent) { store.archive(agent, true); }));
    archive.help = tr("La quita del tablero y la detiene. Su conversación queda en Archivados para traerla de vuelta.");
    items.push_back(std::move(archive));
    items.push_back(AgentMenuItem::separator());

    AgentMenuItem remove = entry(tr("Eliminar…"), "trash",
                                 onStoreAgent([](Store &store, const Agent &agent) { store.deleteAgent(agent); }));
    // This flag makes agentMenu build the self-painted red row instead of a plain action.
    remove.destructive = true;
    items.push_back(std::move(remove));
    return items;
}

// The choices carry no symbol, and each closure copies its own hex because the loop's variables
// end with each pass.
std::vector<AgentMenuItem> CardActions::colorItems() const
{
    const std::optional<QString> color = agent().color;
    const HeldCard self(*this);
    std::vector<AgentMenuItem> items;
    for (const AgentColor &choice : agentColors) {
        const QString hex = QString::fromLatin1(choice.hex);
        AgentMenuItem item = AgentMenuItem::command(tr(choice.name), std::nullopt, [self, hex] {
            if (self)
                self->m_store.setColor(self->agent(), hex);
        });
        // Upper-casing lets a stored "#7ea6ff" match "#7EA6FF" and check Azul. An agent with no
        // colour, or with one outside the table, leaves every entry unchecked.
        item.checked = color && color->toUpper() == hex;
        items.push_back(std::move(item));
    }
    return items;
}

// The check mark reflects the card's size while the menu is built; picking a preset goes through
// the board, and without a board it does nothing.
std::vector<AgentMenuItem> CardActions::sizeItems() const
{
    const QSizeF size = presentSize();
    const auto present = boardkit::CardSize::presetOf({size.width(), size.height()});
    const HeldCard self(*this);
    std::vector<AgentMenuItem> items;
    for (const auto preset : boardkit::CardSize::allPresets) {
        const std::string_view name = boardkit::CardSize::name(preset);
        // The length is passed along because a string_view need not end in a null character.
        AgentMenuItem item = AgentMenuItem::command(QString::fromUtf8(name.data(), qsizetype(name.size())),
                                                    std::nullopt, [self, preset] {
                                                        if (!self)
                                                            return;
                                                        // The board resizes a list of cards; this menu
                                                        // passes only its own agent.
                                                        if (CanvasHost *board = self->m_store.canvas())
                                                            board->resizeCards({self->agent().id}, preset);
                                                    });
        item.checked = present == preset;
        items.push_back(std::move(item));
    }
    return items;
}

// An agent's own level is optional, and none means it follows the general setting. The strings
// "result", "steps" and "all" are the values stored, so they are not translated as the titles are.
std::vector<AgentMenuItem> CardActions::detailItems() const
{
    platform::Defaults &defaults = m_store.defaults();
    const QString id = agent().id;
    const std::optional<QString> own = CardDetail::of(defaults, id);
    const HeldCard self(*this);
    // The helper itself captures by reference, which is fine as it is used only within this call.
    // The command inside it outlives the call and so copies the holder and the value.
    const auto level = [&](QString title, std::optional<QString> value) {
        AgentMenuItem item = AgentMenuItem::command(std::move(title), std::nullopt, [self, value] {
            if (!self)
                return;
            platform::Defaults &defaults = self->m_store.defaults();
            // The general level is stored as none, so the card follows the setting.
            const bool general = value && *value == CardDetail::general(defaults);
            // If the general level is "steps", picking Pasos stores none: the next menu checks
            // Como en Ajustes instead of Pasos, and the card follows if the setting later becomes
            // "all".
            CardDetail::set(defaults, self->agent().id, general ? std::nullopt : value);
        });
        // Two empty optionals compare equal, so an agent without a level of its own checks Como en
        // Ajustes.
        item.checked = own == value;
        return item;
    };
    return {
        level(tr("Como en Ajustes"), std::nullopt),     AgentMenuItem::separator(),
        level(tr("Resumen"), QStringLiteral("result")), level(tr("Pasos"), QStringLiteral("steps")),
        level(tr("Todo"), QStringLiteral("all")),
    };
}

} // namespace corvane
