#pragma once

// A seeded walk through the real window (see WindowWalkTest.cpp): the fixture that starts the
// window against state runners, takes the steps of a walk, checks what must hold after each and
// tells the story of a walk that found a fault. Its actions and checks are in WalkUserActions.cpp,
// WalkControls.cpp, WalkRunnerSide.cpp and WalkChecks.cpp.

#include "support/AppWindowTest.h"
#include "support/FakeRunner.h"
#include "support/state/RequestLog.h"
#include "support/state/RunnerControl.h"
#include "support/state/StateRunner.h"
#include "support/walk/CrashReport.h"
#include "support/walk/RequestFaults.h"
#include "support/walk/UserHands.h"
#include "support/walk/WalkPlan.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <random>

class QKeySequence;
class QMenu;
class QPushButton;

namespace corvane {
class BoardCanvas;
class CardWidget;
class CorvaneApp;
struct Agent;
} // namespace corvane

namespace corvane::test {

// One of `among`, which holds some, as a step's seed chooses.
template <typename T>
const T &pick(const QList<T> &among, std::mt19937 &random)
{
    return among[std::uniform_int_distribution<qsizetype>(0, among.size() - 1)(random)];
}

// Whether `widget` is `ancestor` or lies within it, across the windows its holders open.
inline bool within(const QWidget *widget, const QWidget *ancestor)
{
    for (const QWidget *each = widget; each; each = each->parentWidget())
        if (each == ancestor)
            return true;
    return false;
}

// An action of the walk: when a user (or the runner) can take it, and how; it returns the line
// that tells what it did, with every choice it made (or nothing when, on a closer look, it could
// not be taken).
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

// What a control acts on: one item of the runner that was in use when it opened.
struct Subject {
    // When the item counts as gone for the control: once the runner no longer holds it, and for
    // a row of the board's also once it is archived, for a row of "Archivados" once it is back.
    enum class Gone { deleted, deletedOrArchived, deletedOrBack };

    QString list; // "agents", "routines" or "projects"
    QString id;
    QString name; // as the window showed it
    Gone gone = Gone::deleted;
};

// Which widgets a control that opens is: its menu, sheet, popover or field.
using ControlKind = std::function<bool(const QWidget *)>;

// A control the walk opened: a menu, sheet, popover or field, with what it acts on, the runner in
// use when it opened, and what the user typed or chose in it (the fields of an edit). It is kept
// until the check after the step that closed it, which reads what its closing sent; a choice that
// closes as it is made (a menu's entry) is kept so, without a widget.
struct OpenControl {
    QPointer<QWidget> widget;
    QString what;
    Subject subject;
    std::optional<QUuid> server;
    QJsonObject edits;
};

class WindowWalk : public AppWindowTest {
protected:
    WindowWalk();
    ~WindowWalk() override;

    // The servers of the connection picker: this computer's runner, a remote state runner, and a
    // server whose key was never saved.
    static const QString localName;
    static const QString remoteName;
    static const QString keylessName;

    // Walks `count` steps from `seed`, or the steps given, in a window started afresh.
    Outcome walk(quint32 seed, int count);
    Outcome replay(const QList<WalkStep> &steps);
    // Fails the test with the walk's story when it found a fault; shortens it first when asked.
    void report(quint32 seed, const Outcome &outcome);

    // ---- The walk's own machinery (WindowWalk.cpp) ----
    QString runnerScript();
    void begin();
    void end();
    Outcome run(quint32 seed);
    // Takes steps from `next` until the walk ends. Within the event loop of a control that a
    // step opened (`within`), only until that control closes: the step that opened it then
    // goes on, and the checks run once its loop has ended.
    void stepOn(const QPointer<QWidget> &within);
    void withinLoop();
    std::optional<QString> takeStep(const WalkStep &step);
    void record(const WalkStep &step, const QString &line);
    QString story() const;
    std::optional<std::pair<QString, QString>> firstFault();
    void settle();
    // The window in front (a sheet or alert, else the main window) has the keyboard, as a window
    // manager keeps it.
    void frontTakesKeyboard() const;

    // ---- The window as the user sees it ----
    BoardCanvas *board() const;
    QWidget *popup() const;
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
    // An agent as the window holds it, on the board or archived.
    std::optional<Agent> windowAgent(const QString &id) const;

