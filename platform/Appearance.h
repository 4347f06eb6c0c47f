#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <optional>

namespace corvane::platform {

// What the desktop says about the look: a dark colour scheme
// (org.freedesktop.appearance color-scheme) and reduced motion
// (org.gnome.desktop.interface enable-animations off), both read through the
// settings portal and followed live. Without a portal the answers stay light
// and motion on.
class Appearance : public QObject {
    Q_OBJECT
public:
    // The application's instance, following the portal of the session bus.
    static Appearance &shared();
    // Before the first shared(): tests keep the shared instance off the bus, so
    // a stand-in portal of another test on the same bus cannot reach them.
    static void setSharedFollowsPortal(bool follows);

    // `followPortal` false gives an instance that only changes through apply().
    explicit Appearance(bool followPortal, QObject *parent = nullptr);

    bool prefersDark() const { return m_prefersDark; }
    bool reducesMotion() const { return m_reducesMotion; }
    // What the desktop does on a double-click of a title bar
    // (org.gnome.desktop.wm.preferences action-double-click-titlebar), if it says.
    std::optional<QString> titleBarDoubleClick() const { return m_titleBarDoubleClick; }
    void setTitleBarDoubleClick(std::optional<QString> action) { m_titleBarDoubleClick = std::move(action); }

    // Sets both answers; tells listeners when either changed.
    void apply(bool prefersDark, bool reducesMotion);

signals:
    void changed();

private slots:
    void settingChanged(const QDBusMessage &message);

private:
    void read(const QString &group, const QString &key, const QString &method);
    void take(const QString &group, const QString &key, const QVariant &value);

    bool m_prefersDark = false;
    bool m_reducesMotion = false;
    std::optional<QString> m_titleBarDoubleClick;
};

} // namespace corvane::platform
