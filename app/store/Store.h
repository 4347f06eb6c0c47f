#pragma once

#include "link/Endpoint.h"
#include "link/Snapshot.h"
#include "store/CanvasHost.h"
#include "store/BoardState.h"
#include "store/CardFace.h"
#include "store/Confirmations.h"
#include "store/LoginRequest.h"
#include "store/NewAgentRequest.h"
#include "store/Page.h"
#include "store/Phase.h"
#include "store/ProfileRequest.h"
#include "store/RestartLimit.h"
#include "store/RoutineRequest.h"
#include "store/Server.h"
#include "store/SidebarItem.h"
#include "link/ConfirmRequest.h"
#include "link/Observation.h"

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

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

namespace platform {
class Badge;
class Defaults;
class FolderChooser;
class SecretStore;
class UserNotifications;
} // namespace platform

class AgentNotices;
class DecodeError;
class Desktop;
class Engine;
class EventStream;
class KeepAwake;

// Everything the Store reaches outside itself. The application passes the
// real desktop services (shell/DesktopServices.h); tests pass fakes.
struct StoreServices {
    platform::Defaults *defaults = nullptr;
    std::shared_ptr<platform::SecretStore> secrets;
    std::shared_ptr<platform::UserNotifications> notifications;
    std::shared_ptr<platform::Badge> badge;
    std::shared_ptr<platform::FolderChooser> folders;
    std::shared_ptr<Desktop> desktop;
    std::shared_ptr<Engine> engine;
    // The application's version and whether an update feed is configured (a
    // remote runner is only called behind when updates can be offered).
    QString currentVersion = QStringLiteral("desarrollo");
    bool updateFeed = false;
    // Pause before the event channel is opened again; shortened by tests.
    std::chrono::milliseconds reconnectDelay{1000};
    // A local runner that ends unasked is started again, up to three times in this span.
    std::chrono::milliseconds runnerRestartWindow{std::chrono::minutes(1)};
};

// The visibility of the main window's sidebar column.
enum class SidebarVisibility { automatic, all, doubleColumn, detailOnly };

// The one board-state object: the runner's last state, the user's navigation,
// selection and pending dialogs, the saved servers and the connection. Every
// view reads it; every user action goes through it. Main thread only.
class Store : public QObject {
    Q_OBJECT

    // The parts the Store is made of come first: the state below refers into them.
    StoreServices m_services;
    BoardState m_board;
    Confirmations m_confirmations{m_services.desktop};

public:
    using Action = std::function<QCoro::Task<>(Endpoint)>;

    explicit Store(StoreServices services, QObject *parent = nullptr);
    ~Store() override;

    // ---- State: observed, read by anyone, changed only through the methods below ----
    const Observed<Snapshot> &snapshot = m_board.snapshot();
    const Observed<Phase> &phase = m_phase;
    const Observed<std::optional<QString>> &projectFilter = m_projectFilter;
    const Observed<std::optional<QString>> &folderFilter = m_folderFilter;
    const Observed<std::optional<QString>> &waitingNotice = m_waitingNotice;
    const Observed<std::optional<QString>> &focusedAgentID = m_focusedAgentID;
    const Observed<Page> &page = m_page;
    const Observed<bool> &overview = m_overview;
    const Observed<std::optional<Page>> &returnPage = m_returnPage;
    const Observed<double> &zoom = m_zoom;
    const Observed<std::optional<QString>> &problem = m_problem;
    const Observed<std::optional<NewAgentRequest>> &newAgent = m_newAgent;
    const Observed<std::optional<ConfirmRequest>> &confirming = m_confirmations.request();
    const Observed<std::optional<LoginRequest>> &login = m_login;
    const Observed<int> &orderFocus = m_orderFocus;
    const Observed<QList<Server>> &servers = m_servers;
    const Observed<std::optional<QUuid>> &serverID = m_serverID;
    const Observed<std::optional<Endpoint>> &endpoint = m_endpoint;
    const Observed<SidebarVisibility> &sidebar = m_sidebar;
    const Observed<QHash<QString, QImage>> &logos = m_logos;
    const Observed<bool> &remoteFolder = m_remoteFolder;
    const Observed<bool> &welcome = m_welcome;
    const Observed<bool> &shortcuts = m_shortcuts;
    const Observed<QList<Agent>> &archived = m_board.archived();
    const Observed<std::optional<RoutineRequest>> &routineDraft = m_routineDraft;
    const Observed<std::optional<ProfileRequest>> &profileEditor = m_profileEditor;

