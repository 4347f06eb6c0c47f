#pragma once

#include "link/ConfirmRequest.h"
#include "link/Endpoint.h"
#include "link/Observation.h"
#include "link/Snapshot.h"
#include "store/Attention.h"
#include "store/BoardState.h"
#include "store/CanvasHost.h"
#include "store/CardFace.h"
#include "store/Confirmations.h"
#include "store/LoginRequest.h"
#include "store/Navigation.h"
#include "store/NewAgentRequest.h"
#include "store/Page.h"
#include "store/Phase.h"
#include "store/ProfileRequest.h"
#include "store/RoutineRequest.h"
#include "store/RunnerConnection.h"
#include "store/Server.h"
#include "store/SidebarItem.h"
#include "store/StoreServices.h"
#include "store/SwitcherRequest.h"
#include "store/Underway.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace corvane {

namespace platform {
class Defaults;
}

class AgentNotices;
class KeepAwake;

// The one board-state object: the runner's last state, the user's navigation,
// selection and pending dialogs, the saved servers and the connection, each kept
// by a part of its own (the members below) that this object puts together. Every
// view reads it; every user action goes through it. Main thread only.
class Store : public QObject {
    Q_OBJECT

    // The parts the Store is made of come first: the state below refers into them.
    StoreServices m_services;
    BoardState m_board;
    Confirmations m_confirmations{m_services.desktop};
    RunnerConnection m_connection{m_services};
    Navigation m_navigation;
    Attention m_attention{*m_services.defaults};

public:
    using Action = std::function<QCoro::Task<>(Endpoint)>;

    explicit Store(StoreServices services, QObject *parent = nullptr);
    ~Store() override;

    // ---- State: observed, read by anyone, changed only through the methods below ----
    const Observed<Snapshot> &snapshot = m_board.snapshot();
    const Observed<Phase> &phase = m_connection.phase();
    const Observed<std::optional<QString>> &projectFilter = m_navigation.projectFilter();
    const Observed<std::optional<QString>> &folderFilter = m_navigation.folderFilter();
    const Observed<std::optional<QString>> &waitingNotice = m_attention.waitingNotice();
    const Observed<std::optional<QString>> &focusedAgentID = m_navigation.focusedAgentID();
    const Observed<Page> &page = m_navigation.page();
    const Observed<bool> &overview = m_navigation.overview();
    const Observed<std::optional<Page>> &returnPage = m_navigation.returnPage();
    const Observed<double> &zoom = m_navigation.zoom();
    const Observed<std::optional<QString>> &problem = m_problem;
    const Observed<std::optional<NewAgentRequest>> &newAgent = m_newAgent;
    const Observed<std::optional<ConfirmRequest>> &confirming = m_confirmations.request();
    const Observed<std::optional<LoginRequest>> &login = m_login;
    const Observed<int> &orderFocus = m_navigation.orderFocus();
    const Observed<QList<Server>> &servers = m_connection.servers();
    const Observed<std::optional<QUuid>> &serverID = m_connection.serverID();
    const Observed<std::optional<Endpoint>> &endpoint = m_connection.endpoint();
    const Observed<SidebarVisibility> &sidebar = m_navigation.sidebar();
    const Observed<QHash<QString, QImage>> &logos = m_logos;
    const Observed<bool> &remoteFolder = m_remoteFolder;
    const Observed<bool> &welcome = m_welcome;
    const Observed<bool> &shortcuts = m_shortcuts;
    const Observed<QList<Agent>> &archived = m_board.archived();
    const Observed<std::optional<RoutineRequest>> &routineDraft = m_routineDraft;
    // An agent's conversation switcher, open while set; whoever shows it clears it on closing.
    const Observed<std::optional<SwitcherRequest>> &switcher = m_switcher;
    const Observed<std::optional<ProfileRequest>> &profileEditor = m_profileEditor;

