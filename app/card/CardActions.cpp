#include "card/CardActions.h"

#include "card/AgentRules.h"
#include "card/CardGestures.h"
#include "card/CardNode.h"
#include "card/CardSite.h"
#include "card/CorvaneTerminal.h"
#include "card/NodeModel.h"
#include "card/QuickKeys.h"
#include "card/RenameField.h"
#include "card/ShellDrawer.h"
#include "card/WidgetSite.h"
#include "link/Guarded.h"
#include "link/RunnerApi.h"
#include "link/RunnerError.h"
#include "platform/Paths.h"
#include "store/Desktop.h"
#include "store/Held.h"
#include "store/Store.h"
#include "ui/ClosesWithSubject.h"
#include "ui/FollowedText.h"
#include "ui/KeyboardFollowsView.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStyleHints>

namespace corvane {

namespace {

int doubleClickInterval()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

void popUpBelow(QMenu *menu, QWidget *anchor)
{
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height() + 4)));
}

} // namespace

CardActions::CardActions(Store &store, CardSite &card, QObject *parent) : QObject(parent), m_store(store), m_card(card)
{
    // A click on the name waits out the double-click interval: a second click renames instead.
    m_pendingSwitcher.setSingleShot(true);
    connect(&m_pendingSwitcher, &QTimer::timeout, this, [this] { showConversations(false); });
    // The shield stays up for the double-click interval, so a second click lands on it.
    m_holdingShield.setSingleShot(true);
    connect(&m_holdingShield, &QTimer::timeout, this, [this] {
        if (m_widget)
            m_widget->setShieldShown(!m_card.model().selected());
    });
}

CardActions::~CardActions() = default;

void CardActions::attach(WidgetSite &widget)
{
    m_widget = &widget;
}

void CardActions::detach(const WidgetSite &widget)
{
    if (m_widget != &widget)
        return;
    if (RenameField *field = std::exchange(m_nameField, nullptr)) {
        field->removeEventFilter(this);
        m_card.model().setRenaming(false);
    }
    // The shell's stream ends for good; the drawer goes with the widget.
    if (m_drawer)
        m_drawer->endSession();
    m_shellOpen = false;
    // A drag or resize that the widget carried ends with it.
    takeBack();
    m_pendingSwitcher.stop();
    m_holdingShield.stop();
    m_switcherShown = false;
    m_sizeBeforeSheet.reset();
    m_sizeForSheet.reset();
    m_widget = nullptr;
}

WidgetSite *CardActions::widget()
{
    if (!m_widget && needsWidget)
        needsWidget();
    return m_widget;
}

const Agent &CardActions::agent() const
{
    return m_card.model().agent();
}

CardGestures::HeaderFrames CardActions::headerFrames() const
{
    const NodeModel &model = m_card.model();
    return {model.nameFrame(), model.titleFrame(), model.parentFrame(), model.parentName(), model.reserved()};
}

RenameField *CardActions::nameField() const
{
    return m_nameField;
}

ShellDrawer *CardActions::drawer() const
{
    return m_drawer;
}

void CardActions::later(int ms, std::function<void()> step)
{
    QTimer::singleShot(ms, this, std::move(step));
}

double CardActions::magnification() const
{
    const CanvasHost *board = m_store.canvas();
    const double zoom = board ? board->magnification() : 1.0;
    return zoom > 0 ? zoom : 1.0;
}

// ---- The shield and the header strip ----

void CardActions::pressedShield()
{
    if (!m_card.model().selected()) {
        m_holdingShield.setInterval(doubleClickInterval());
        m_holdingShield.start();
    }
    m_card.activate();
}

void CardActions::shieldDouble()
{
    m_holdingShield.stop();
    if (m_widget)
        m_widget->setShieldShown(!m_card.model().selected());
    toggleFocus();
}

void CardActions::toggleFocus()
{
    if (m_card.home())
        m_store.leaveFocus();
    else
        m_store.focus(agent().id);
}

