/*
 * Mirrors three desktop settings from the settings portal on the session bus. The constructor
 * subscribes to changes and then asks for each value without blocking; replies and change signals
 * both end in take(), which sorts them by group and key. Colour scheme and motion go on through
 * apply(), which announces real changes, while the title-bar action is only stored. Until a reply
 * arrives, or when none does, the defaults of the fields stand.
 */
#include "platform/Appearance.h"

#include "platform/ServiceCalls.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace corvane::platform {

namespace {

const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");
const QString readOne = QStringLiteral("ReadOne");
const QString windowGroup = QStringLiteral("org.gnome.desktop.wm.preferences");
const QString doubleClickKey = QStringLiteral("action-double-click-titlebar");

// The older Read method wraps the value in one more variant.
QVariant unwrap(QVariant value)
{
    // A loop rather than a single step, so replies of either method and change signals come out as
    // the same plain value.
    while (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

bool sharedFollowsPortal = true;

} // namespace

Appearance &Appearance::shared()
{
    // Built on the first call and not deleted here, so references to it stay valid. The flag is
    // read only at that moment; setting it later has no effect on the instance.
    static Appearance *instance = new Appearance(sharedFollowsPortal);
    return *instance;
}

void Appearance::setSharedFollowsPortal(bool follows)
{
    sharedFollowsPortal = follows;
}

Appearance::Appearance(bool followPortal, QObject *parent) : QObject(parent)
{
    if (!followPortal)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the first reads, so a change made while they are under way is not missed.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QDBusMessage)));
    read(appearanceGroup, colorSchemeKey, readOne);
    read(interfaceGroup, animationsKey, readOne);
    read(windowGroup, doubleClickKey, readOne);
}

void Appearance::read(const QString &group, const QString &key, const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, method);
    call << group << key;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    // A failed ReadOne is repeated once as Read. A failed Read matches neither branch, so the
    // retries end there and the current value is kept.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, group, key, method](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            take(group, key, unwrap(reply.arguments().constFirst()));
        else if (method == readOne)
            read(group, key, QStringLiteral("Read")); // portals before version 2 only have Read
    });
}

void Appearance::settingChanged(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    if (arguments.size() == 3)
        take(arguments[0].toString(), arguments[1].toString(), unwrap(arguments[2]));
}

void Appearance::take(const QString &group, const QString &key, const QVariant &value)
{
    if (group == appearanceGroup && key == colorSchemeKey) {
        // 0: no preference, 1: dark, 2: light.
        apply(value.toUInt() == 1, m_reducesMotion);
    } else if (group == interfaceGroup && key == animationsKey && value.canConvert<bool>()) {
        // The setting says animations are on, the field says motion is reduced, hence the
        // negation. The colour answer is passed back unchanged because apply() sets both.
        apply(m_prefersDark, !value.toBool());
    } else if (group == windowGroup && key == doubleClickKey) {
        m_titleBarDoubleClick = value.toString();
    }
}

void Appearance::apply(bool prefersDark, bool reducesMotion)
{
    // Portals may repeat a value; listeners hear only of a difference. Both fields are stored
    // before the signal, so a listener reads the new pair.
    if (prefersDark == m_prefersDark && reducesMotion == m_reducesMotion)
        return;
    m_prefersDark = prefersDark;
    m_reducesMotion = reducesMotion;
    emit changed();
}

} // namespace corvane::platform