    void setPhase(Phase phase) { m_connection.setPhase(std::move(phase)); }
    void setProjectFilter(std::optional<QString> projectFilter)
    {
        m_navigation.setProjectFilter(std::move(projectFilter));
    }
    void setFolderFilter(std::optional<QString> folderFilter) { m_navigation.setFolderFilter(std::move(folderFilter)); }
    void setWaitingNotice(std::optional<QString> waitingNotice)
    {
        m_attention.setWaitingNotice(std::move(waitingNotice));
    }
    void setFocusedAgentID(std::optional<QString> focusedAgentID)
    {
        m_navigation.setFocusedAgentID(std::move(focusedAgentID));
    }
    void setPage(Page page) { m_navigation.setPage(std::move(page)); }
    void setOverview(bool overview) { m_navigation.setOverview(std::move(overview)); }
    void setReturnPage(std::optional<Page> returnPage) { m_navigation.setReturnPage(std::move(returnPage)); }
    void setZoom(double zoom) { m_navigation.setZoom(std::move(zoom)); }
    void setProblem(std::optional<QString> problem) { m_problem.set(std::move(problem)); }
    void setNewAgent(std::optional<NewAgentRequest> newAgent) { m_newAgent.set(std::move(newAgent)); }
    void setConfirming(std::optional<ConfirmRequest> request) { m_confirmations.setRequest(std::move(request)); }
    void setLogin(std::optional<LoginRequest> login) { m_login.set(std::move(login)); }
    void setOrderFocus(int orderFocus) { m_navigation.setOrderFocus(std::move(orderFocus)); }
    void setServers(QList<Server> servers) { m_connection.setServers(std::move(servers)); }
    void setServerID(std::optional<QUuid> serverID) { m_connection.setServerID(std::move(serverID)); }
    void setEndpoint(std::optional<Endpoint> endpoint) { m_connection.setEndpoint(std::move(endpoint)); }
    void setSidebar(SidebarVisibility sidebar) { m_navigation.setSidebar(std::move(sidebar)); }
    // Brings a collapsed sidebar back, else collapses it.
    void toggleSidebar()
    {
        setSidebar(sidebar.peek() == SidebarVisibility::detailOnly ? SidebarVisibility::all
                                                                   : SidebarVisibility::detailOnly);
    }
    void setRemoteFolder(bool remoteFolder) { m_remoteFolder.set(std::move(remoteFolder)); }
    void setWelcome(bool welcome) { m_welcome.set(std::move(welcome)); }
    void setShortcuts(bool shortcuts) { m_shortcuts.set(std::move(shortcuts)); }
    void setRoutineDraft(std::optional<RoutineRequest> routineDraft) { m_routineDraft.set(std::move(routineDraft)); }
    void setSwitcher(std::optional<SwitcherRequest> request) { m_switcher.set(std::move(request)); }
    void setProfileEditor(std::optional<ProfileRequest> request) { m_profileEditor.set(std::move(request)); }
    // Opens the sheet that edits the agent's colour, name, role, instructions and run settings.
    void editProfile(const QString &agentID) { setProfileEditor(ProfileRequest{agentID}); }

    // Until when a card or the inbox must not take the keyboard focus: the sidebar keeps it
    // while the user moves through it.
    const QDateTime &keyboardHeld() const { return m_navigation.keyboardHeld(); }
    void setKeyboardHeld(QDateTime until) { m_navigation.setKeyboardHeld(std::move(until)); }
    // The frame of the overview tile an agent is being opened from, for the board's camera.
    const std::optional<QRectF> &openingTile() const { return m_navigation.openingTile(); }
    void setOpeningTile(std::optional<QRectF> tile) { m_navigation.setOpeningTile(std::move(tile)); }
    // The sidebar's order of agent ids, which the waiting agents follow.
    const QStringList &sidebarOrder() const { return m_navigation.sidebarOrder(); }
    void setSidebarOrder(QStringList ids) { m_navigation.setSidebarOrder(std::move(ids)); }
    // Per agent: when its status last changed, when its running turn began, how long its last turn took (s).
    const QHash<QString, QDateTime> &statusSince() const { return m_board.statusSince(); }
    const QHash<QString, QDateTime> &turnStarted() const { return m_board.turnStarted(); }
    const QHash<QString, double> &turnTook() const { return m_board.turnTook(); }
    // An agent a notification asked for before the snapshot that has it arrived.
    const std::optional<QString> &awaitedFromNotification() const { return m_attention.awaitedFromNotification(); }
    // How to bring up the main window; without one, the wish is kept for when it exists.
    void setMainWindowOpener(std::function<void()> open) { m_attention.setMainWindowOpener(std::move(open)); }
    bool wantsMainWindow() const { return m_attention.wantsMainWindow(); }
    // Opens the main window or brings it forward, and activates the application.
    void bringUpMainWindow();
    // An agent to focus once its card is shown.
    const std::optional<QString> &pendingFocus() const { return m_navigation.pendingFocus(); }
    // Has the board focus this agent's card as soon as a snapshot brings it.
    void setPendingFocus(const QString &id) { m_navigation.setPendingFocus(id); }
    // The board takes the pending focus once the agent's card exists.
    void clearPendingFocus() { m_navigation.setPendingFocus(std::nullopt); }

    const QSet<QString> &unseen() const { return m_attention.unseen().get(); }

    // One live agent of the snapshot, or none. A view that shows one agent reads it
    // here: it is woken only when that agent changes, not by every other agent.
    const std::optional<Agent> &agent(const QString &id) const { return m_board.agent(id); }