void CardActions::headerClicked(QPointF point)
{
    const Agent &agent = this->agent();
    const bool switcherBusy = m_switcherShown
        || (m_sinceSwitcherClosed.isValid() && m_sinceSwitcherClosed.elapsed() < kSwitcherQuietMs);
    const CardGestures::HeaderClickState state{
        .zoomedOut = m_card.isZoomedOut(),
        .renaming = m_nameField != nullptr,
        .shell = agent.kind == Agent::Kind::shell,
        .conversations = AgentRules::hasConversations(agent),
        .hasParent = agent.parentId.has_value(),
        .switcherBusy = switcherBusy,
    };
    switch (CardGestures::headerClick(point, headerFrames(), state)) {
    case CardGestures::HeaderClick::nothing: break;
    case CardGestures::HeaderClick::focusParent: m_store.focus(*agent.parentId); break;
    case CardGestures::HeaderClick::switcherNow: showConversations(false); break;
    case CardGestures::HeaderClick::switcherLater:
        m_pendingSwitcher.setInterval(doubleClickInterval());
        m_pendingSwitcher.start();
        break;
    }
}

void CardActions::headerDouble(QPointF point)
{
    m_pendingSwitcher.stop();
    const bool shell = agent().kind == Agent::Kind::shell;
    if (CardGestures::doubleClickRenames(point, headerFrames(), m_card.isZoomedOut(), shell))
        beginRename();
    else
        toggleFocus();
}

// ---- Moving and resizing ----

void CardActions::dragged(QSizeF translation)
{
    if (m_card.home())
        return;
    const QRectF grabbed = m_card.model().grab().take(m_card.frame());
    m_card.setFrame(CardGestures::dragged(grabbed, translation, magnification()));
}

void CardActions::resized(QSizeF translation)
{
    if (m_card.home())
        return;
    const QRectF grabbed = m_card.model().grab().take(m_card.frame());
    m_resizing = true;
    m_card.setFrame(CardGestures::resized(grabbed, translation, magnification()));
}

void CardActions::commit()
{
    const bool wasResize = std::exchange(m_resizing, false);
    if (m_card.home())
        return;
    // The runner removed or archived the agent while the pointer held its card: there is
    // nothing to store.
    if (!m_store.snapshot().findAgent(agent().id)) {
        takeBack();
        return;
    }
    const bool shell = agent().kind == Agent::Kind::shell;
    m_card.settle(CardGestures::resting(m_card.frame(), wasResize, shell), true, false);
    // A dropped card stays where the user put it, in every layout. A resized one has taken
    // room from its neighbours: once it has its new size, the board makes room again.
    if (wasResize)
        later(kSettleMs + 20, [this] {
            if (CanvasHost *board = m_store.canvas())
                board->tidyUp({});
        });
}

void CardActions::takeBack()
{
    m_resizing = false;
    if (m_card.model().grab().byPointer())
        m_card.putBack();
}

// ---- Renaming in place ----

void CardActions::beginRename()
{
    if (m_nameField || !m_widget)
        return;
    m_card.activate();
    const QString name = agent().name;
    auto *field = new RenameField(name, m_widget->surface());
    field->installEventFilter(this);
    m_nameField = field;
    // Until the user types, the field shows the name the runner gives the agent meanwhile; once the
    // agent leaves the board (archived, deleted, another runner), the field goes and sends nothing.
    const Held<Agent> renamed(m_store, agent().id);
    m_renamed = renamed;
    keepFollowing(field, [renamed] { return renamed ? std::optional(renamed->name) : std::nullopt; });
    ClosesWithSubject::install(
        field, [renamed] { return bool(renamed); },
        [self = QPointer(this)] {
            if (self)
                self->endRename(false);
        });
    placeNameField();
    m_card.model().setRenaming(true);
    field->show();
    takeKeyboard(field);
    // All of it selected, with the cursor at its start: a name longer than the field shows
    // how it begins.
    field->setSelection(int(name.size()), -int(name.size()));
}