    // ---- Controls kept in mind (WalkControls.cpp) ----
    // Opens a control on `subject` with `input`: the control of `kind` that then shows in front
    // is kept with its subject, also when it holds the input in an event loop of its own, and
    // when it shows only later (`mayWait`: a confirmation waiting for the sheet in front to go).
    // Gives `line`.
    std::optional<QString> openOn(const Subject &subject, const QString &what, const QString &line,
                                  const std::function<void()> &input, ControlKind kind, bool mayWait = false);
    // Keeps the control being opened, once it shows.
    void keepOpened();
    // Keeps a control that shows after it was asked for, with what it was asked for.
    void keepAwaited();
    // The control kept for `widget` or one of its holders.
    OpenControl *controlOf(const QWidget *widget);
    // What the user typed or chose for `field` in the control of `widget` (or, with none, in a
    // choice that closes at once), for the item it acts on.
    void userGave(const QWidget *widget, const Subject &subject, const QString &field, const QJsonValue &value);
    // The runner removed an item, or archived or brought back an agent: what the user typed for
    // it in a control that now has nothing to act on is no longer the user's to send.
    enum class Went { removed, archived, broughtBack };
    void itemWent(const QString &list, const QString &id, Went how);
    // The rows of "Archivados" on view, with the archived agent each stands for.
    QList<std::pair<QPushButton *, Subject>> archivedRows() const;
    // The fields of the control in front that edit its item, each with the field its edit sends.
    QList<std::pair<QWidget *, QString>> fieldsInFront();
    // The menu that shows now, if any.
    QMenu *openMenu() const;
    // Chooses `entry` of `menu`, which acts on `subject`, keeping what the choice asks and what it opens.
    std::optional<QString> chooseIn(QMenu *menu, const QString &entry);

    // ---- The runner's own changes (WalkRunnerSide.cpp) ----
    // The runner in use, when it is up and the window is connected to it: what its changes act on.
    std::optional<RunnerControl> runnerToChange();
    // Waits until the window shows what the runner changed.
    void windowTakes(const std::function<bool()> &shown);
    // One of `items` of `list` for the runner to change: more often than not, when there is one,
    // what a control left open acts on.
    QJsonObject underControl(const QList<QJsonObject> &items, const QString &list, std::mt19937 &random) const;
    // What the runner changes on its own, by what it changes: each to the runner's present state.
    using RunnerChange =
        std::function<std::optional<QString>(const RunnerControl &, const QJsonObject &, std::mt19937 &)>;
    QList<RunnerChange> agentChanges();
    QList<RunnerChange> routineChanges();
    QList<RunnerChange> projectAndAccountChanges();

    // ---- Actions and checks ----
    QList<Action> userActions();
    QList<Action> controlActions();
    QList<Action> runnerActions();
    QList<Check> checks();
    std::optional<QString> framesFault();
    std::optional<QString> connectionFault();
    std::optional<QString> abandonedFault();
    std::optional<QString> grabFault() const;
    std::optional<QString> inboxFault() const;
    std::optional<QString> keyboardFault() const;
    std::optional<QString> sheetFault() const;
    std::optional<QString> requestsFault();
    std::optional<QString> controlsFault();
    std::optional<QString> scrollFault();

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

    // The walk under way: where its steps come from, what it took, how it ends.
    std::function<std::optional<WalkStep>()> m_next;
    Outcome m_outcome;
    quint32 m_seed = 0;
    bool m_ending = false;
    // The step being taken, and whether it is in the story yet (a step whose control holds it in
    // a loop of its own is, before the steps taken meanwhile).
    std::optional<WalkStep> m_taking;
    QString m_announced;
    bool m_recorded = false;
    std::unique_ptr<CrashReport> m_crash;

    QList<OpenControl> m_controls;
    // A control asked for: the one being opened, and those that have not shown yet.
    struct Opening {
        Subject subject;
        QString what;
        ControlKind kind;
        bool mayWait = false;
    };
    std::optional<Opening> m_opening;
    QList<Opening> m_awaited;
    // How much of each request log the checks have read, and the runners in use during the step.
    QHash<QString, qint64> m_logRead;
    QList<std::optional<QUuid>> m_usedThisStep;
    // The routines page's scroll before the runner changed a row in place.
    std::optional<int> m_keptScroll;
};

} // namespace corvane::test