    void setPhase(Phase phase) { m_phase.set(std::move(phase)); }
    void setProjectFilter(std::optional<QString> projectFilter) { m_projectFilter.set(std::move(projectFilter)); }
    void setFolderFilter(std::optional<QString> folderFilter) { m_folderFilter.set(std::move(folderFilter)); }
    void setWaitingNotice(std::optional<QString> waitingNotice) { m_waitingNotice.set(std::move(waitingNotice)); }
    void setFocusedAgentID(std::optional<QString> focusedAgentID) { m_focusedAgentID.set(std::move(focusedAgentID)); }
    void setPage(Page page) { m_page.set(std::move(page)); }
    void setOverview(bool overview) { m_overview.set(std::move(overview)); }
    void setReturnPage(std::optional<Page> returnPage) { m_returnPage.set(std::move(returnPage)); }
    void setZoom(double zoom) { m_zoom.set(std::move(zoom)); }
    void setProblem(std::optional<QString> problem) { m_problem.set(std::move(problem)); }
    void setNewAgent(std::optional<NewAgentRequest> newAgent) { m_newAgent.set(std::move(newAgent)); }
    void setConfirming(std::optional<ConfirmRequest> request) { m_confirmations.setRequest(std::move(request)); }
    void setLogin(std::optional<LoginRequest> login) { m_login.set(std::move(login)); }
    void setOrderFocus(int orderFocus) { m_orderFocus.set(std::move(orderFocus)); }
    void setServers(QList<Server> servers) { m_servers.set(std::move(servers)); }
    void setServerID(std::optional<QUuid> serverID) { m_serverID.set(std::move(serverID)); }
    void setEndpoint(std::optional<Endpoint> endpoint) { m_endpoint.set(std::move(endpoint)); }
    void setSidebar(SidebarVisibility sidebar) { m_sidebar.set(std::move(sidebar)); }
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
    void setProfileEditor(std::optional<ProfileRequest> request) { m_profileEditor.set(std::move(request)); }
    // Opens the sheet that edits the agent's colour, name, role, instructions and run settings.
    void editProfile(const QString &agentID) { setProfileEditor(ProfileRequest{agentID}); }

    // Until when a card or the inbox must not take the keyboard focus: the sidebar keeps it
    // while the user moves through it.
    const QDateTime &keyboardHeld() const { return m_keyboardHeld; }
    void setKeyboardHeld(QDateTime until) { m_keyboardHeld = std::move(until); }
    // The frame of the overview tile an agent is being opened from, for the board's camera.
    const std::optional<QRectF> &openingTile() const { return m_openingTile; }
    void setOpeningTile(std::optional<QRectF> tile) { m_openingTile = std::move(tile); }
    // The sidebar's order of agent ids, which the waiting agents follow.
    const QStringList &sidebarOrder() const { return m_sidebarOrder; }
    void setSidebarOrder(QStringList ids) { m_sidebarOrder = std::move(ids); }
    // Per agent: when its status last changed, when its running turn began, how long its last turn took (s).
    const QHash<QString, QDateTime> &statusSince() const { return m_board.statusSince(); }
    const QHash<QString, QDateTime> &turnStarted() const { return m_board.turnStarted(); }
    const QHash<QString, double> &turnTook() const { return m_board.turnTook(); }
    // An agent a notification asked for before the snapshot that has it arrived.
    const std::optional<QString> &awaitedFromNotification() const { return m_awaitedFromNotification; }
    // How to bring up the main window; without one, the wish is kept for when it exists.
    void setMainWindowOpener(std::function<void()> open) { m_openMainWindow = std::move(open); }
    bool wantsMainWindow() const { return m_wantsMainWindow; }
    // An agent to focus once its card is shown.
    const std::optional<QString> &pendingFocus() const { return m_pendingFocus; }
    // The board takes the pending focus once the agent's card exists.
    void clearPendingFocus() { m_pendingFocus.reset(); }

    const QSet<QString> &unseen() const { return m_unseen.get(); }

    // One live agent of the snapshot, or none. A view that shows one agent reads it
    // here: it is woken only when that agent changes, not by every other agent.
    const std::optional<Agent> &agent(const QString &id) const { return m_board.agent(id); }

    // Selection and peek run their handlers on every write, also of an unchanged value.
    const std::optional<QString> &selectedAgentID() const { return m_selectedAgentID.get(); }
    void setSelectedAgentID(std::optional<QString> id);
    const std::optional<QString> &peekID() const { return m_peekID.get(); }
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
    void saveServers();
    bool isLocal() const { return !serverID.peek().has_value(); }
    QString connectionName() const;
    QCoro::Task<std::optional<Snapshot>> localSnapshot();
    QCoro::Task<int> localAgentsActive();
    std::optional<QString> serverBehind() const;
    void quietServerNotice();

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
    QCoro::Task<bool> confirm(QString title, QString message, QString action, bool destructive,
                              std::vector<ConfirmRequest::Fact> facts, std::optional<ConfirmRequest::Other> other);