void CardActions::placeNameField()
{
    if (m_nameField && m_widget)
        m_nameField->place(CardGestures::renameField(headerFrames(), m_card.frame().width()), m_widget->zoom());
}

void CardActions::endRename(bool keep)
{
    // Cleared first: hiding the field moves the focus, which ends the rename once more.
    RenameField *field = std::exchange(m_nameField, nullptr);
    if (!field)
        return;
    m_card.model().setRenaming(false);
    const std::optional<QString> typed = typedText(field);
    field->removeEventFilter(this);
    field->hide();
    field->deleteLater();
    // Only a name the user typed is sent, and only to the agent as the runner holds it now.
    const std::optional<Held<Agent>> renamed = std::exchange(m_renamed, std::nullopt);
    const Agent *agent = renamed ? renamed->get() : nullptr;
    if (keep && typed && agent && typed->trimmed() != agent->name) {
        if (typed->trimmed().isEmpty())
            m_store.autoName(*agent);
        else
            m_store.rename(*agent, typed->trimmed());
    }
    if (m_widget)
        m_widget->focusBody();
}

bool CardActions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_nameField)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            endRename(true);
            return true;
        }
        if (key == Qt::Key_Escape) {
            endRename(false);
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        endRename(true);
    }
    return QObject::eventFilter(watched, event);
}

void CardActions::takeKeyboard(QWidget *part)
{
    if (KeyboardFollowsView *keyboard = KeyboardFollowsView::of(m_store))
        keyboard->toPart(part);
}

// ---- Face, quick keys and header buttons ----

void CardActions::chooseFace(CardFace face)
{
    m_store.setFace(face, agent().id);
    // A card without a widget shows the face in its own drawing; the widget made for it (the
    // selected card has one) shows the face the Store keeps and takes the keyboard.
    if (m_widget)
        m_widget->showFace(face);
    else
        m_card.model().setFace(face);
    m_card.activate();
    if (m_widget)
        m_widget->focusBody();
}

void CardActions::type(const QuickKey &key)
{
    m_card.activate();
    if (!m_card.isLive() || m_card.face() != CardFace::terminal)
        return;
    WidgetSite *widget = this->widget();
    if (!widget)
        return;
    CorvaneTerminal *terminal = widget->terminal();
    // The terminal's own up-arrow key follows the cursor-key mode the program asked for.
    if (key.text == upArrowText)
        terminal->sendKey(Qt::Key_Up);
    else
        terminal->sendText(key.text);
    if (key.enter)
        later(kEnterDelayMs, [this] {
            if (m_widget)
                m_widget->terminal()->sendText(QStringLiteral("\r"));
        });
    takeKeyboard(terminal);
}

QMenu *CardActions::menu(QWidget *parent)
{
    return menuOnAgent(menuItems(), parent);
}

QMenu *CardActions::menuOnAgent(const std::vector<AgentMenuItem> &items, QWidget *parent) const
{
    QMenu *menu = agentMenu(items, parent);
    // Wherever it was opened (the card, a sidebar row, an overview tile), the menu goes with its
    // agent: deleted, archived, or of a runner no longer in use.
    ClosesWithSubject::install(menu, [held = Held<Agent>(m_store, agent().id)] { return bool(held); });
    return menu;
}

void CardActions::morePressed(QWidget *button)
{
    const std::vector<AgentMenuItem> items = menuItems();
    m_card.activate();
    popUpBelow(menuOnAgent(items, button), button);
}

void CardActions::searchPressed()
{
    m_card.activate();
    m_store.setOrderFocus(m_store.orderFocus.peek() + 1);
}

void CardActions::historyPressed()
{
    m_card.activate();
    if (m_widget)
        m_widget->performOnPage(QStringLiteral("history"));
}

