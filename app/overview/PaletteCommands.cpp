/*
 * Turns the store's current state into palette rows whose closures call back into that same store
 * when run. Two lists, pages and application commands, are there whatever is selected; the other
 * two depend on the selected agent. A card command whose id begins with ">" changes no setting: it
 * puts a prefix such as "Modelo: " in the palette's text, and cardOptions() given that text yields
 * the choices whose titles match. The closures hold the store by pointer, so it must outlive the
 * lists. Agents, accounts and ids are captured by copy, so a row acts on what it showed even if
 * the snapshot has changed since.
 */
#include "overview/PaletteCommands.h"

#include "link/Plural.h"
#include "overview/AgentChoices.h"
#include "store/BoardLayout.h"
#include "store/Store.h"
#include "ui/Keys.h"

#include <QCoreApplication>

namespace corvane::PaletteCommands {

namespace {

// These are free functions without a QObject's tr(), so the translation context is named here; Qt
// returns the source text when it finds no translation.
QString tr(const char *text)
{
    return QCoreApplication::translate("PaletteCommands", text);
}

// Group titles that several rows share. The list draws a heading wherever a row's group differs
// from the one before it, so rows meant to sit under one heading need the identical string and
// must be adjacent.
const QString conversation = QStringLiteral("Conversación");
const QString modelGroup = QStringLiteral("Modelo y permisos");

// A command's keys as the menus spell them.
QString keys(QKeyCombination combination)
{
    return keysText(QKeySequence(combination));
}

// Fills PaletteEntry by position, so a field added or moved there has to be matched here. The
// detail comes last among the parameters, though it is the third field, because most callers leave
// it out. The status is left empty: these rows show a symbol in place of a status light.
PaletteEntry entry(QString id, QString title, QString symbol, std::optional<QString> shortcut, QString group,
                   std::function<void()> run, std::optional<QString> detail = std::nullopt)
{
    return {std::move(id), std::move(title),    std::move(detail), std::move(symbol),
            std::nullopt,  std::move(shortcut), std::move(group),  std::move(run)};
}

// Gives a copy of the agent, which callers can capture in closures. The result is empty both when
// nothing is selected and when the selected id is not among the snapshot's agents, so callers
// handle the two alike.
std::optional<Agent> selectedAgent(const Store &store)
{
    const std::optional<QString> &id = store.selectedAgentID();
    if (!id)
        return std::nullopt;
    for (const Agent &agent : store.snapshot.get().agents)
        if (agent.id == *id)
            return agent;
    return std::nullopt;
}

// The switch has no default label, so a compiler that checks enum switches can point out a preset
// added later. The empty string after it covers values outside the enum.
QString sizeSymbol(boardkit::CardSize::Preset preset)
{
    switch (preset) {
    case boardkit::CardSize::Preset::compact: return QStringLiteral("rectangle.compress.vertical");
    case boardkit::CardSize::Preset::normal: return QStringLiteral("rectangle");
    case boardkit::CardSize::Preset::wide: return QStringLiteral("rectangle.expand.vertical");
    }
    return {};
}

// The untranslated form used in row ids, which keeps "size-compact" the same in every language.
// The title takes its name from CardSize instead.
QString sizeRaw(boardkit::CardSize::Preset preset)
{
    switch (preset) {
    case boardkit::CardSize::Preset::compact: return QStringLiteral("compact");
    case boardkit::CardSize::Preset::normal: return QStringLiteral("normal");
    case boardkit::CardSize::Preset::wide: return QStringLiteral("wide");
    }
    return {};
}

// An account without a provider counts as a Claude one, while an account without auth data counts
// as logged out. Both the ">account" command and the list of accounts use this test, so the
// command is offered on the same terms as the choices it opens.
bool usableClaudeAccount(const Account &account)
{
    return account.provider.value_or(Account::Provider::claude) == Account::Provider::claude && account.auth
        && account.auth->loggedIn;
}

} // namespace

// The waiting count is read once, while the list is built: with 0 waiting the inbox row has no
// detail, and from 1 on it shows the number of agents. A later change appears only in a newly
// built list.
QList<PaletteEntry> pages(Store &store)
{
    const int waiting = store.waiting();
    Store *s = &store;
    const auto go = [s](Page page) { return [s, page] { s->setPage(page); }; };
    return {
        entry(QStringLiteral("inbox"), tr("Te esperan"), QStringLiteral("tray"), std::nullopt, tr("Ir a"),
              go(Page::inbox), waiting >= 1 ? std::optional(Plural::agents(waiting)) : std::nullopt),
        entry(QStringLiteral("activity"), tr("Actividad"), QStringLiteral("chart.bar.xaxis"), std::nullopt, tr("Ir a"),
              go(Page::activity)),
        entry(QStringLiteral("sessions"), tr("Conversaciones"), QStringLiteral("clock.arrow.circlepath"), std::nullopt,
              tr("Ir a"), go(Page::sessions)),
        entry(QStringLiteral("routines"), tr("Programadas"), QStringLiteral("calendar.badge.clock"), std::nullopt,
              tr("Ir a"), go(Page::routines)),
    };
}

QList<PaletteEntry> actions(Store &store)
{
    Store *s = &store;
    const QString group = tr("Acciones");
    // Wraps a canvas operation so that it runs inside onBoard(). The canvas is looked up within
    // that callback and not when the list is built, and the operation is dropped if there is none
    // by then.
    const auto onCanvas = [s](std::function<void(CanvasHost &)> body) {
        return [s, body] {
            s->onBoard([s, body] {
                if (CanvasHost *canvas = s->canvas())
                    body(*canvas);
            });
        };
    };
    const auto newAgent = [s](Agent::Kind kind) {
        return [s, kind] { s->setNewAgent(NewAgentRequest{.kind = kind}); };
    };
    // The id "fit" belongs to the row that toggles the overview; the row that calls the canvas's
    // own fit() is "frame-board". Keep this in mind when searching for either by id.
    QList<PaletteEntry> list{
        entry(QStringLiteral("new"), tr("Nuevo agente"), QStringLiteral("plus"), keys(Qt::CTRL | Qt::Key_N), group,
              newAgent(Agent::Kind::claude)),
        entry(QStringLiteral("shell"), tr("Nueva terminal"), QStringLiteral("terminal"),
              keys(Qt::CTRL | Qt::SHIFT | Qt::Key_N), group, newAgent(Agent::Kind::shell)),
        entry(QStringLiteral("project"), tr("Agregar proyecto"), QStringLiteral("folder.badge.plus"),
              keys(Qt::CTRL | Qt::Key_O), group, [s] { s->pickProject(); }),
        entry(QStringLiteral("routine"), tr("Programar una tarea"), QStringLiteral("calendar.badge.plus"), std::nullopt,
              group, [s] { s->setRoutineDraft(RoutineRequest{}); }),
        entry(QStringLiteral("next-waiting"), tr("Siguiente pendiente"), QStringLiteral("arrow.down.to.line"),
              keys(Qt::CTRL | Qt::ALT | Qt::Key_E), group, [s] { s->nextPending(); }),
        entry(QStringLiteral("arrange"), tr("Ordenar ahora"), QStringLiteral("square.grid.3x3.square"),
              keys(Qt::CTRL | Qt::SHIFT | Qt::Key_L), group, onCanvas([](CanvasHost &canvas) { canvas.arrange(); })),
        entry(QStringLiteral("fit"), tr("Ver todo"), QStringLiteral("square.grid.3x2"), keys(Qt::CTRL | Qt::Key_0),
              group, [s] { s->toggleOverview(); }),
        entry(QStringLiteral("frame-board"), tr("Encuadrar el tablero"),
              QStringLiteral("arrow.up.left.and.arrow.down.right"), keys(Qt::CTRL | Qt::ALT | Qt::Key_0), group,
              onCanvas([](CanvasHost &canvas) { canvas.fit(true); })),
    };
    // Adds one row per preset, with ids such as "size-wide". The preset's name is converted with
    // an explicit length, so it need not end in a null byte.
    for (const boardkit::CardSize::Preset preset : boardkit::CardSize::allPresets)
        list.append(entry(QStringLiteral("size-") + sizeRaw(preset),
                          tr("Todas las tarjetas: %1")
                              .arg(QString::fromUtf8(boardkit::CardSize::name(preset).data(),
                                                     qsizetype(boardkit::CardSize::name(preset).size()))),
                          sizeSymbol(preset), std::nullopt, group,
                          onCanvas([preset](CanvasHost &canvas) { canvas.resizeAll(preset); })));
    // Read once before the loop to label the layout in use "Actual". That row keeps its action,
    // unlike the current choices in cardOptions(), so running it stores the same layout again. The
    // "organize-" prefix of these ids is what search() tests to hold the rows back while the text
    // is blank.
    const BoardLayout current = BoardLayouts::current(store.defaults());
    for (const BoardLayout layout : BoardLayouts::all)
        list.append(entry(
            QStringLiteral("organize-") + BoardLayouts::rawValue(layout),
            tr("Organizar: %1").arg(BoardLayouts::name(layout)), BoardLayouts::symbol(layout), std::nullopt, group,
            [s, layout] { s->onBoard([s, layout] { BoardLayouts::store(s->defaults(), layout); }); },
            layout == current ? std::optional(tr("Actual")) : std::nullopt));
    return list;
}

// The rows depend on three things: the selected agent must not be a shell, it must have a card on
// the canvas, and its status then decides which commands fit. An agent that is not live still gets
// the rows to resume a conversation, schedule an order and switch the card's face, provided its
// kind is deep.
QList<PaletteEntry> cardCommands(Store &store, const SetText &setText)
{
    const std::optional<Agent> found = selectedAgent(store);
    if (!found || found->kind == Agent::Kind::shell)
        return {};
    CanvasHost *canvas = store.canvas();
    CardCommands *card = canvas ? canvas->card(found->id) : nullptr;
    if (!card)
        return {};
    Store *s = &store;
    const Agent agent = *found;
    const bool live = isLive(agent.status);
    // Interrupting needs a turn in progress, and an agent that waits for the user is still within
    // one, so both statuses count.
    const bool busy = live && (agent.status == Status::working || agent.status == Status::needsYou);
    const PaletteEntry interrupt = entry(QStringLiteral("card-interrupt"), tr("Interrumpir el turno"),
                                         QStringLiteral("stop.circle"), keys(Qt::CTRL | Qt::Key_Period), conversation,
                                         [s, agent] { s->interrupt(agent); });
    // An agent whose kind is not deep gets the interrupt row at most, and an empty list when it is
    // idle. The row is built before this test because both paths use it.
    if (!isDeep(agent.kind))
        return busy ? QList<PaletteEntry>{interrupt} : QList<PaletteEntry>{};

    // The card may be gone by the time a row runs: look it up again then.
    const QString id = agent.id;
    const auto onCard = [s, id](std::function<void(CardCommands &)> body) {
        return [s, id, body] {
            if (CanvasHost *host = s->canvas())
                if (CardCommands *c = host->card(id))
                    body(*c);
        };
    };
    // Makes an action that replaces the palette's text with a prefix. Each prefix has to keep
    // matching the start of the titles cardOptions() builds, as "Modelo: " does with "Modelo: %1",
    // in translations too; otherwise the command would open onto no choices.
    const auto opener = [setText](QString text) { return [setText, text] { setText(text); }; };
    int accounts = 0;
    for (const Account &account : store.snapshot.get().accounts)
        accounts += usableClaudeAccount(account) ? 1 : 0;

    QList<PaletteEntry> list;
    if (live)
        list << entry(QStringLiteral("card-new"), tr("Nueva conversación"), QStringLiteral("square.and.pencil"),
                      keys(Qt::CTRL | Qt::ALT | Qt::Key_N), conversation,
                      onCard([](CardCommands &c) { c.newConversation(); }));
    list << entry(QStringLiteral("card-resume"), tr("Retomar una anterior…"), QStringLiteral("clock.arrow.circlepath"),
                  keys(Qt::CTRL | Qt::Key_Y), conversation,
                  onCard([](CardCommands &c) { c.showConversations(false); }));
    if (live) {
        // The column for keys shows the slash command here, and the same text is sent to the agent
        // as an order.
        list << entry(QStringLiteral("card-compact"), tr("Compactar el contexto"),
                      QStringLiteral("rectangle.compress.vertical"), QStringLiteral("/compact"), conversation,
                      [s, id] { s->order(id, QStringLiteral("/compact")); });
        if (busy)
            list << interrupt;
        list << entry(QStringLiteral(">model"), tr("Cambiar de modelo…"), QStringLiteral("cpu"), std::nullopt,
                      modelGroup, opener(tr("Modelo: ")))
             << entry(QStringLiteral(">effort"), tr("Cambiar el esfuerzo…"), QStringLiteral("gauge.medium"),
                      std::nullopt, modelGroup, opener(tr("Esfuerzo: ")))
             << entry(QStringLiteral(">mode"), tr("Cambiar los permisos…"), QStringLiteral("checkmark.shield"),
                      std::nullopt, modelGroup, opener(tr("Permisos: ")));
        // Switching needs somewhere to switch to. Two logged-in Claude accounts and one logged-out
        // account count as 2, so the row appears; with one logged in and two logged out the count
        // is 1 and it does not.
        if (agent.kind == Agent::Kind::claude && accounts >= 2)
            list << entry(QStringLiteral(">account"), tr("Cambiar de cuenta…"), QStringLiteral("person.crop.circle"),
                          std::nullopt, modelGroup, opener(tr("Cuenta: ")));
    }
    list << entry(QStringLiteral("card-schedule"), tr("Programar esta orden…"), QStringLiteral("calendar.badge.clock"),
                  std::nullopt, conversation, [s, id] { s->setRoutineDraft(RoutineRequest{.agentID = id}); });
    // The title names the face the row leads to, not the one showing. The target is fixed when the
    // list is built, so running the same row twice asks for the same face again and does not
    // toggle back.
    const bool showsTerminal = store.face(agent) == CardFace::terminal;
    const CardFace other = showsTerminal ? CardFace::visual : CardFace::terminal;
    list << entry(QStringLiteral("card-face"), showsTerminal ? tr("Ver la vista visual") : tr("Ver la terminal"),
                  showsTerminal ? QStringLiteral("text.bubble") : QStringLiteral("terminal"), std::nullopt,
                  tr("Tarjeta"), onCard([other](CardCommands &card) { card.chooseFace(other); }));
    return list;
}

// Builds every choice for the selected agent and filters by title at the end. The result is empty
// for blank text, and for an agent that is missing, not live or not of a deep kind.
QList<PaletteEntry> cardOptions(Store &store, const PaletteText &text)
{
    if (text.isBlank())
        return {};
    const std::optional<Agent> found = selectedAgent(store);
    if (!found || !isDeep(found->kind) || !isLive(found->status))
        return {};
    Store *s = &store;
    const Agent agent = *found;
    const Snapshot &snapshot = store.snapshot.get();
    const QString actual = tr("Actual");
    QList<PaletteEntry> list;
    // The choice in use gets "Actual" as its detail, replacing any passed in, and an action that
    // does nothing. That action is an empty lambda and not an empty std::function, since calling
    // the latter would throw.
    const auto add = [&](QString id, QString title, QString symbol, bool current, std::function<void()> change,
                         std::optional<QString> detail = std::nullopt) {
        if (current)
            detail = actual;
        list << entry(std::move(id), std::move(title), std::move(symbol), std::nullopt, modelGroup,
                      current ? std::function<void()>([] {}) : std::move(change), std::move(detail));
    };

    // The id is copied into each closure because the loop variable refers into a list that is gone
    // once this function returns.
    const AgentChoices::Models models = AgentChoices::models(agent, snapshot);
    for (const AgentChoice &model : models.options)
        add(QStringLiteral("model-") + model.id, tr("Modelo: %1").arg(model.label), QStringLiteral("cpu"),
            AgentChoices::isCurrent(model.id, models.options, models.current),
            [s, agent, id = model.id] { s->setModel(agent, id); });
    const QList<AgentChoice> efforts = AgentChoices::efforts(agent, snapshot);
    const std::optional<QString> effort = AgentChoices::currentEffort(agent, efforts);
    for (const AgentChoice &level : efforts)
        add(QStringLiteral("effort-") + level.id, tr("Esfuerzo: %1").arg(level.label), QStringLiteral("gauge.medium"),
            AgentChoices::isCurrent(level.id, efforts, effort), [s, agent, id = level.id] { s->setEffort(agent, id); });
    const QList<AgentChoice> modes = AgentChoices::modes(agent);
    // An agent without a permission mode is treated as being in "default", so that mode's row is
    // the one marked as current.
    const QString mode = agent.permissionMode.value_or(QStringLiteral("default"));
    for (const AgentChoice &choice : modes)
        add(QStringLiteral("mode-") + choice.id, tr("Permisos: %1").arg(choice.label),
            QStringLiteral("checkmark.shield"), AgentChoices::isCurrent(choice.id, modes, mode),
            [s, agent, id = choice.id] { s->setMode(agent, id); });
    // Skipping permissions has a row of its own because it goes through skipPermissions() and not
    // setMode(). It is left out once the agent is in that mode; an unset mode reads as empty here,
    // so the row shows.
    if (agent.permissionMode.value_or(QString()) != u"bypassPermissions")
        list << entry(QStringLiteral("mode-skip"), tr("Permisos: Omitir permisos…"),
                      QStringLiteral("exclamationmark.shield"), std::nullopt, modelGroup,
                      [s, agent] { s->skipPermissions(agent); });
    if (agent.kind == Agent::Kind::claude)
        for (const Account &account : snapshot.accounts) {
            if (!usableClaudeAccount(account))
                continue;
            // With the agent on account A and a switch to B pending, A reads "Actual", B reads "al
            // terminar el turno", and neither does anything when run; a third account C would
            // switch. An account that is both current and pending reads as current.
            const bool current = agent.accountId == account.id;
            const bool pending = agent.pendingAccount == account.id;
            list << entry(QStringLiteral("account-") + account.id, tr("Cuenta: %1").arg(account.label),
                          QStringLiteral("person.crop.circle"), std::nullopt, modelGroup,
                          current || pending
                              ? std::function<void()>([] {})
                              : std::function<void()>([s, agent, account] { s->switchAccount(agent, account); }),
                          current       ? std::optional(actual)
                              : pending ? std::optional(tr("al terminar el turno"))
                                        : std::nullopt);
        }
    // Only the title is tested, so typing "Actual" does not find a choice through its detail.
    list.removeIf([&text](const PaletteEntry &e) { return !text.matches(e.title); });
    return list;
}

PaletteSources sources(Store &store, const PaletteText &text, const SetText &setText)
{
    // Only the card options arrive already filtered by the text. The other three lists are
    // complete, and search() matches them later.
    return {.cardCommands = cardCommands(store, setText),
            .cardOptions = cardOptions(store, text),
            .pages = pages(store),
            .actions = actions(store)};
}

} // namespace corvane::PaletteCommands
