#pragma once

#include "shell/LaunchServices.h"
#include "shell/ShellViews.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QSystemTrayIcon;
class QWidget;

namespace corvane {

class AppDelegate;
class MenuBarContent;
class RootView;
class Store;

// Turns the stored appearance choice into the application's look: exactly
// "light" or "dark" fix it, anything else follows the desktop.
void applyAppearance(const QString &value);

// The application: the one Store, the delegate, the single-instance windows
// "main", "activity", "sessions", the settings window and "about", and the tray icon
// standing for the menu-bar extra.
class CorvaneApp : public QObject {
    Q_OBJECT
public:
    CorvaneApp(Store &store, ShellViews views, std::unique_ptr<UpdateDriver> updates,
               std::unique_ptr<AwakeService> awake, QObject *parent = nullptr);
    ~CorvaneApp() override;

    Store &store() const { return m_store; }
    AppDelegate &delegate() const { return *m_delegate; }
    UpdateDriver &updates() const { return *m_updates; }

    // Shows the main window and the tray icon, then runs the launch sequence.
    void start();

    // Opens the window of that id, or brings it to the front when it is open (minimised or
    // behind another window), with the keyboard.
    QWidget *openWindow(const QString &id);
    void openSettings();
    // The main window while it is open.
    RootView *mainWindow() const;
    // Whether the tray icon is shown; without one, closing the last window quits.
    bool hasTray() const { return m_tray != nullptr; }

private:
    QWidget *createWindow(const QString &id);
    // After one of the windows closed: without a tray, the last one quits.
    void windowClosed();

    Store &m_store;
    ShellViews m_views;
    std::unique_ptr<UpdateDriver> m_updates;
    std::unique_ptr<AwakeService> m_awake;
    std::unique_ptr<AppDelegate> m_delegate;
    QHash<QString, QPointer<QWidget>> m_windows;
    QSystemTrayIcon *m_tray = nullptr;
    std::unique_ptr<MenuBarContent> m_trayMenu;
    std::unique_ptr<MenuBarContent> m_panelMenu; // the tray's menu as a panel draws it, when one does
    bool m_ending = false;
    bool m_closeCheckQueued = false; // a check for the last closed window waits in the loop
};

} // namespace corvane