void CardActions::freshPressed()
{
    m_card.activate();
    if (m_widget)
        m_widget->performOnPage(QStringLiteral("new"));
}

void CardActions::editFace()
{
    m_card.activate();
    m_store.editProfile(agent().id);
}

void CardActions::accountPressed(QWidget *target)
{
    const std::vector<AgentMenuItem> items = accountMenuItems();
    m_card.activate();
    popUpBelow(menuOnAgent(items, target), target);
}

std::vector<AgentMenuItem> CardActions::accountMenuItems() const
{
    const Agent &agent = this->agent();
    AgentMenuItem heading = AgentMenuItem::command(tr("Cuenta"), std::nullopt, {});
    heading.enabled = false;
    std::vector<AgentMenuItem> items{heading};
    const HeldCard self(*this);
    for (const Account &account : m_store.snapshot.peek().accounts) {
        const bool fits = (agent.kind == Agent::Kind::claude
                           && account.provider.value_or(Account::Provider::claude) == Account::Provider::claude)
            || (agent.kind == Agent::Kind::codex && account.provider == Account::Provider::codex);
        if (!fits)
            continue;
        const bool current = agent.accountId == account.id;
        const bool pending = agent.pendingAccount == account.id;
        const bool signedIn = account.auth && account.auth->loggedIn;
        AgentMenuItem item = AgentMenuItem::command(
            pending ? account.label + tr(" · al terminar el turno") : account.label, std::nullopt, [self, account] {
                if (self)
                    self->m_store.switchAccount(self->agent(), account);
            });
        // Only Claude agents switch accounts, and only to another signed-in one.
        item.enabled = agent.kind == Agent::Kind::claude && signedIn && !current && !pending;
        item.checked = current;
        items.push_back(std::move(item));
    }
    return items;
}

// ---- Commands ----

void CardActions::onCard(std::function<void()> command)
{
    const QString id = agent().id;
    const CanvasHost *board = m_store.canvas();
    if (m_store.page.peek() == Page::board && !m_card.isZoomedOut() && board && board->isOnScreen(id)) {
        command();
        return;
    }
    m_store.focus(id);
    later(kFlightDelayMs, std::move(command));
}

void CardActions::newConversation()
{
    const Agent &agent = this->agent();
    if (!AgentRules::hasConversations(agent) || !m_card.isLive())
        return;
    m_card.activate();
    if (!m_widget || !m_widget->performOnPage(QStringLiteral("new")))
        m_store.newConversation(agent);
}

void CardActions::showConversations(bool arrived)
{
    if (!AgentRules::hasConversations(agent()))
        return;
    if (!arrived && (m_card.isZoomedOut() || !m_widget || !m_widget->headerSeen())) {
        m_store.focus(agent().id);
        later(kFlightDelayMs, [this] { showConversations(true); });
        return;
    }
    if (m_card.isZoomedOut())
        return;
    m_card.activate();
    emit switcherWanted(!m_switcherShown);
}

void CardActions::setSwitcherShown(bool shown)
{
    if (m_switcherShown && !shown)
        m_sinceSwitcherClosed.start();
    m_switcherShown = shown;
}

void CardActions::openFile()
{
    onCard([this] { showFiles(); });
}

void CardActions::showFiles()
{
    if (!AgentRules::hasConversations(agent())) {
        m_store.services().desktop->beep();
        return;
    }
    // The files open in the conversation page, which lies in the widget.
    WidgetSite *widget = this->widget();
    if (!widget)
        return;
    if (m_card.face() != CardFace::visual)
        widget->showFace(CardFace::visual);
    m_card.activate();
    widget->focusBody();
    widget->performOnPage(QStringLiteral("files"));
}

void CardActions::resumeConversation(const QString &sessionID)
{
    const Agent &agent = this->agent();
    if (agent.sessionId == sessionID)
        return;
    m_store.attempt([agentID = agent.id, sessionID](Endpoint runner) {
        return api::resumeConversation(std::move(runner), agentID, sessionID);
    });
}

