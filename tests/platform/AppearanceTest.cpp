/*
 * Checks that Appearance takes its dark, reduced-motion and title-bar settings from the desktop's
 * settings portal and follows the portal's change signals. FakePortal answers on a bus connection
 * of its own, so calls and signals reach it and leave it through the bus; the tests therefore wait
 * for a result instead of reading it at once. A test fills the portal's values before it builds
 * its Appearance. The last test runs without a portal.
 */
#include "platform/Appearance.h"
#include "support/Wait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QHash>

#include <gtest/gtest.h>

using corvane::platform::Appearance;
using corvane::test::waitUntil;

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
// Must equal the interface named in FakePortal's Q_CLASSINFO, or its slots and its change signal
// would belong to different interfaces.
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

// The portal's own connection, apart from the application's, as on a desktop.
QDBusConnection portalBus()
{
    // Qt hands back the open connection when the name is already in use, so each call here reaches
    // the same one.
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-portal"));
}

// A stand-in for the desktop's settings portal on the test's private bus.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Keyed by group, one space and key, as in "org.freedesktop.appearance color-scheme".
    QHash<QString, QVariant> values;
    bool oldVersion = false; // only the wrapped Read of portals before version 2

    void change(const QString &group, const QString &key, const QVariant &value)
    {
        values.insert(group + u' ' + key, value);
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, QStringLiteral("SettingChanged"));
        // Wrapped so that the value travels as a D-Bus variant whatever its type; a bare bool
        // would change the signal's signature.
        signal << group << key << QVariant::fromValue(QDBusVariant(value));
        portalBus().send(signal);
    }

public slots:
    QDBusVariant ReadOne(const QString &group, const QString &key, const QDBusMessage &message)
    {
        // UnknownMethod is the D-Bus error for a method an object does not have, so the caller
        // sees a portal without ReadOne.
        if (oldVersion) {
            portalBus().send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no ReadOne")));
            return {};
        }
        return QDBusVariant(values.value(group + u' ' + key));
    }
    QDBusVariant Read(const QString &group, const QString &key)
    {
        // Wrapped twice, a variant inside a variant, where ReadOne wraps once: the reader has one
        // more layer to take off.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(values.value(group + u' ' + key))));
    }
};

class AppearancePortal : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDBusConnection bus = portalBus();
        if (!bus.isConnected())
            GTEST_SKIP() << "no session bus: run the tests under dbus-run-session";
        if (!bus.registerService(service))
            GTEST_SKIP() << "a real settings portal owns the name on this bus";
        bus.registerObject(path, &portal, QDBusConnection::ExportAllSlots);
        // TearDown also runs after a skip in SetUp; this tells it whether there is anything to
        // undo.
        registered = true;
    }
    void TearDown() override
    {
        if (!registered)
            return;
        portalBus().unregisterObject(path);
        portalBus().unregisterService(service);
    }

    FakePortal portal;
    bool registered = false;
};

TEST_F(AppearancePortal, ReadsTheDesktopAndFollowsItsChanges)
{
    portal.values.insert(QStringLiteral("org.freedesktop.appearance color-scheme"), QVariant::fromValue(1u));
    // The sense is inverted: animations enabled means that motion is not reduced.
    portal.values.insert(QStringLiteral("org.gnome.desktop.interface enable-animations"), true);
    portal.values.insert(QStringLiteral("org.gnome.desktop.wm.preferences action-double-click-titlebar"),
                         QStringLiteral("minimize"));
    Appearance appearance(true);
    int changes = 0;
    QObject::connect(&appearance, &Appearance::changed, [&] { ++changes; });
    ASSERT_TRUE(waitUntil([&] { return appearance.prefersDark() && appearance.titleBarDoubleClick().has_value(); }));
    EXPECT_FALSE(appearance.reducesMotion());
    EXPECT_EQ(appearance.titleBarDoubleClick(), QStringLiteral("minimize"));

    portal.change(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), false);
    EXPECT_TRUE(waitUntil([&] { return appearance.reducesMotion(); }));
    portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                  QVariant::fromValue(2u));
    EXPECT_TRUE(waitUntil([&] { return !appearance.prefersDark(); }));
    // One change at least for the first values, one for the motion and one for the colour scheme;
    // the first values may arrive in several steps, so more are accepted.
    EXPECT_GE(changes, 3);
}

TEST_F(AppearancePortal, OlderPortalsAnswerThroughRead)
{
    portal.oldVersion = true;
    portal.values.insert(QStringLiteral("org.freedesktop.appearance color-scheme"), QVariant::fromValue(1u));
    Appearance appearance(true);
    EXPECT_TRUE(waitUntil([&] { return appearance.prefersDark(); }));
}

TEST(AppearanceWithoutPortal, StaysLightWithMotionOn)
{
    Appearance appearance(false);
    EXPECT_FALSE(appearance.prefersDark());
    EXPECT_FALSE(appearance.reducesMotion());
    EXPECT_FALSE(appearance.titleBarDoubleClick().has_value());
    int changes = 0;
    QObject::connect(&appearance, &Appearance::changed, [&] { ++changes; });
    // Equal to the starting values, so it announces nothing; only the next call counts.
    appearance.apply(false, false);
    appearance.apply(true, false);
    EXPECT_EQ(changes, 1) << "only real changes are announced";
}

} // namespace

#include "AppearanceTest.moc"
