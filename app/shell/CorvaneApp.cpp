#include "shell/CorvaneApp.h"

#include "awake/Awake.h"
#include "awake/AwakeTrayMark.h"
#include "platform/Appearance.h"
#include "shell/AboutPanel.h"
#include "shell/AppDelegate.h"
#include "shell/MenuBarContent.h"
#include "shell/Pages.h"
#include "shell/QtDesktop.h"
#include "shell/RootView.h"
#include "store/Store.h"
#include "ui/FocusMark.h"
#include "ui/KeyboardFollowsView.h"
#include "ui/Keys.h"
#include "ui/Look.h"
#include "ui/SettingsButton.h"
#include "ui/SheetsInFront.h"
#include "ui/ShowInFront.h"
#include "ui/TrayMark.h"
#include "ui/WheelFollowsFocus.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QCursor>
#include <QShortcut>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include <utility>

namespace corvane {

namespace {
const QString kMain = QStringLiteral("main");
const QString kActivity = QStringLiteral("activity");
const QString kSessions = QStringLiteral("sessions");
const QString kSettings = QStringLiteral("settings");
const QString kAbout = QStringLiteral("about");

// A window around one view of another subsystem.
QWidget *viewWindow(Store &store, const ShellViews::View &make, const QString &title, QSize size)
{
    auto *window = new QWidget;
    window->setWindowTitle(title);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(make(store, window));
    window->resize(size);
    return window;
}

// Escape and Ctrl+W close the window, which a desktop may draw without a close button.
void closesOnKeys(QWidget *window)
{
    closesOnEscape(window, [window] { window->close(); });
    auto *close = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), window);
    QObject::connect(close, &QShortcut::activated, window, &QWidget::close);
}
} // namespace

void applyAppearance(const QString &value)
{
    Look::shared().apply(Look::choiceFrom(value));
}

CorvaneApp::CorvaneApp(Store &store, ShellViews views, std::unique_ptr<UpdateDriver> updates,
                       std::unique_ptr<AwakeService> awake, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_views(std::move(views))
    , m_updates(std::move(updates))
    , m_awake(std::move(awake))
    , m_delegate(std::make_unique<AppDelegate>(store, *m_updates, *m_awake))
{
    m_store.setMainWindowOpener([this] { openWindow(kMain); });
    // Every control that leads to the settings opens this application's settings window.
    SettingsButton::setOpener([this] { openSettings(); });
    WheelFollowsFocus::install(this);
    KeyboardFollowsView::install(m_store);
    FocusMark::install(this);
    SheetsInFront::install(this);
    //  The tray keeps the application reachable; closing windows never quits by itself.
    QApplication::setQuitOnLastWindowClosed(false);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_store.becameActive();
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_delegate->terminate(); });
}

CorvaneApp::~CorvaneApp()
{
    m_ending = true;
    m_store.setMainWindowOpener(nullptr);
    SettingsButton::setOpener(nullptr);
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        delete window.data();
}

void CorvaneApp::start()
{
    openWindow(kMain);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_trayMenu = std::make_unique<MenuBarContent>(m_store, *this);
        m_tray = new QSystemTrayIcon(TrayMark::icon(false, platform::Appearance::shared().prefersDark()), this);
        m_tray->setToolTip(QStringLiteral("Corvane"));
        // A panel that hosts status items draws the menu the icon exports; a tray that Qt
        // draws itself (no such panel) shows it as a widget. Only the export gets a menu of
        // the platform's own.
        m_panelMenu = std::make_unique<MenuBarContent>(m_store, *this, MenuFace::exported);
        m_tray->setContextMenu(m_panelMenu.get());
        if (!m_panelMenu->platformMenu()) {
            m_tray->setContextMenu(m_trayMenu.get());
            m_panelMenu.reset();
        }
        if (auto *awake = Awake::of(m_store))
            new AwakeTrayMark(m_tray, *awake);
        // A plain click opens the same menu, as a status menu does.
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                m_trayMenu->popup(QCursor::pos());
        });
        m_tray->show();
    }
    m_delegate->launch();
}

QWidget *CorvaneApp::openWindow(const QString &id)
{
    QPointer<QWidget> &window = m_windows[id];
    // A closed window is destroyed later: one asked for again meanwhile is built afresh rather
    // than shown only to vanish.
    if (window && window->isHidden()) {
        window->deleteLater();
        window = nullptr;
    }
    if (!window) {
        window = createWindow(id);
        // Over the window in front, and wholly on the screen.
        QWidget *front = QApplication::activeWindow();
        if (!front)
            front = mainWindow();
        placeNewWindow(window, front && front != window && front->isVisible() ? front : nullptr);
    }
    showInFront(window);
    return window;
}

void CorvaneApp::openSettings()
{
    openWindow(kSettings);
}

RootView *CorvaneApp::mainWindow() const
{
    return qobject_cast<RootView *>(m_windows.value(kMain).data());
}

QWidget *CorvaneApp::createWindow(const QString &id)
{
    QWidget *window = nullptr;
    if (id == kMain) {
        auto *main = new RootView(m_store, *this, m_views);
        // The Store's undoable actions go to the main window's history while the window lives.
        if (auto *desktop = dynamic_cast<QtDesktop *>(m_store.services().desktop.get()))
            desktop->setUndoStack(main->undoStack());
        window = main;
    } else if (id == kActivity)
        window = viewWindow(m_store, m_views.activity, pageName(Page::activity), {1000, 780});
    else if (id == kSessions)
        window = viewWindow(m_store, m_views.sessions, pageName(Page::sessions), {1040, 700});
    else if (id == kAbout)
        window = new AboutPanel(m_store);
    else {
        window = viewWindow(m_store, m_views.settings, tr("Ajustes"), {860, 620});
        // The rail and the panes are laid out for this size: narrower, the panes would cut their
        // rows sideways, where they do not scroll.
        window->setFixedSize(window->size());
        closesOnKeys(window);
    }
    window->setObjectName(id);
    // A closed window is built afresh when it is opened again.
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Queued, once for windows closed together: the window is gone by then, so staying after the
    // quit question builds a new one instead of showing the one being destroyed, and no question
    // waits inside a destructor.
    connect(window, &QObject::destroyed, this, [this] {
        if (!std::exchange(m_closeCheckQueued, true))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_closeCheckQueued = false;
                    windowClosed();
                },
                Qt::QueuedConnection);
    });
    return window;
}

void CorvaneApp::windowClosed()
{
    if (m_ending || m_tray)
        return;
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        if (window && window->isVisible())
            return;
    // Without a tray nothing would reach the application any more: quit, through
    // the question, and bring the main window back when the user stays.
    m_delegate->requestQuit([this] { openWindow(kMain); });
}

} // namespace corvane