    // ---- Actions: each one runner request in its own task ----
    // Runs `body` with the current endpoint; a failure becomes `problem`. Without
    // an endpoint nothing happens. Gives the task, which callers may ignore.
    QCoro::Task<> attempt(Action body);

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
    void setProfile(const Agent &agent, const std::optional<QString> &role,
                    const std::optional<QString> &instructions);
    void place(const QString &agentID, const QRectF &frame);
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
    void setLook(const Project &project, const std::optional<QString> &name,
                 const std::optional<QString> &color, const std::optional<QString> &icon);
    void uploadImage(const Project &project, const QString &file);
    void removeImage(const Project &project);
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

private:
    // One request of the runner's API (link/RunnerApi.h) through `attempt`, with these arguments.
    template <typename... Params, typename... Args>
    void send(QCoro::Task<> (*request)(Endpoint, Params...), Args &&...args)
    {
        attempt([request, ... args = std::forward<Args>(args)](Endpoint runner) {
            return request(std::move(runner), args...);
        });
    }

    QCoro::Task<> resolveAndStream(quint64 attempt, std::optional<QUuid> server);
    QCoro::Task<Endpoint> resolveEndpoint(quint64 attempt, std::optional<QUuid> server);
    void openStream(const Endpoint &endpoint);
    void unreadable(const DecodeError &error);
    void localRunnerEnded();
    // Sets `problem` to `text` the first time `key` is told on the current connection: for a
    // fault that would otherwise come back with every message.
    void tellOnce(const QString &key, const QString &text);

    // Before the board takes `agents`: marks finished turns unseen and raises the waiting notice.
    void noteResults(const QList<Agent> &agents);
    void setUnseen(QSet<QString> ids);
    bool currentFolderExists() const;
    void keepTerminalForExistingCards(const QList<Agent> &agents);
    void warnOfLimits(const QList<Account> &accounts);
    void fitAfterFilter();
    void clearNotice(const QString &id);

    Observed<Phase> m_phase{Phase::connecting()};
    Observed<std::optional<QString>> m_projectFilter;
    Observed<std::optional<QString>> m_folderFilter;
    Observed<std::optional<QString>> m_waitingNotice;
    Observed<std::optional<QString>> m_focusedAgentID;
    Observed<Page> m_page{Page::board};
    Observed<bool> m_overview{false};
    Observed<std::optional<Page>> m_returnPage;
    Observed<double> m_zoom{1.0};
    Observed<std::optional<QString>> m_problem;
    Observed<std::optional<NewAgentRequest>> m_newAgent;
    Observed<std::optional<LoginRequest>> m_login;
    Observed<int> m_orderFocus{0};
    Observed<QList<Server>> m_servers;
    Observed<std::optional<QUuid>> m_serverID;
    Observed<std::optional<Endpoint>> m_endpoint;
    Observed<SidebarVisibility> m_sidebar{SidebarVisibility::automatic};
    Observed<QHash<QString, QImage>> m_logos;
    Observed<bool> m_remoteFolder{false};
    Observed<bool> m_welcome{false};
    Observed<bool> m_shortcuts{false};
    Observed<std::optional<RoutineRequest>> m_routineDraft;
    Observed<std::optional<ProfileRequest>> m_profileEditor;
    QDateTime m_keyboardHeld = QDateTime::fromMSecsSinceEpoch(0);
    std::optional<QRectF> m_openingTile;
    QStringList m_sidebarOrder;
    std::optional<QString> m_awaitedFromNotification;
    std::function<void()> m_openMainWindow;
    bool m_wantsMainWindow = false;
    std::optional<QString> m_pendingFocus;
    Observed<std::optional<QString>> m_selectedAgentID;
    Observed<std::optional<QString>> m_peekID;
    Observed<QSet<QString>> m_unseen;
    Observed<QHash<QString, QString>> m_quietedServers;
    CanvasHost *m_canvas = nullptr;
    QPointer<QObject> m_canvasLife;
    AgentNotices *m_notices = nullptr;
    KeepAwake *m_awake = nullptr;
    std::optional<Endpoint> m_localEndpoint;
    std::unique_ptr<EventStream> m_events;
    quint64 m_attempt = 0;
    RestartLimit m_runnerRestarts;
    QSet<QString> m_toldOnConnection;
    bool m_toldNoticesFailed = false;
};

} // namespace corvane
