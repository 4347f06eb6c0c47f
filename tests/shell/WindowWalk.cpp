#include "WindowWalk.h"

#include "board/BoardCanvas.h"
#include "card/CardNode.h"
#include "card/CardWidget.h"
#include "card/DragStrip.h"
#include "platform/Defaults.h"
#include "shell/AppDelegate.h"
#include "shell/CorvaneApp.h"
#include "shell/MainToolbar.h"
#include "shell/RootView.h"
#include "sidebar/Sidebar.h"
#include "sidebar/SidebarHeaderViews.h"
#include "store/BoardLayout.h"
#include "support/ScreensFolder.h"
#include "support/Wait.h"
#include "support/walk/StandInWindowManager.h"
#include "term/TermView.h"
#include "ui/Keys.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QSaveFile>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

using namespace std::chrono_literals;

namespace corvane::test {

const QString WindowWalk::localName = QStringLiteral("Este equipo");
const QString WindowWalk::remoteName = QStringLiteral("Remoto");
const QString WindowWalk::keylessName = QStringLiteral("Sin clave");

namespace {

// The walk's state for a runner whose ids start with `prefix`: a remote runner's agents,
// projects, routines and accounts are not the local one's, so what the window keeps of the runner
// it left shows as such, and a request that names it is refused.
QJsonObject walkState(const QString &prefix)
{
    QFile file(QStringLiteral(CORVANE_STATES_DIR "/walk.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
    if (prefix.isEmpty())
        return state;
    QJsonObject snapshot = state[QStringLiteral("snapshot")].toObject();
    const auto remote = [&](const QString &list, bool renamed) {
        QJsonArray items;
        for (const QJsonValue &each : snapshot[list].toArray()) {
            QJsonObject item = each.toObject();
            item[QStringLiteral("id")] = prefix + item[QStringLiteral("id")].toString();
            for (const QString &reference : {QStringLiteral("project_id"), QStringLiteral("account_id")})
                if (item.contains(reference))
                    item[reference] = prefix + item[reference].toString();
            if (renamed)
                item[QStringLiteral("name")] = item[QStringLiteral("name")].toString() + QStringLiteral(" remoto");
            items.append(item);
        }
        snapshot[list] = items;
    };
    remote(QStringLiteral("agents"), true);
    remote(QStringLiteral("projects"), true);
    remote(QStringLiteral("routines"), true);
    remote(QStringLiteral("accounts"), false);
    state[QStringLiteral("snapshot")] = snapshot;
    QJsonObject sessions;
    const QJsonObject local = state[QStringLiteral("agent_sessions")].toObject();
    for (auto it = local.begin(); it != local.end(); ++it)
        sessions[prefix + it.key()] = it.value();
    state[QStringLiteral("agent_sessions")] = sessions;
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

} // namespace

WindowWalk::WindowWalk() : m_localRunner("CORVANE_RUNNER", runnerScript())
{
}

WindowWalk::~WindowWalk()
{
    end();
}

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
    // Every archived card in the sidebar: rows for the runner to change under a menu.
    defaults.setBoolean(QStringLiteral("sidebarArchivedOpen"), true);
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
    m_crash = std::make_unique<CrashReport>(
        QStringList{m_place.filePath(QStringLiteral("local.log")), m_place.filePath(QStringLiteral("remote.log"))});
    m_crash->tell(story());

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
    // Steps taken while a control holds the window in a loop of its own go on within it.
    m_hands.setWithinLoop([this] { withinLoop(); });
    m_actions = userActions() + controlActions() + runnerActions();
    m_checks = checks();
    m_controls.clear();
    m_logRead.clear();
    m_keptScroll.reset();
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
    m_controls.clear();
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

BoardCanvas *WindowWalk::board() const
{
    return store ? dynamic_cast<BoardCanvas *>(store->canvas()) : nullptr;
}

QWidget *WindowWalk::popup() const
{
    return QApplication::activePopupWidget();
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

std::optional<Agent> WindowWalk::windowAgent(const QString &id) const
{
    if (const Agent *shown = store->snapshot.peek().findAgent(id))
        return *shown;
    for (const Agent &archived : store->archived.peek())
        if (archived.id == id)
            return archived;
    return std::nullopt;
}

// ---- The walk's steps ----

Outcome WindowWalk::walk(quint32 seed, int count)
{
    WalkPlan plan(seed);
    // Every action is drawn, possible or not, and one that is not is passed over: the draws of a
    // seed stay the same whatever the window does meanwhile, so a walk taken again goes the same
    // way for as long as the window lets it. The next step taken is still one of those possible,
    // the heavier more often.
    QList<WalkPlan::Choice> every;
    int drawn = 0;
    m_next = [&]() -> std::optional<WalkStep> {
        if (every.isEmpty())
            for (const Action &action : std::as_const(m_actions))
                every.append({action.name, action.weight});
        if (m_outcome.steps.size() >= count || ++drawn > 20 * count)
            return std::nullopt;
        return plan.next(every);
    };
    return run(seed);
}

Outcome WindowWalk::replay(const QList<WalkStep> &steps)
{
    qsizetype at = 0;
    m_next = [&]() -> std::optional<WalkStep> { return at < steps.size() ? std::optional(steps[at++]) : std::nullopt; };
    return run(m_seed);
}

Outcome WindowWalk::run(quint32 seed)
{
    m_outcome = {};
    m_seed = seed;
    m_ending = false;
    begin();
    if (HasFatalFailure())
        return m_outcome;
    stepOn(nullptr);
    // The window as the fault left it, beside the other pictures of the tests.
    if (m_outcome.check && !m_minimised && QDir().mkpath(screensFolder()))
        window->grab().save(QDir(screensFolder()).filePath(QStringLiteral("walk-%1.png").arg(seed)));
    end();
    m_crash.reset();
    return m_outcome;
}

void WindowWalk::stepOn(const QPointer<QWidget> &within)
{
    const bool nested = !within.isNull();
    const auto loopEnds = [&] { return nested && (within.isNull() || !within->isVisible()); };
    while (!m_ending && !loopEnds()) {
        const std::optional<WalkStep> step = m_next();
        if (!step) {
            m_ending = true;
            break;
        }
        m_taking = step;
        m_announced.clear();
        m_recorded = false;
        m_usedThisStep = {store->serverID.peek()};
        // A crash from here on happens in this step.
        if (m_crash)
            m_crash->tell(story()
                          + QStringLiteral("  and then, under way: [%1 #%2]\n").arg(step->action).arg(step->seed));
        const std::optional<QString> line = takeStep(*step);
        if (m_ending)
            break;
        if (!m_recorded) {
            if (!line)
                continue;
            record(*step, *line);
        }
        m_usedThisStep << store->serverID.peek();
        // Its loop ends now: the step that opened it goes on, and checks once it has.
        if (loopEnds())
            return;
        if (const auto fault = firstFault()) {
            std::tie(m_outcome.check, m_outcome.fault) = *fault;
            m_ending = true;
        }
    }
    // A walk that ends within a control's loop closes the control, so that the loop and the
    // step that opened it end too.
    if (nested && within && within->isVisible())
        within->close();
}

void WindowWalk::withinLoop()
{
    QPointer<QWidget> control = popup() ? popup() : modal();
    if (m_ending || !m_taking || !control) {
        if (control)
            control->close();
        return;
    }
    if (!m_recorded)
        record(*m_taking,
               m_announced.isEmpty() ? QStringLiteral("(a step whose control holds the window)") : m_announced);
    keepOpened();
    const WalkStep opened = *m_taking;
    stepOn(control);
    // Back in the step that opened it, which is in the story already.
    m_taking = opened;
    m_recorded = true;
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

void WindowWalk::record(const WalkStep &step, const QString &line)
{
    m_outcome.steps << step;
    m_outcome.lines << line;
    m_recorded = true;
    if (walkSetting("CORVANE_WALK_TELL", 0))
        std::fprintf(stderr, "%3lld. %s\n", qlonglong(m_outcome.lines.size()), qPrintable(line));
    if (m_crash)
        m_crash->tell(story());
}

QString WindowWalk::story() const
{
    QString told;
    QTextStream out(&told);
    out << "The walk from seed " << m_seed << " (CORVANE_WALK_SEED=" << m_seed << "), after " << m_outcome.lines.size()
        << " steps:\n";
    for (qsizetype i = 0; i < m_outcome.lines.size(); ++i)
        out << "  " << (i + 1) << ". " << m_outcome.lines[i] << "   [" << m_outcome.steps[i].action << " #"
            << m_outcome.steps[i].seed << "]\n";
    return told;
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

void WindowWalk::report(quint32 seed, const Outcome &found)
{
    if (!found.check)
        return;
    Outcome shown = found;
    m_seed = seed;
    if (walkSetting("CORVANE_WALK_SHRINK", 0)) {
        const QList<WalkStep> shortest = shortestFailing(
            found.steps, [&](const QList<WalkStep> &steps) { return replay(steps).check == found.check; }, 60);
        const Outcome again = replay(shortest);
        if (again.check == found.check)
            shown = again;
    }
    m_outcome = shown;
    QString told = story();
    QTextStream out(&told);
    out << "Check «" << *shown.check << "»: " << shown.fault << "\n";
    out << "Last requests to this computer's runner:\n"
        << lastLines(m_place.filePath(QStringLiteral("local.log")), 16) << "\nLast requests to «" << remoteName
        << "»:\n"
        << lastLines(m_place.filePath(QStringLiteral("remote.log")), 16) << "\n";
    ADD_FAILURE() << told.toStdString();
}

} // namespace corvane::test
