// A seeded walk through the real window: the actions a user takes, one after another in a random
// order (select, click a header, drag a header or a grip and let go anywhere, double-click, zoom,
// Escape, sheets and popovers, servers, minimising, dropped streams, archiving, pages, the inbox's
// keys), with real pointer and key events, against state runners with their request logs. After
// every step it checks what must always hold. A failing walk prints its seed and the steps that
// reproduce it.
//
//   CORVANE_WALK_SEED=N       walks from seed N alone (WindowWalk.TheSeedAsked)
//   CORVANE_WALK_STEPS=N      steps of each walk (100)
//   CORVANE_WALK_SHRINK=1     a failing walk is replayed without ever more of its steps and the
//                             shortest that still fails is printed (minutes)
//   CORVANE_WALK_TELL=1       prints each step as it is taken

#include "board/BoardCanvas.h"
#include "card/CardNode.h"
#include "card/CardWidget.h"
#include "card/DragStrip.h"
#include "platform/Defaults.h"
#include "sessions/SidebarSections.h"
#include "shell/AppDelegate.h"
#include "shell/CorvaneApp.h"
#include "shell/InboxCard.h"
#include "shell/InboxPage.h"
#include "shell/MainToolbar.h"
#include "shell/RootView.h"
#include "sidebar/Sidebar.h"
#include "sidebar/SidebarHeaderViews.h"
#include "sidebar/TreeView.h"
#include "store/BoardLayout.h"
#include "support/AppWindowTest.h"
#include "support/FakeRunner.h"
#include "support/ScreensFolder.h"
#include "support/TextCheck.h"
#include "support/Wait.h"
#include "support/state/RunnerControl.h"
#include "support/state/StateRunner.h"
#include "support/walk/StandInWindowManager.h"
#include "support/walk/UserHands.h"
#include "support/walk/WalkPlan.h"
#include "term/TermView.h"
#include "ui/KeyboardFollowsView.h"
#include "ui/Keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMessageBox>
#include <QNetworkReply>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>

using namespace std::chrono_literals;

