/*
 * Connects the shell's slots to the widgets of the other subsystems. `built()` only fills a table
 * of factories; a widget is made when the shell calls its factory with a Store and a parent. Page
 * and sidebar factories take just those two, while sheet factories also receive the typed request
 * that opened them. The sidebar and settings factories keep the `updates` pointer, so the updater
 * must outlive the returned views and the widgets made from them.
 */
#include "shell/ShellViews.h"

#include "awake/Awake.h"
#include "awake/EnergySettings.h"
#include "board/BoardLayoutCards.h"
#include "board/BoardView.h"
#include "board/LayoutGuideSheet.h"
#include "board/ShortcutsSheet.h"
#include "card/CorvaneTerminal.h"
#include "card/StatusSummary.h"
#include "card/TerminalConnection.h"
#include "mascot/ZozevEditor.h"
#include "sessions/RoutineSheet.h"
#include "sessions/RoutinesPage.h"
#include "sessions/SessionsPage.h"
#include "sessions/SidebarSections.h"
#include "settings/AccessIntroSheet.h"
#include "settings/SettingsView.h"
#include "sheets/LoginSheet.h"
#include "sheets/NewAgentLaunch.h"
#include "sheets/NewAgentSheet.h"
#include "sheets/RemoteFolderSheet.h"
#include "shell/ActivityView.h"
#include "shell/EmptyState.h"
#include "shell/InboxPage.h"
#include "shell/Pages.h"
#include "sidebar/Sidebar.h"
#include "store/CanvasHost.h"
#include "store/MakerSite.h"
#include "store/Store.h"
#include "ui/ConfirmSheet.h"
#include "updates/AppUpdates.h"
#include "updates/SidebarNotices.h"
#include "updates/UpdateSettings.h"
#include "updates/WelcomeSheet.h"

#include <QDialog>