    // Selection and peek run their handlers on every write, also of an unchanged value.
    const std::optional<QString> &selectedAgentID() const { return m_navigation.selectedAgentID().get(); }
    void setSelectedAgentID(std::optional<QString> id);
    const std::optional<QString> &peekID() const { return m_navigation.peekID().get(); }
    void setPeekID(std::optional<QString> id);

    // The board canvas, held weakly: `lifetime` is the object whose end unregisters it.
    CanvasHost *canvas() const { return m_canvasLife ? m_canvas : nullptr; }
    void setCanvas(CanvasHost *canvas, QObject *lifetime);

    // The notices and keep-awake services plug in here; without them nothing is notified or kept awake.
    void setNotices(AgentNotices *notices) { m_notices = notices; }
    void setAwake(KeepAwake *awake) { m_awake = awake; }
    KeepAwake *awake() const { return m_awake; }

    platform::Defaults &defaults() const { return *m_services.defaults; }
    const StoreServices &services() const { return m_services; }

    // ---- Connection ----
    void use(std::optional<QUuid> server);
    void connectRunner();
    void saveServers() { m_connection.saveServers(); }
    bool isLocal() const { return m_connection.isLocal(); }
    QString connectionName() const { return m_connection.name(); }
    QString connectionNameInText() const { return m_connection.nameInText(); }
    QCoro::Task<std::optional<Snapshot>> localSnapshot();
    QCoro::Task<int> localAgentsActive();
    std::optional<QString> serverBehind() const { return m_connection.serverBehind(snapshot.get().runnerVersion); }
    void quietServerNotice() { m_connection.quietServerNotice(); }

    // ---- Applying a snapshot (the event channel's entry) ----
    void apply(Snapshot next);
    int waiting() const;
    int fresh() const;
    void refreshDockBadge();
    CardFace face(const Agent &agent) const;
    void setFace(CardFace face, const QString &agentID);

    // ---- Waiting agents, unseen results and counts ----
    void markSeen(const QString &id);
    void markUnseen(const QString &id);
    void markAllSeen();
    void becameActive();
    void openFromNotification(const QString &id);
    QList<Agent> pending() const;
    void nextPending();
    int working() const;
    QString summary() const;

    // ---- Navigation, selection and focus ----
    QList<Agent> visibleAgents() const;
    // Whether the project and folder filters let this agent show.
    bool passesFilters(const Agent &agent) const { return m_navigation.shows(agent); }
    SidebarItem sidebarSelection() const;
    void setSidebarSelection(const std::optional<SidebarItem> &item);
    void pickProject();
    void focus(const QString &id);
    void escape();
    void leaveFocus();
    void step(int offset);
    std::optional<QString> recentProjectID() const;

    // ---- Board and page commands ----
    void onBoard(const std::function<void()> &body);
    void toggleOverview();

    // ---- Confirmation ----
    // Asks; the question closes unanswered once `holds` no longer does (see ConfirmRequest::holds).
    QCoro::Task<bool> confirm(QString title, QString message, QString action, bool destructive,
                              std::vector<ConfirmRequest::Fact> facts, std::optional<ConfirmRequest::Other> other,
                              std::function<bool()> holds = {});

    // ---- Actions: each one runner request in its own task ----
    // Runs `body` with the current endpoint; a failure becomes `problem`. Without
    // an endpoint nothing happens; a request of a runner the user left ends in
    // silence. Gives the task, which callers may ignore.
    QCoro::Task<> attempt(Action body);

    // What is on its way to the runner, for the controls that send it to show it pending and
    // take no second press: the decision of an answer to the agent's question; whether an
    // account's sign-in, an agent's restart is.
    std::optional<QString> answering(const QString &agentID, const QString &questionID) const
    {
        return m_underway.sending(Underway::answer(agentID, questionID));
    }
    bool signingIn(const QString &accountID) const
    {
        return m_underway.sending(Underway::signIn(accountID)).has_value();
    }
    bool restarting(const QString &agentID) const { return m_underway.sending(Underway::restart(agentID)).has_value(); }