// ---- The shell drawer ----

void CardActions::toggleShell()
{
    // The drawer lies in the widget.
    WidgetSite *widget = this->widget();
    if (!widget)
        return;
    m_shellOpen = !m_shellOpen;
    if (m_shellOpen && !m_drawer) {
        auto *drawer = new ShellDrawer(platform::Paths::shown(agent().cwd), widget->surface());
        drawer->setObjectName(QStringLiteral("shellDrawer"));
        const QPointer self(this);
        drawer->onClose = [self] {
            if (self)
                self->toggleShell();
        };
        drawer->stackUnder(widget->shield());
        m_drawer = drawer;
        openShellSession();
    }
    if (m_drawer)
        m_drawer->setVisible(m_shellOpen && !m_card.isZoomedOut());
    m_card.activate();
    widget->layoutBody();
    if (m_shellOpen && m_drawer)
        takeKeyboard(m_drawer->terminal());
    else
        widget->focusBody();
}

QCoro::Task<> CardActions::openShellSession()
{
    const Endpoint runner = m_widget->endpoint();
    try {
        const std::optional<QString> session = co_await guarded(this, api::openShell(runner, agent().id));
        // A reply without a session leaves the drawer empty.
        if (session && m_drawer)
            m_drawer->attach(runner, *session);
    } catch (const OwnerGone &) {
    } catch (const std::exception &error) {
        m_store.setProblem(userMessage(error));
    }
}

// ---- Making room for a file ----

QSizeF CardActions::presentSize() const
{
    if (const auto home = m_card.home())
        return home->size();
    if (const auto target = m_card.settleTarget())
        return target->size();
    return m_card.frame().size();
}

QPointF CardActions::presentOrigin() const
{
    if (const auto target = m_card.settleTarget())
        return target->topLeft();
    return m_card.frame().topLeft();
}

void CardActions::fileSheet(bool open)
{
    const QSizeF present = presentSize();
    int wait = 0;
    if (open) {
        const std::optional<QSizeF> grown = CardGestures::sheetSize(present);
        if (m_card.home() || m_sizeBeforeSheet || !grown)
            return;
        m_sizeBeforeSheet = present;
        m_sizeForSheet = grown;
        m_card.settle(QRectF(presentOrigin(), *grown), true, true);
        wait = 520;
    } else {
        if (!m_sizeBeforeSheet)
            return;
        // A size the user chose meanwhile is kept.
        if (m_sizeForSheet && present == *m_sizeForSheet) {
            if (const auto home = m_card.home()) {
                // An expanded card gets its size back where it returns to: its place on the
                // board, not the expanded frame.
                const QRectF back(home->topLeft(), *m_sizeBeforeSheet);
                m_card.setHome(back);
                m_store.place(agent().id, CardNode::runnerFrame(back));
            } else {
                m_card.settle(QRectF(presentOrigin(), *m_sizeBeforeSheet), true, false);
            }
        }
        m_sizeBeforeSheet.reset();
        m_sizeForSheet.reset();
        wait = 260;
    }
    later(wait, [this] {
        CanvasHost *board = m_store.canvas();
        if (!board)
            return;
        board->tidyUp({});
        const QString id = agent().id;
        if (m_store.focusedAgentID.peek() == id)
            board->fly(id, std::nullopt, false);
    });
}

// ---- Far buttons ----

void CardActions::farPressed(FarAction action)
{
    const Agent &agent = this->agent();
    switch (action) {
    case FarAction::peek:
    case FarAction::answer:
        m_store.setSelectedAgentID(agent.id);
        m_store.setPeekID(agent.id);
        break;
    case FarAction::retry:
        if (isLive(agent.status))
            m_store.order(agent.id, tr("Sigue donde te quedaste."));
        else
            m_store.resume(agent);
        break;
    case FarAction::open: toggleFocus(); break;
    }
}

} // namespace corvane