namespace corvane {

namespace {

// The agent's menu as its card offers it, and the cards' sentence for a failed turn.
SidebarHooks sidebarHooks(Store &store)
{
    SidebarHooks hooks;
    // Canvas and card are looked up at each call, because either may be absent when the menu is
    // asked for. The result is then null, so the caller must be ready for no menu.
    hooks.agentMenu = [&store](const QString &agentID, QWidget *parent) -> QMenu * {
        CanvasHost *canvas = store.canvas();
        CardCommands *card = canvas ? canvas->card(agentID) : nullptr;
        return card ? card->menu(parent) : nullptr;
    };
    hooks.failureCause = [](const Agent &agent) { return StatusSummary::cause(agent); };
    return hooks;
}

// The sign-in sheet's terminal: the session as it streams, not reconnected once it ends.
QWidget *signInTerminal(const Endpoint &runner, const QString &session, QWidget *parent)
{
    auto *view = new CorvaneTerminal(QSize(620, 260), parent);
    view->configure(13);
    auto *connection = new TerminalConnection(runner, session, view, view);
    connection->shouldStay = [] { return false; };
    // The sheet closing or the runner going away ends the stream as going away.
    QObject::connect(view, &QObject::destroyed, connection, &TerminalConnection::close);
    // Attached last, so the no-reconnect rule and the close on destruction are already in place if
    // the stream ends at once.
    connection->attach();
    return view;
}

} // namespace

// Without `updates` the sidebar gets no notices and the settings get an empty updates group;
// everything else is the same.
ShellViews ShellViews::built(AppUpdates *updates)
{
    ShellViews views;
    views.sidebar = [updates](Store &store, QWidget *parent) {
        auto *sidebar = new Sidebar(store, sidebarHooks(store), parent);
        sidebar->addSection(new RoutinesSection(store));
        sidebar->addSection(new ArchivedSection(store));
        if (updates)
            sidebar->addNotices(new SidebarNotices(store, updates->engine(), updates->launch(),
                                                   makerSite(QStringLiteral("novedades"))));
        return sidebar;
    };
    views.canvas = [](Store &store, QWidget *parent) { return new BoardView(store, parent); };
    views.emptyBoard = [](Store &store, QWidget *parent) { return new EmptyState(store, parent); };
    views.inbox = [](Store &store, QWidget *parent) { return new InboxPage(store, parent); };
    views.activity = [](Store &store, QWidget *parent) { return new ActivityView(store, parent); };
    views.sessions = [](Store &store, QWidget *parent) { return new SessionsPage(store, parent); };
    views.routines = [](Store &store, QWidget *parent) { return new RoutinesPage(store, parent); };
    // Optional panes are decided when the settings page is made, not when `built()` runs. The
    // energy pane therefore appears only if `Awake::of` finds an instance for the Store by then.
    views.settings = [updates](Store &store, QWidget *parent) {
        OutsidePanes outside;
        if (Awake *awake = Awake::of(store))
            outside[SettingsSection::energy] = [awake](QWidget *pane) { return new EnergySettings(*awake, pane); };
        OutsideGroup updatesGroup;
        if (updates)
            updatesGroup = [updates, &store](QWidget *pane) {
                // `engine` is a local reference, but capturing it by reference binds the engine
                // object itself. The check callback thus stays valid after this factory returns,
                // for as long as the updater lives.
                UpdateEngine &engine = updates->engine();
                return new UpdateSettings(
                    engine, [&store, &engine] { checkForUpdates(store, engine); }, pane);
            };
        // The board draws its own layouts; the settings pane binds the cards to the stored one.
        LayoutCards layoutCards = [](QWidget *pane) { return new BoardLayoutCards(BoardLayout::free, pane); };
        return new SettingsView(store, std::move(outside), parent, std::move(updatesGroup), std::move(layoutCards));
    };
    // The template argument ties a factory to one kind of request. The kinds set from here on are
    // the same ten that `SheetQueue` fills with sources; a new kind needs an entry in both places,
    // since a request without a factory opens no sheet.
    views.sheets.set<NewAgentRequest>([](Store &store, const NewAgentRequest &request, QWidget *parent) {
        return new NewAgentSheet(store, request, parent);
    });
    views.sheets.set<ConfirmRequest>(
        [](Store &, const ConfirmRequest &request, QWidget *parent) { return new ConfirmSheet(request, parent); });
    views.sheets.set<LoginRequest>([](Store &store, const LoginRequest &request, QWidget *parent) {
        // The terminal is passed as a function because its runner and session are not known here;
        // the sheet supplies them when it needs the view.
        return new LoginSheet(store, request, signInTerminal, parent);
    });
    views.sheets.set<RoutineRequest>([](Store &store, const RoutineRequest &request, QWidget *parent) {
        return new RoutineSheet(store, request, parent);
    });
    // This request comes from a bare flag, so it holds nothing to pass on. The same goes for the
    // access intro, welcome, layout guide and shortcuts requests below.
    views.sheets.set<RemoteFolderRequest>([](Store &store, const RemoteFolderRequest &, QWidget *parent) {
        return new RemoteFolderSheet(store, parent);
    });
    views.sheets.set<AccessIntroRequest>(
        [](Store &, const AccessIntroRequest &, QWidget *parent) { return new AccessIntroSheet(parent); });
    views.sheets.set<WelcomeRequest>([](Store &store, const WelcomeRequest &, QWidget *parent) {
        return new WelcomeSheet(
            store,
            [&store](const QString &order, const Project &project) {
                // Runs after the factory has returned, when the sheet hands over an order and a
                // project, so it relies on the Store outliving the sheet.
                NewAgentLaunch::quickLaunch(order, project, store);
            },
            parent);
    });
    views.sheets.set<LayoutGuideRequest>(
        [](Store &store, const LayoutGuideRequest &, QWidget *parent) { return new LayoutGuideSheet(store, parent); });
    views.sheets.set<ShortcutsRequest>(
        [](Store &, const ShortcutsRequest &, QWidget *parent) { return new ShortcutsSheet(parent); });
    views.sheets.set<ProfileRequest>([](Store &store, const ProfileRequest &request, QWidget *parent) {
        return new ZozevEditor(store, request.agentID, parent);
    });
    return views;
}

} // namespace corvane