namespace corvane::test {
namespace {

const QString localName = QStringLiteral("Este equipo");
const QString remoteName = QStringLiteral("Remoto");
const QString keylessName = QStringLiteral("Sin clave");

// The walk's state for a runner whose ids start with `prefix`: a remote runner's agents are not
// the local one's, so a card of the runner left behind shows as one.
QJsonObject walkState(const QString &prefix)
{
    QFile file(QStringLiteral(CORVANE_STATES_DIR "/walk.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
    if (prefix.isEmpty())
        return state;
    QJsonObject snapshot = state[QStringLiteral("snapshot")].toObject();
    QJsonArray agents;
    for (const QJsonValue &each : snapshot[QStringLiteral("agents")].toArray()) {
        QJsonObject agent = each.toObject();
        agent[QStringLiteral("id")] = prefix + agent[QStringLiteral("id")].toString();
        agent[QStringLiteral("name")] = agent[QStringLiteral("name")].toString() + QStringLiteral(" remoto");
        agents.append(agent);
    }
    snapshot[QStringLiteral("agents")] = agents;
    state[QStringLiteral("snapshot")] = snapshot;
    state.remove(QStringLiteral("terminals"));
    return state;
}

// Every text of a state: the names, paths, commands and addresses the window may cut with "…".
void collectTexts(const QJsonValue &value, QStringList &texts)
{
    if (value.isString()) {
        texts << value.toString();
    } else if (value.isArray()) {
        for (const QJsonValue &each : value.toArray())
            collectTexts(each, texts);
    } else if (value.isObject()) {
        for (const QJsonValue &each : value.toObject())
            collectTexts(each, texts);
    }
}

void writeJson(const QString &path, const QJsonObject &object)
{
    QSaveFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(object).toJson());
    EXPECT_TRUE(file.commit());
}

QString lastLines(const QString &path, int count)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return lines.mid(std::max<qsizetype>(0, lines.size() - count)).join(u'\n');
}

QString text(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool within(const QWidget *widget, const QWidget *ancestor)
{
    for (const QWidget *each = widget; each; each = each->parentWidget())
        if (each == ancestor)
            return true;
    return false;
}

// An action of the walk: when a user can take it, and how; it returns the line that tells what
// it did, with every choice it made (or nothing when, on a closer look, it could not be taken).
struct Action {
    QString name;
    int weight;
    std::function<bool()> possible;
    std::function<std::optional<QString>(std::mt19937 &)> take;
};

// What must hold after every step: a check returns what is wrong, if anything.
struct Check {
    QString name;
    std::function<std::optional<QString>()> fault;
};

// How a walk ended.
struct Outcome {
    QList<WalkStep> steps; // taken, in order
    QStringList lines; // what each step did
    std::optional<QString> check; // the check that failed, if one did
    QString fault;
};

class WindowWalk : public AppWindowTest {
protected:
    WindowWalk() : m_localRunner("CORVANE_RUNNER", runnerScript()) {}
    ~WindowWalk() override { end(); }

    // Walks `count` steps from `seed`, or the steps given, in a window started afresh.
    Outcome walk(quint32 seed, int count);
    Outcome replay(const QList<WalkStep> &steps);
    // Fails the test with the walk's story when it found a fault; shortens it first when asked.
    void report(quint32 seed, const Outcome &outcome);

private:
    QString runnerScript();
    void begin();
    void end();
    void buildActions();
    void buildChecks();
    std::optional<QString> takeStep(const WalkStep &step);
    std::optional<std::pair<QString, QString>> firstFault();
    void settle();
    // The window in front (a sheet or alert, else the main window) has the keyboard, as a window
    // manager keeps it.
    void frontTakesKeyboard() const;

    // ---- The window as the user sees it ----
    BoardCanvas *board() const { return store ? dynamic_cast<BoardCanvas *>(store->canvas()) : nullptr; }
    bool minimised() const { return m_minimised; }
    QWidget *popup() const { return QApplication::activePopupWidget(); }
    QWidget *modal() const;
    bool onBoard() const;
    // The main window takes the pointer: shown, and nothing over it.
    bool windowFree() const { return !m_minimised && !popup() && !modal(); }
    QList<CardWidget *> cardsInView() const;
    // A point of `target` that the pointer reaches on it (nothing covers it there), in its
    // window's coordinates; none when none of a few tries does.
    std::optional<QPoint> reachable(const QWidget *target, std::mt19937 &random, QRect area = {}) const;
    CardWidget *someCard(std::mt19937 &random) const;
    QString named(const CardWidget *card) const;
    // The strip of the card's header that takes the pointer.
    static QWidget *header(const CardWidget *card);
    // Where a drag lets go, in the main window's coordinates: on the board, over the toolbar or
    // the sidebar, or outside the window.
    std::pair<QPoint, QString> somewhereToLetGo(std::mt19937 &random) const;
    // Lets go anywhere, with something else happening now and then while the button is down.
    std::optional<QString> drag(QWidget *handle, const QString &what, std::mt19937 &random);
    // The keys of a command as the user presses them: its terminal keys while a terminal has
    // the keyboard.
    void press(const QKeySequence &keys);
    std::optional<QString> chooseServer(const QString &name);
    std::optional<RunnerControl> currentRunner() const;
    bool runnerUp(const QString &name) const;
    std::optional<QString> framesFault();
    std::optional<QString> connectionFault();
    std::optional<QString> abandonedFault();
    std::optional<QString> grabFault() const;
    std::optional<QString> inboxFault() const;
    std::optional<QString> keyboardFault() const;

    QTemporaryDir m_place;
    ScopedEnv m_localRunner;
    std::unique_ptr<CorvaneApp> m_app;
    std::unique_ptr<FakeRunner> m_remote;
    std::unique_ptr<StateRunner> m_remoteState;
    std::optional<Endpoint> m_localEndpoint;
    QUuid m_remoteID;
    QUuid m_keylessID;
    UserHands m_hands;
    bool m_minimised = false;
    // When each runner's refused channels are let through again.
    QHash<QString, QDeadlineTimer> m_down;
    QList<Action> m_actions;
    QList<Check> m_checks;
    QStringList m_texts; // of the states served
    int m_run = 0;
};

QString WindowWalk::runnerScript()
{
    // The local runner the application starts is the state runner, with its request log.
    const QString script = m_place.filePath(QStringLiteral("runner"));
    QFile file(script);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("#!/bin/sh\nexec '%1' --state '%2' --request-log '%3' \"$@\"\n")
                   .arg(QStringLiteral(CORVANE_TEST_RUNNER), m_place.filePath(QStringLiteral("local.json")),
                        m_place.filePath(QStringLiteral("local.log")))
                   .toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return script;
}

void WindowWalk::begin()
{
    ++m_run;
    // Every walk starts from the same place: fresh preferences, states and logs.
    defaults.useFile(m_place.filePath(QStringLiteral("Corvane-%1.ini").arg(m_run)));
    for (const char *key : {"welcomeShown", "layoutGuideShown", "accessIntroShown"})
        defaults.setBoolean(QString::fromLatin1(key), true);
    // Terminal faces: the conversation page would load the browser on every card.
    defaults.setString(QStringLiteral("defaultFace"), QStringLiteral("terminal"));
    BoardLayouts::store(defaults, BoardLayout::free);
    QFile::remove(m_place.filePath(QStringLiteral("local.log")));
    QFile::remove(m_place.filePath(QStringLiteral("remote.log")));
    m_texts.clear();
    for (const auto &[file, prefix] : {std::pair("local.json", ""), std::pair("remote.json", "r")}) {
        const QJsonObject state = walkState(QString::fromLatin1(prefix));
        writeJson(m_place.filePath(QString::fromLatin1(file)), state);
        collectTexts(state, m_texts);
    }
    restart();

    m_remote = std::make_unique<FakeRunner>(QStringLiteral("clave-remota"));
    m_remoteState = std::make_unique<StateRunner>(*m_remote, m_place.filePath(QStringLiteral("remote.json")),
                                                  m_place.filePath(QStringLiteral("remote.log")));
    m_remoteID = addServer(m_remote->base().toString(), m_remote->token(), remoteName);
    // A server whose key was never saved; nothing listens at its address either.
    m_keylessID = addServer(QStringLiteral("http://127.0.0.1:9"), std::nullopt, keylessName);

    m_app = startApp();
    ASSERT_TRUE(store->endpoint.peek());
    // The walk's own line to the runner, outside the window's connection: it still answers once
    // the window has left this runner for another.
    m_localEndpoint = store->endpoint.peek()->within(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    StandInWindowManager::focus(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    m_minimised = false;
    m_down.clear();
    m_hands = {};
    buildActions();
    buildChecks();
    settle();
}

void WindowWalk::end()
{
    if (!m_app)
        return;
    if (QWidget *open = popup())
        open->close();
    m_app->delegate().terminate();
    m_app.reset();
    window = nullptr;
    m_remoteState.reset();
    m_remote.reset();
}

void WindowWalk::settle()
{
    runQueued();
    frontTakesKeyboard();
    waitUntilStill(5s);
    if (BoardCanvas *canvas = board()) {
        waitUntil([&] { return !canvas->camera().moving(); }, 5s);
        // Cards on view stand as pictures of themselves while the camera moves, and paint
        // live again, laid out anew, once it rests.
        waitUntil(
            [&] {
                return std::ranges::none_of(
                    canvas->widgets(), [](const CardWidget *card) { return card->isVisible() && card->isFrozen(); });
            },
            5s);
    }
}

void WindowWalk::frontTakesKeyboard() const
{
    // As a window manager does, the stand-in gives the keyboard to a sheet or alert as it shows,
    // and back to the main window once it has gone.
    if (m_minimised || popup())
        return;
    QWidget *front = modal() ? modal()->window() : window;
    if (front->isVisible() && !front->isActiveWindow()
        && waitUntil([&] { return front->windowHandle() && front->windowHandle()->isExposed(); }, 3s)) {
        StandInWindowManager::focus(front);
        waitUntil([&] { return front->isActiveWindow(); }, 3s);
    }
}

QWidget *WindowWalk::modal() const
{
    if (QWidget *shown = QApplication::activeModalWidget())
        return shown;
    if (window && window->sheet() && window->sheet()->isVisible())
        return window->sheet();
    if (window && window->problemAlert() && window->problemAlert()->isVisible())
        return window->problemAlert();
    return nullptr;
}

bool WindowWalk::onBoard() const
{
    return store->page.peek() == Page::board && !store->overview.peek() && board() && board()->isVisible();
}

QList<CardWidget *> WindowWalk::cardsInView() const
{
    QList<CardWidget *> cards;
    if (!onBoard())
        return cards;
    for (CardWidget *card : board()->widgets())
        if (card->isVisible() && board()->rect().intersects(card->geometry()))
            cards << card;
    std::sort(cards.begin(), cards.end(), [](const CardWidget *a, const CardWidget *b) { return a->id() < b->id(); });
    return cards;
}

std::optional<QPoint> WindowWalk::reachable(const QWidget *target, std::mt19937 &random, QRect area) const
{
    if (!target || !target->isVisible())
        return std::nullopt;
    QWidget *top = target->window();
    QRect inside = area.isNull() ? target->rect() : area;
    // What of it shows inside its window.
    inside &= QRect(target->mapFrom(top, QPoint()), top->size());
    if (inside.width() < 3 || inside.height() < 3)
        return std::nullopt;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QPoint local(std::uniform_int_distribution(inside.left() + 1, inside.right() - 1)(random),
                           std::uniform_int_distribution(inside.top() + 1, inside.bottom() - 1)(random));
        const QPoint at = target->mapTo(top, local);
        if (within(top->childAt(at), target))
            return at;
    }
    return std::nullopt;
}

CardWidget *WindowWalk::someCard(std::mt19937 &random) const
{
    const QList<CardWidget *> cards = cardsInView();
    return cards.isEmpty() ? nullptr : cards[std::uniform_int_distribution<qsizetype>(0, cards.size() - 1)(random)];
}

QWidget *WindowWalk::header(const CardWidget *card)
{
    for (DragStrip *strip : card->findChildren<DragStrip *>(Qt::FindDirectChildrenOnly))
        if (!qobject_cast<ResizeGrip *>(strip))
            return strip;
    return nullptr;
}

QString WindowWalk::named(const CardWidget *card) const
{
    return QStringLiteral("«%1» (%2)").arg(card->model().agent().name, card->id());
}

std::pair<QPoint, QString> WindowWalk::somewhereToLetGo(std::mt19937 &random) const
{
    const auto pick = [&random](int from, int to) { return std::uniform_int_distribution(from, to)(random); };
    const auto pointIn = [&](const QWidget *widget) {
        const QRect area(widget->mapTo(window, QPoint()), widget->size());
        return QPoint(pick(area.left() + 2, area.right() - 2), pick(area.top() + 2, area.bottom() - 2));
    };
    switch (pick(0, 4)) {
    case 0: return {pointIn(window->toolbar()), QStringLiteral("over the toolbar")};
    case 1:
        if (const auto *sidebar = window->findChild<Sidebar *>(); sidebar && sidebar->isVisible())
            return {pointIn(sidebar), QStringLiteral("over the sidebar")};
        [[fallthrough]];
    case 2: {
        // Beyond an edge of the window, as far as a hand goes.
        const QSize size = window->size();
        const int edge = pick(0, 3);
        const int away = pick(8, 200);
        const QPoint at = edge == 0 ? QPoint(-away, pick(0, size.height()))
            : edge == 1             ? QPoint(size.width() + away, pick(0, size.height()))
            : edge == 2             ? QPoint(pick(0, size.width()), -away)
                                    : QPoint(pick(0, size.width()), size.height() + away);
        return {at, QStringLiteral("outside the window")};
    }
    default: return {pointIn(board()), QStringLiteral("on the board")};
    }
}

std::optional<QString> WindowWalk::drag(QWidget *handle, const QString &what, std::mt19937 &random)
{
    const std::optional<QPoint> from = reachable(handle, random);
    if (!from)
        return std::nullopt;
    const auto [to, where] = somewhereToLetGo(random);
    const int steps = std::uniform_int_distribution(1, 5)(random);
    // Now and then something else happens while the button is down.
    const int meanwhile = std::uniform_int_distribution(0, 9)(random);
    m_hands.press(window->windowHandle(), *from);
    QString line = QStringLiteral("drag %1 in %2 moves and let go %3").arg(what).arg(steps).arg(where);
    for (int step = 1; step <= steps; ++step) {
        m_hands.moveTo(*from + (to - *from) * step / steps);
        if (step == steps / 2 + 1) {
            if (meanwhile == 0) {
                press(QKeySequence(Qt::Key_Escape));
                line += QStringLiteral(", Escape pressed halfway");
            } else if (meanwhile == 1) {
                const std::optional<RunnerControl> runner = currentRunner();
                if (runner)
                    runner->dropStreams(0ms);
                line += QStringLiteral(", the runner's streams dropped halfway");
            }
        }
        runQueued();
    }
    m_hands.release(to);
    return line + QStringLiteral(" (%1,%2 → %3,%4)").arg(from->x()).arg(from->y()).arg(to.x()).arg(to.y());
}

void WindowWalk::press(const QKeySequence &keys)
{
    const bool inTerminalNow = qobject_cast<const platform::TermView *>(QApplication::focusWidget());
    m_hands.key(inTerminalNow ? inTerminal(keys) : keys);
}

std::optional<QString> WindowWalk::chooseServer(const QString &name)
{
    auto *picker = window->findChild<ConnectionPicker *>();
    if (!picker || !picker->isVisible())
        return std::nullopt;
    m_hands.click(picker);
    QMenu *menu = nullptr;
    if (!waitUntil([&] { return (menu = qobject_cast<QMenu *>(popup())); }, 5s))
        return std::nullopt;
    if (!m_hands.choose(menu, name)) {
        menu->close();
        return std::nullopt;
    }
    return QStringLiteral("choose «%1» in the connection picker").arg(name);
}

std::optional<RunnerControl> WindowWalk::currentRunner() const
{
    const std::optional<QUuid> server = store->serverID.peek();
    if (!server)
        return RunnerControl(*m_localEndpoint);
    if (*server == m_remoteID)
        return RunnerControl(m_remote->endpoint());
    return std::nullopt;
}

bool WindowWalk::runnerUp(const QString &name) const
{
    return !m_down.contains(name) || m_down.value(name).hasExpired();
}

void WindowWalk::buildActions()
{
    const auto always = [] { return true; };
    const auto withCard = [this] { return windowFree() && !cardsInView().isEmpty(); };
    m_actions = {
        {QStringLiteral("click a card"), 3, withCard,
         [this](std::mt19937 &random) -> std::optional<QString> {
             CardWidget *card = someCard(random);
             const int header = int(CardWidget::kHeaderHeight * card->zoom());
             const std::optional<QPoint> at = reachable(card, random, card->rect().adjusted(0, header, 0, 0));
             if (!at)
                 return std::nullopt;
             m_hands.click(window->windowHandle(), *at);
             return QStringLiteral("click the body of %1 at %2,%3").arg(named(card)).arg(at->x()).arg(at->y());
         }},
        {QStringLiteral("click a header"), 3, withCard,
         [this](std::mt19937 &random) -> std::optional<QString> {
             CardWidget *card = someCard(random);
             const std::optional<QPoint> at = reachable(header(card), random);
             if (!at)
                 return std::nullopt;
             m_hands.click(window->windowHandle(), *at);
             return QStringLiteral("click the header of %1").arg(named(card));
         }},
        {QStringLiteral("double-click a header"), 2, withCard,
         [this](std::mt19937 &random) -> std::optional<QString> {
             CardWidget *card = someCard(random);
             const std::optional<QPoint> at = reachable(header(card), random);
             if (!at)
                 return std::nullopt;
             m_hands.doubleClick(window->windowHandle(), *at);
             return QStringLiteral("double-click the header of %1").arg(named(card));
         }},
        {QStringLiteral("drag a header"), 4, withCard,
         [this](std::mt19937 &random) -> std::optional<QString> {
             CardWidget *card = someCard(random);
             return drag(header(card), QStringLiteral("the header of ") + named(card), random);
         }},
        {QStringLiteral("drag a grip"), 4, withCard,
         [this](std::mt19937 &random) -> std::optional<QString> {
             CardWidget *card = someCard(random);
             // The grip, or its twin over the terminal (OverlaySplit).
             QList<ResizeGrip *> grips;
             for (ResizeGrip *grip : card->findChildren<ResizeGrip *>())
                 if (grip->isVisible())
                     grips << grip;
             if (grips.isEmpty())
                 return std::nullopt;
             ResizeGrip *grip = grips[std::uniform_int_distribution<qsizetype>(0, grips.size() - 1)(random)];
             const bool twin = grip->parentWidget() != card;
             return drag(grip,
                         QStringLiteral("the grip%1 of %2")
                             .arg(twin ? QStringLiteral(" (over the terminal)") : QString(), named(card)),
                         random);
         }},
        {QStringLiteral("zoom"), 2, [this] { return windowFree() && onBoard(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             const QList<std::pair<QKeySequence, QString>> keys{
                 {QKeySequence(Qt::CTRL | Qt::Key_Equal), QStringLiteral("zoom in")},
                 {QKeySequence(Qt::CTRL | Qt::Key_Minus), QStringLiteral("zoom out")},
                 {QKeySequence(Qt::CTRL | Qt::Key_1), QStringLiteral("actual size")},
                 {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_0), QStringLiteral("fit the board")}};
             const auto &[sequence, name] = keys[std::uniform_int_distribution<qsizetype>(0, keys.size() - 1)(random)];
             press(sequence);
             return QStringLiteral("%1 (%2)").arg(name, sequence.toString());
         }},
        {QStringLiteral("Escape"), 2, [this] { return !m_minimised; },
         [this](std::mt19937 &) -> std::optional<QString> {
             press(QKeySequence(Qt::Key_Escape));
             return QStringLiteral("press Escape");
         }},
        {QStringLiteral("Return"), 1, [this] { return !m_minimised && !modal(); },
         [this](std::mt19937 &) -> std::optional<QString> {
             m_hands.key(QKeySequence(Qt::Key_Return));
             return QStringLiteral("press Return");
         }},
        {QStringLiteral("open a sheet"), 2, [this] { return windowFree(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             const QList<std::pair<QKeySequence, QString>> keys{
                 {QKeySequence(Qt::CTRL | Qt::Key_N), QStringLiteral("new agent")},
                 {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), QStringLiteral("new terminal")},
                 {QKeySequence(Qt::CTRL | Qt::Key_Slash), QStringLiteral("keyboard shortcuts")}};
             const auto &[sequence, name] = keys[std::uniform_int_distribution<qsizetype>(0, keys.size() - 1)(random)];
             press(sequence);
             waitUntil([this] { return modal() != nullptr; }, 3s);
             return QStringLiteral("open the %1 sheet (%2)").arg(name, sequence.toString());
         }},
        {QStringLiteral("close a sheet"), 6, [this] { return !m_minimised && !popup() && modal(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             QWidget *sheet = modal();
             const QString kind = QString::fromLatin1(sheet->metaObject()->className());
             // By its button when it has one the user would take, else by Escape.
             for (QPushButton *button : sheet->findChildren<QPushButton *>()) {
                 const QString label = button->text().remove(u'&');
                 if (button->isVisible() && button->isEnabled()
                     && (label == u"Cancelar" || label == u"Entendido" || label == u"Cerrar" || label == u"Listo")
                     && std::uniform_int_distribution(0, 1)(random) == 0) {
                     m_hands.click(button);
                     return QStringLiteral("click «%1» on the %2").arg(label, kind);
                 }
             }
             m_hands.key(QKeySequence(Qt::Key_Escape));
             return QStringLiteral("press Escape on the %1").arg(kind);
         }},
        {QStringLiteral("open a popover"), 2, [this] { return windowFree(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             switch (std::uniform_int_distribution(0, 2)(random)) {
             case 0:
                 press(QKeySequence(Qt::CTRL | Qt::Key_K));
                 return QStringLiteral("open the command palette (Ctrl+K)");
             case 1:
                 if (CardWidget *card = someCard(random)) {
                     for (QAbstractButton *more : card->findChildren<QAbstractButton *>()) {
                         if (more->toolTip() != u"Más acciones")
                             continue;
                         if (const std::optional<QPoint> at = reachable(more, random)) {
                             m_hands.click(window->windowHandle(), *at);
                             return QStringLiteral("open the menu of %1").arg(named(card));
                         }
                     }
                 }
                 [[fallthrough]];
             default:
                 for (QToolButton *button : window->toolbar()->findChildren<QToolButton *>()) {
                     if (button->text() != u"Apariencia" || !button->isVisible())
                         continue;
                     m_hands.click(button);
                     return QStringLiteral("open «Apariencia» in the toolbar");
                 }
                 return std::nullopt;
             }
         }},
        {QStringLiteral("close a popover"), 5, [this] { return popup() != nullptr; },
         [this](std::mt19937 &random) -> std::optional<QString> {
             QWidget *open = popup();
             const QString kind = QString::fromLatin1(open->metaObject()->className());
             if (std::uniform_int_distribution(0, 1)(random) == 0) {
                 m_hands.key(QKeySequence(Qt::Key_Escape));
                 return QStringLiteral("press Escape on the %1").arg(kind);
             }
             // A click elsewhere, which a popup takes to close.
             const QPoint away = open->mapFromGlobal(window->mapToGlobal(QPoint(8, window->height() - 8)));
             m_hands.click(open->windowHandle(), away);
             return QStringLiteral("click beside the %1").arg(kind);
         }},
        {QStringLiteral("archive"), 1, withCard,
         [this](std::mt19937 &random) -> std::optional<QString> {
             CardWidget *card = someCard(random);
             for (QAbstractButton *more : card->findChildren<QAbstractButton *>()) {
                 if (more->toolTip() != u"Más acciones")
                     continue;
                 const std::optional<QPoint> at = reachable(more, random);
                 if (!at)
                     return std::nullopt;
                 const QString name = named(card);
                 m_hands.click(window->windowHandle(), *at);
                 QMenu *menu = nullptr;
                 if (!waitUntil([&] { return (menu = qobject_cast<QMenu *>(popup())); }, 3s))
                     return std::nullopt;
                 if (!m_hands.choose(menu, QStringLiteral("Archivar"))) {
                     menu->close();
                     return std::nullopt;
                 }
                 return QStringLiteral("archive %1 from its menu").arg(name);
             }
             return std::nullopt;
         }},
        {QStringLiteral("bring back"), 1,
         [this] {
             const auto *archived = window->findChild<ArchivedSection *>();
             return windowFree() && archived && archived->isVisible();
         },
         [this](std::mt19937 &random) -> std::optional<QString> {
             auto *archived = window->findChild<ArchivedSection *>();
             QList<QPushButton *> rows;
             for (QPushButton *row : archived->findChildren<QPushButton *>())
                 if (row->isVisible() && row->toolTip() == u"Traer de vuelta al tablero")
                     rows << row;
             if (rows.isEmpty()) {
                 const std::optional<QPoint> header = reachable(archived, random, QRect(0, 0, archived->width(), 24));
                 if (!header)
                     return std::nullopt;
                 m_hands.click(window->windowHandle(), *header);
                 return QStringLiteral("unfold «Archivados» in the sidebar");
             }
             QPushButton *row = rows[std::uniform_int_distribution<qsizetype>(0, rows.size() - 1)(random)];
             const std::optional<QPoint> at = reachable(row, random);
             if (!at)
                 return std::nullopt;
             const QString name = row->text();
             m_hands.click(window->windowHandle(), *at);
             return QStringLiteral("bring back «%1» from «Archivados»").arg(name);
         }},
        {QStringLiteral("open a page"), 2,
         [this] {
             const auto *sidebar = window->findChild<Sidebar *>();
             return windowFree() && sidebar && sidebar->isVisible();
         },
         [this](std::mt19937 &random) -> std::optional<QString> {
             TreeView *tree = window->findChild<Sidebar *>()->tree();
             QList<int> pages;
             for (int row = 0; row < tree->rows().size(); ++row)
                 if (tree->rows()[row].kind == TreeRow::Kind::page
                     && !(tree->rows()[row].nav == NavRow::page(Page::activity)))
                     pages << row;
             if (pages.isEmpty())
                 return std::nullopt;
             const int row = pages[std::uniform_int_distribution<qsizetype>(0, pages.size() - 1)(random)];
             const std::optional<QPoint> at = reachable(tree->viewport(), random, tree->rowRect(row));
             if (!at)
                 return std::nullopt;
             m_hands.click(window->windowHandle(), *at);
             return QStringLiteral("open «%1» in the sidebar").arg(tree->rowName(row));
         }},
        {QStringLiteral("inbox arrows"), 4,
         [this] { return !m_minimised && !modal() && !popup() && store->page.peek() == Page::inbox; },
         [this](std::mt19937 &random) -> std::optional<QString> {
             const bool down = std::uniform_int_distribution(0, 3)(random) > 0;
             const int times = std::uniform_int_distribution(1, 4)(random);
             for (int time = 0; time < times; ++time)
                 m_hands.key(QKeySequence(down ? Qt::Key_Down : Qt::Key_Up));
             return QStringLiteral("press %1 %2 times")
                 .arg(down ? QStringLiteral("Down") : QStringLiteral("Up"))
                 .arg(times);
         }},
        {QStringLiteral("inbox answer"), 1,
         [this] { return !m_minimised && !modal() && !popup() && store->page.peek() == Page::inbox; },
         [this](std::mt19937 &) -> std::optional<QString> {
             m_hands.key(QKeySequence(Qt::CTRL | Qt::Key_Return));
             return QStringLiteral("press Ctrl+Return");
         }},
        {QStringLiteral("switch servers"), 2, [this] { return windowFree(); },
         [this](std::mt19937 &random) -> std::optional<QString> {
             const QStringList names{localName, remoteName, keylessName};
             return chooseServer(names[std::uniform_int_distribution<qsizetype>(0, names.size() - 1)(random)]);
         }},
        {QStringLiteral("minimise"), 1, [this] { return !m_minimised && !m_hands.holding(); },
         [this](std::mt19937 &) -> std::optional<QString> {
             StandInWindowManager::minimise(window);
             m_minimised = true;
             waitUntil([this] { return !window->windowHandle()->isExposed(); }, 3s);
             return QStringLiteral("minimise the window");
         }},
        {QStringLiteral("restore"), 3, [this] { return m_minimised; },
         [this](std::mt19937 &) -> std::optional<QString> {
             StandInWindowManager::restore(window);
             m_minimised = false;
             waitUntil([this] { return window->windowHandle()->isExposed(); }, 5s);
             StandInWindowManager::focus(window);
             waitUntil([this] { return window->isActiveWindow(); }, 3s);
             return QStringLiteral("restore the window");
         }},
        {QStringLiteral("drop the streams"), 1, always,
         [this](std::mt19937 &random) -> std::optional<QString> {
             const std::optional<RunnerControl> runner = currentRunner();
             if (!runner)
                 return std::nullopt;
             const QList<std::chrono::milliseconds> downs{0ms, 300ms, 1500ms};
             const auto down = downs[std::uniform_int_distribution<qsizetype>(0, downs.size() - 1)(random)];
             runner->dropStreams(down);
             const QString name = store->connectionName();
             m_down.insert(name, QDeadlineTimer(down));
             return QStringLiteral("the runner of «%1» drops its streams for %2 ms").arg(name).arg(down.count());
         }},
    };
}

void WindowWalk::buildChecks()
{
    m_checks = {
        {QStringLiteral("connected"), [this] { return connectionFault(); }},
        {QStringLiteral("frames"), [this] { return framesFault(); }},
        {QStringLiteral("nothing held"), [this] { return grabFault(); }},
        {QStringLiteral("abandoned choices"), [this] { return abandonedFault(); }},
        {QStringLiteral("texts whole"),
         [this]() -> std::optional<QString> {
             if (m_minimised)
                 return std::nullopt;
             TextCheck check;
             if (board())
                 check.pans << board()->document();
             check.data = m_texts;
             const QStringList faults = check.faults(window);
             return faults.isEmpty() ? std::nullopt : std::optional(faults.join(u'\n'));
         }},
        {QStringLiteral("inbox mark in sight"), [this] { return inboxFault(); }},
        {QStringLiteral("keyboard"), [this] { return keyboardFault(); }},
    };
}

std::optional<QString> WindowWalk::connectionFault()
{
    auto *picker = window->findChild<ConnectionPicker *>();
    const QString name = store->connectionName();
    const std::optional<QUuid> server = store->serverID.peek();
    const bool keyless = server == m_keylessID;
    // A runner that answers is reached within a few seconds of answering; the server without a
    // key shows its own failure.
    const QString wanted = keyless ? QStringLiteral("Sin conexión") : QStringLiteral("Conectada");
    waitUntil([&] { return runnerUp(name); }, 5s);
    if (waitUntil([&] { return picker->stateText() == wanted; }, 6s))
        return std::nullopt;
    return QStringLiteral("«%1» reads «%2», not «%3», seconds after its runner answers")
        .arg(name, picker->stateText(), wanted);
}

std::optional<QString> WindowWalk::framesFault()
{
    const std::optional<RunnerControl> runner = currentRunner();
    if (!runner || !board() || store->phase.peek() != Phase::ready())
        return std::nullopt;
    QString fault;
    // A gesture that ended settles, and the runner's answer comes back, within a few seconds.
    for (int attempt = 0; attempt < 30; ++attempt) {
        fault.clear();
        const std::optional<QHash<QString, QRectF>> stored = runner->frames();
        if (!stored)
            return QStringLiteral("the runner does not answer");
        for (const CardNode *card : board()->cardNodes()) {
            if (!stored->contains(card->id())) {
                fault += QStringLiteral("%1 shows, which its runner does not have\n").arg(card->id());
                continue;
            }
            if (card->isGrabbed() || card->settleTarget()) {
                fault += QStringLiteral("%1 is still held\n").arg(card->id());
                continue;
            }
            const QRectF shown = CardNode::runnerFrame(card->home().value_or(card->frame()));
            if (shown != stored->value(card->id()))
                fault += QStringLiteral("%1 shows %2, its runner stores %3\n")
                             .arg(card->id(), text(shown), text(stored->value(card->id())));
        }
        if (fault.isEmpty())
            return std::nullopt;
        runPast(100ms);
    }
    return fault.trimmed();
}

std::optional<QString> WindowWalk::grabFault() const
{
    if (m_hands.holding())
        return std::nullopt;
    QStringList held;
    if (board()) {
        for (const CardNode *card : board()->cardNodes())
            if (card->model().grab().byPointer())
                held << card->id() + QStringLiteral(" is still dragged");
    }
    if (!popup() && QWidget::mouseGrabber())
        held << QStringLiteral("%1 holds the pointer").arg(QWidget::mouseGrabber()->metaObject()->className());
    return held.isEmpty() ? std::nullopt : std::optional(held.join(u'\n'));
}

std::optional<QString> WindowWalk::abandonedFault()
{
    const std::optional<QUuid> server = store->serverID.peek();
    QList<std::pair<QString, RunnerControl>> left;
    if (server)
        left.append({localName, RunnerControl(*m_localEndpoint)});
    if (server != m_remoteID)
        left.append({remoteName, RunnerControl(m_remote->endpoint())});
    QString fault;
    for (const auto &[name, control] : left) {
        // clang 14 captures no structured binding in a lambda.
        const RunnerControl &runner = control;
        std::optional<int> open;
        // Closing a channel takes the runner a moment to see, longer on a busy machine.
        waitUntil([&] { return (open = runner.streams()) == 0; }, 10s);
        if (open != 0)
            fault += QStringLiteral("«%1», no longer chosen, still has %2 channels of the window open\n")
                         .arg(name)
                         .arg(open.value_or(-1));
    }
    // Nor a request still on its way to a runner left behind.
    const QUrl current = store->endpoint.peek() ? store->endpoint.peek()->base() : QUrl();
    for (const QNetworkReply *reply : Endpoint::network().findChildren<QNetworkReply *>()) {
        if (!reply->isFinished() && reply->url().port() != current.port())
            fault += QStringLiteral("a request to %1 is still running\n").arg(reply->url().toString());
    }
    return fault.isEmpty() ? std::nullopt : std::optional(fault.trimmed());
}

std::optional<QString> WindowWalk::inboxFault() const
{
    if (m_minimised || store->page.peek() != Page::inbox)
        return std::nullopt;
    const auto *inbox = window->findChild<InboxPage *>();
    if (!inbox || !inbox->isVisible() || !inbox->markedCard())
        return std::nullopt;
    const InboxCard *marked = inbox->markedCard();
    const QRect shown(marked->mapTo(inbox->viewport(), QPoint()), marked->size());
    const QRect view = inbox->viewport()->rect();
    // The card Ctrl+Return answers is in sight: whole, or as much of it as the page has room for.
    if (view.contains(shown) || (shown.height() > view.height() && shown.top() <= view.top() + 1))
        return std::nullopt;
    return QStringLiteral("the marked card lies at %1 of a page that shows %2").arg(text(shown), text(view));
}

std::optional<QString> WindowWalk::keyboardFault() const
{
    if (m_minimised)
        return std::nullopt;
    const KeyboardFollowsView *rule = KeyboardFollowsView::of(*store);
    if (!rule)
        return QStringLiteral("the window follows no rule of the keyboard");
    // A card being made, flown to or woken takes the keyboard once it can, within the rule's time;
    // checks before this one may have given a window time to come or go.
    waitUntil([&] { return !rule->waiting(); }, 5s);
    frontTakesKeyboard();
    if (rule->holds())
        return std::nullopt;
    // What its window gives the keys to once in front, which the rule compares.
    const QWidget *expected = rule->expected();
    const QWidget *focused = expected ? expected->window()->focusWidget() : QApplication::focusWidget();
    return QStringLiteral("the keyboard belongs to %1, %2 has it%3")
        .arg(rule->describe(),
             focused ? QString::fromLatin1(focused->metaObject()->className()) : QStringLiteral("nothing"),
             expected && !expected->isActiveWindow()
                 ? QStringLiteral(" (its window is not in front, %1 is)")
                       .arg(QApplication::activeWindow()
                                ? QString::fromLatin1(QApplication::activeWindow()->metaObject()->className())
                                : QStringLiteral("none"))
                 : QString());
}

std::optional<QString> WindowWalk::takeStep(const WalkStep &step)
{
    for (const Action &action : std::as_const(m_actions)) {
        if (action.name != step.action || !action.possible())
            continue;
        std::mt19937 random(step.seed);
        return action.take(random);
    }
    return std::nullopt;
}

std::optional<std::pair<QString, QString>> WindowWalk::firstFault()
{
    settle();
    for (const Check &check : std::as_const(m_checks)) {
        if (std::optional<QString> fault = check.fault())
            return std::pair(check.name, *fault);
    }
    return std::nullopt;
}

Outcome WindowWalk::walk(quint32 seed, int count)
{
    Outcome outcome;
    begin();
    if (HasFatalFailure())
        return outcome;
    WalkPlan plan(seed);
    for (int taken = 0; taken < count; ++taken) {
        QList<WalkPlan::Choice> possible;
        for (const Action &action : std::as_const(m_actions))
            if (action.possible())
                possible.append({action.name, action.weight});
        const std::optional<WalkStep> step = plan.next(possible);
        if (!step)
            break;
        const std::optional<QString> line = takeStep(*step);
        if (!line)
            continue;
        outcome.steps << *step;
        outcome.lines << *line;
        if (walkSetting("CORVANE_WALK_TELL", 0))
            std::fprintf(stderr, "%3lld. %s\n", qlonglong(outcome.lines.size()), qPrintable(*line));
        if (const auto fault = firstFault()) {
            std::tie(outcome.check, outcome.fault) = *fault;
            // The window as the fault left it, beside the other pictures of the tests.
            if (!m_minimised && QDir().mkpath(screensFolder()))
                window->grab().save(QDir(screensFolder()).filePath(QStringLiteral("walk-%1.png").arg(seed)));
            break;
        }
    }
    end();
    return outcome;
}

Outcome WindowWalk::replay(const QList<WalkStep> &steps)
{
    Outcome outcome;
    begin();
    if (HasFatalFailure())
        return outcome;
    for (const WalkStep &step : steps) {
        const std::optional<QString> line = takeStep(step);
        if (!line)
            continue;
        outcome.steps << step;
        outcome.lines << *line;
        if (const auto fault = firstFault()) {
            std::tie(outcome.check, outcome.fault) = *fault;
            break;
        }
    }
    end();
    return outcome;
}

void WindowWalk::report(quint32 seed, const Outcome &found)
{
    if (!found.check)
        return;
    Outcome shown = found;
    if (walkSetting("CORVANE_WALK_SHRINK", 0)) {
        const QList<WalkStep> shortest = shortestFailing(
            found.steps, [&](const QList<WalkStep> &steps) { return replay(steps).check == found.check; }, 60);
        const Outcome again = replay(shortest);
        if (again.check == found.check)
            shown = again;
    }
    QString story;
    QTextStream out(&story);
    out << "The walk from seed " << seed << " (CORVANE_WALK_SEED=" << seed << ") found a fault after "
        << shown.lines.size() << " steps:\n";
    for (qsizetype i = 0; i < shown.lines.size(); ++i)
        out << "  " << (i + 1) << ". " << shown.lines[i] << "   [" << shown.steps[i].action << " #"
            << shown.steps[i].seed << "]\n";
    out << "Check «" << *shown.check << "»: " << shown.fault << "\n";
    out << "Last requests to this computer's runner:\n"
        << lastLines(m_place.filePath(QStringLiteral("local.log")), 12) << "\nLast requests to «" << remoteName
        << "»:\n"
        << lastLines(m_place.filePath(QStringLiteral("remote.log")), 12) << "\n";
    ADD_FAILURE() << story.toStdString();
}

class SeededWalk : public WindowWalk, public testing::WithParamInterface<quint32> {};

// A few hundred steps from fixed seeds, in the test command.
TEST_P(SeededWalk, HoldsAfterEveryStep)
{
    const quint32 seed = GetParam();
    report(seed, walk(seed, int(walkSetting("CORVANE_WALK_STEPS", 100))));
}

// Before their mends, seed 8 found a resize let go off the board lost, seed 20 the window
// reconnecting for ever after servers switched twice, seed 10 the inbox's mark below the page's
// bottom.
INSTANTIATE_TEST_SUITE_P(WindowWalk, SeededWalk, testing::Values(8u, 20u, 10u));

// One walk from the seed in CORVANE_WALK_SEED: to replay one, or to sweep many from a shell.
TEST_F(WindowWalk, TheSeedAsked)
{
    if (!qEnvironmentVariableIsSet("CORVANE_WALK_SEED"))
        GTEST_SKIP() << "CORVANE_WALK_SEED names no seed";
    const quint32 seed = walkSetting("CORVANE_WALK_SEED", 0);
    report(seed, walk(seed, int(walkSetting("CORVANE_WALK_STEPS", 100))));
}

} // namespace
} // namespace corvane::test