    void order(const QString &agentID, const QString &text);
    // Orders a live conversation agent its own new-conversation command; nothing for others.
    void newConversation(const Agent &agent);
    void stop(const Agent &agent);
    void resume(const Agent &agent);
    void interrupt(const Agent &agent);
    void setModel(const Agent &agent, const QString &value);
    void setEffort(const Agent &agent, const QString &value);
    void setMode(const Agent &agent, const QString &value);
    QCoro::Task<> skipPermissions(Agent agent);
    void switchAccount(const Agent &agent, const Account &account);
    void answer(const QString &agentID, const QString &questionID, const QString &decision,
                const std::optional<QHash<QString, QString>> &answers, const std::optional<QString> &message);
    void setProfile(const Agent &agent, const std::optional<QString> &role, const std::optional<QString> &instructions);
    // True once the runner took the frame.
    QCoro::Task<bool> place(QString agentID, QRectF frame);
    void rename(const Agent &agent, const QString &name);
    void setColor(const Agent &agent, const QString &color);
    void autoName(const Agent &agent);
    void archive(const Agent &agent, bool archived);
    QCoro::Task<> deleteAgent(Agent agent);
    QCoro::Task<> publishBranch(Agent agent);
    QCoro::Task<> create(QJsonObject body);
    QCoro::Task<> askRename(Agent agent);
    QList<Agent> reviewed(const QString &projectID) const;
    void archiveReviewed(const QString &projectID);

    // ---- Project, git and logo actions ----
    void addProject(const QString &path);
    void setBrowser(const Project &project, const QString &value);
    void setLook(const Project &project, const std::optional<QString> &name, const std::optional<QString> &color,
                 const std::optional<QString> &icon);
    void uploadImage(const Project &project, const QString &file);
    void removeImage(const Project &project);
    // The agents of a project, on the board and archived: a project is removed only once it has none.
    qsizetype agentsIn(const QString &projectID) const;
    QCoro::Task<> removeProject(Project project);
    QCoro::Task<> loadLogo(Project project);
    QCoro::Task<> git(QString action, Project project, std::optional<QString> folder);
    QCoro::Task<> recheckTools();
    // The picture as a PNG whose longer side is `side` pixels; none when unreadable.
    static std::optional<QByteArray> badgePNG(const QString &file, int side);

    // ---- Routine, account and settings actions ----
    QCoro::Task<> saveRoutine(std::optional<QString> id, QJsonObject body, std::optional<QString> clearingOfferOf);
    void toggleRoutine(const Routine &routine);
    void runRoutine(const Routine &routine);
    QCoro::Task<bool> deleteRoutine(Routine routine);
    void addAccount(const QString &label, Account::Provider provider);
    QCoro::Task<> removeAccount(Account account);
    QCoro::Task<> signIn(Account account);
    void refresh(const Account &account);
    void setAutoSwitch(bool on);
    void setStopAtLimit(bool on);

signals:
    // A snapshot replaced the board's state; `changed` lists the live agents it changed, added
    // or removed (see BoardState::changedAgents), so a view of many agents may redo only theirs.
    void replaced(const QList<BoardState::AgentChange> &changed);

private:
    // One request of the runner's API (link/RunnerApi.h) through `attempt`, with these arguments.
    template <typename... Params, typename... Args>
    void send(QCoro::Task<> (*request)(Endpoint, Params...), Args &&...args)
    {
        attempt([request, ... args = std::forward<Args>(args)](Endpoint runner) {
            return request(std::move(runner), args...);
        });
    }

    // As attempt, for a request the runner must not get twice: while one on `subject` is still
    // on its way nothing is sent. `choice` is what the views may show of it (see Underway).
    QCoro::Task<> attemptOnce(Underway::Subject subject, QString choice, Action body);
    template <typename... Params, typename... Args>
    void sendOnce(Underway::Subject subject, QString choice, QCoro::Task<> (*request)(Endpoint, Params...),
                  Args &&...args)
    {
        attemptOnce(std::move(subject), std::move(choice),
                    [request, ... args = std::forward<Args>(args)](Endpoint runner) {
                        return request(std::move(runner), args...);
                    });
    }

    // After the board took a snapshot: marks finished turns unseen and raises the waiting notice.
    void noteResults();
    void setUnseen(QSet<QString> ids);
    void showBoardIfAway();
    void keepTerminalForExistingCards(const QList<Agent> &agents);
    void warnOfLimits(const QList<Account> &accounts);
    void fitAfterFilter();
    void clearNotice(const QString &id);

    Underway m_underway;
    Observed<std::optional<QString>> m_problem;
    Observed<std::optional<NewAgentRequest>> m_newAgent;
    Observed<std::optional<LoginRequest>> m_login;
    Observed<QHash<QString, QImage>> m_logos;
    Observed<bool> m_remoteFolder{false};
    Observed<bool> m_welcome{false};
    Observed<bool> m_shortcuts{false};
    Observed<std::optional<RoutineRequest>> m_routineDraft;
    Observed<std::optional<SwitcherRequest>> m_switcher;
    Observed<std::optional<ProfileRequest>> m_profileEditor;
    CanvasHost *m_canvas = nullptr;
    QPointer<QObject> m_canvasLife;
    AgentNotices *m_notices = nullptr;
    KeepAwake *m_awake = nullptr;
};

} // namespace corvane
