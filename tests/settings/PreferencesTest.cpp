/*
 * Checks how settings are read back from the stored defaults, and how permission states follow
 * from what the desktop offers. The preference tests share the fixture's defaults: they put a raw
 * value under a key, read it through a preference or the section lookup, and compare the result
 * with the expected value or fallback. The permission tests call plain functions on sets of facts.
 * The lookup of a notification server instead runs against D-Bus daemons that the test starts,
 * connects to and stops itself, so the session it runs in has no say in the result.
 */
#include "StoreFixture.h"

#include "platform/Defaults.h"

#include "settings/PermissionState.h"
#include "settings/Preferences.h"
#include "settings/SettingsSection.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace corvane;
using namespace corvane::test;

namespace {

using PreferencesTest = StoreTest;

TEST_F(PreferencesTest, ChoicesReadTheStoredOptionAndFallBackOnAbsentOrUnknownValues)
{
    struct Case {
        const ChoicePreference &preference;
        std::optional<QVariant> stored; // none: the key is absent
        QVariant expected;
    };
    const Case cases[] = {
        {Prefs::accent(), std::nullopt, QStringLiteral("blue")},
        {Prefs::accent(), QStringLiteral("teal"), QStringLiteral("teal")},
        {Prefs::accent(), QStringLiteral("Teal"), QStringLiteral("blue")},
        {Prefs::boardLayout(), QStringLiteral("tidy"), QStringLiteral("free")},
        {Prefs::boardLayout(), QStringLiteral("tabs"), QStringLiteral("tabs")},
        {Prefs::defaultFace(), QStringLiteral("terminal"), QStringLiteral("terminal")},
        {Prefs::dictationLanguage(), std::nullopt, QString()},
        {Prefs::dictationLanguage(), QString(), QString()},
        {Prefs::dictationLanguage(), QStringLiteral("fr-FR"), QString()},
        // Numbers match by value, whatever the file's text looks like.
        {Prefs::visualTextSize(), std::nullopt, 15.0},
        {Prefs::visualTextSize(), 16.5, 16.5},
        {Prefs::visualTextSize(), QStringLiteral("18"), 18.0},
        {Prefs::visualTextSize(), 17.0, 15.0},
        {Prefs::notifyMinTurn(), 300, 300.0},
        {Prefs::notifyMinTurn(), QStringLiteral("mucho"), 0.0},
        {Prefs::notifyMinTurn(), 45, 0.0},
        {Prefs::visualDensity(), QStringLiteral("tight"), QStringLiteral("comfortable")},
        {Prefs::visualDetail(), QStringLiteral("foo"), QStringLiteral("steps")},
        {Prefs::visualMotion(), QStringLiteral("wild"), QStringLiteral("calm")},
    };
    for (const Case &c : cases) {
        // Rows share keys, so a value left by an earlier row must go first; a row without a stored
        // value needs the key to be absent.
        defaults.remove(c.preference.key);
        // Everything is stored as text, numbers too: 17.0 goes in as "17", matches no option and
        // reads as the fallback 15.0, while 300 goes in as "300" and reads as 300.0. An empty
        // string is still a stored value and is written.
        if (c.stored)
            defaults.setString(c.preference.key, c.stored->toString());
        EXPECT_EQ(c.preference.read(defaults), c.expected)
            << c.preference.key.toStdString() << " " << c.stored.value_or(QVariant()).toString().toStdString();
    }
}

TEST_F(PreferencesTest, WritesKeepTheKindOfThePreferenceSoOtherReadersUnderstandThem)
{
    Prefs::visualTextSize().write(defaults, 16.5);
    // The key is spelled out here, so renaming it in the preference fails the test instead of
    // quietly losing what users have stored.
    EXPECT_EQ(defaults.number(QStringLiteral("visualTextSize"), 0), 16.5);
    // Choosing the empty language stores the empty text, not absence.
    Prefs::dictationLanguage().write(defaults, QString());
    EXPECT_TRUE(defaults.contains(QStringLiteral("dictationLanguage")));
    // The fallback "x" would come back if nothing were stored, so an empty result can only be the
    // stored text.
    EXPECT_EQ(defaults.string(QStringLiteral("dictationLanguage"), QStringLiteral("x")), QString());
}

TEST_F(PreferencesTest, SwitchesFallBackOnAnythingButABoolean)
{
    // With nothing stored each switch gives its own default: on for focusDims, off for
    // notifyInFront.
    EXPECT_TRUE(Prefs::focusDims.read(defaults));
    EXPECT_FALSE(Prefs::notifyInFront.read(defaults));
    defaults.setString(Prefs::notifyInFront.key, QStringLiteral("quizá"));
    EXPECT_FALSE(Prefs::notifyInFront.read(defaults));
    // The stored value is the opposite of the default, so reading false proves that the stored
    // boolean was used.
    defaults.setBoolean(Prefs::focusDims.key, false);
    EXPECT_FALSE(Prefs::focusDims.read(defaults));
}

TEST_F(PreferencesTest, SectionsMatchTheirNamesExactlyAndFallBackToGeneral)
{
    // Letter case and surrounding spaces count: "Servers" and " general" are no sections. The
    // lookup itself gives none; falling back to general is left to storedSettingsSection.
    for (const auto &[raw, expected] : std::vector<std::pair<QString, std::optional<SettingsSection>>>{
             {QStringLiteral("servers"), SettingsSection::servers},
             {QStringLiteral("look"), SettingsSection::look},
             {QStringLiteral("Servers"), std::nullopt},
             {QStringLiteral(" general"), std::nullopt},
             {QString(), std::nullopt}}) {
        EXPECT_EQ(settingsSectionFromRaw(raw), expected) << raw.toStdString();
    }
    EXPECT_EQ(storedSettingsSection(defaults), SettingsSection::general);
    defaults.setString(QStringLiteral("settingsSection"), QStringLiteral("nada"));
    EXPECT_EQ(storedSettingsSection(defaults), SettingsSection::general);

    // Titles and section names go into one flat list, so a single comparison checks the order of
    // the groups, the order inside them and which group each section belongs to.
    QStringList rail;
    for (const SettingsSectionGroup &group : settingsSectionGroups()) {
        rail << group.title;
        for (const SettingsSection section : group.sections)
            rail << rawValue(section);
    }
    EXPECT_EQ(rail.join(u' '),
              QStringLiteral("Corvane general look board cards notifications Conexiones accounts browser servers "
                             "Equipo permissions energy"));
}

TEST(PermissionStateTest, PermissionsFollowTheServiceBehindThem)
{
    struct Case {
        Permission permission;
        PermissionFacts facts;
        PermissionState expected;
    };
    // Facts that a row leaves out keep their defaults. Dictation is the one permission here that
    // needs two facts at once, so it is tried with both and with each alone.
    const Case cases[] = {
        {Permission::notifications, {.notificationServer = true}, PermissionState::granted},
        {Permission::notifications, {.audioInput = true}, PermissionState::denied},
        {Permission::microphone, {.audioInput = true}, PermissionState::granted},
        {Permission::microphone, {.notificationServer = true}, PermissionState::denied},
        {Permission::dictation, {.audioInput = true, .speech = true}, PermissionState::granted},
        {Permission::dictation, {.audioInput = true}, PermissionState::denied}, // a language it cannot hear
        {Permission::dictation, {.speech = true}, PermissionState::denied},
    };
    for (const Case &c : cases)
        EXPECT_EQ(permissionState(c.permission, c.facts), c.expected) << int(c.permission);
}

// A session bus of the test's own, which may start a notification server on demand: it lists
// one among its activatable names, whose program is never run here.
class PrivateBus {
public:
    explicit PrivateBus(bool startsNotifications)
    {
        const QString services = m_dir.filePath(QStringLiteral("services"));
        QDir().mkpath(services);
        if (startsNotifications) {
            // The file is closed at the end of this block, so its text is on disk before the
            // daemon starts and reads the directory.
            QFile service(services + QStringLiteral("/org.freedesktop.Notifications.service"));
            EXPECT_TRUE(service.open(QIODevice::WriteOnly));
            service.write("[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/bin/false\n");
        }
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        EXPECT_TRUE(config.open(QIODevice::WriteOnly));
        // Both places are filled in by one call to arg: %1 is where the daemon makes its socket,
        // %2 the service directory. The policy lets every client send, receive and own names.
        config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=%1</listen>
  <auth>EXTERNAL</auth>
  <servicedir>%2</servicedir>
  <policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy>
</busconfig>
)")
                         .arg(m_dir.path(), services)
                         .toUtf8());
        // Closing writes out the buffered text, which the daemon reads as soon as it starts.
        config.close();
        // With --nofork the daemon stays this process's child, so the destructor can stop it. It
        // chooses the socket's name itself and prints the address on standard output, where it is
        // read below.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                        QStringLiteral("--config-file=") + config.fileName()});
        EXPECT_TRUE(m_daemon.waitForReadyRead(20000)) << "dbus-daemon did not start";
        // Qt keeps bus connections by name and returns the existing one for a name already in use.
        // The object's address keeps the names apart while two of these buses are alive.
        m_name = QStringLiteral("private-bus-%1").arg(quintptr(this));
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromUtf8(m_daemon.readLine().trimmed()), m_name));
    }
    ~PrivateBus()
    {
        // The connection is dropped here and in Qt's own list before the daemon is stopped, so no
        // client is left on a bus that goes away.
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_name);
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
    }

    const QDBusConnection &bus() const { return *m_bus; }

private:
    // Declared first and so destroyed last: the configuration, services and socket stay on disk
    // until the daemon's QProcess is gone.
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_name;
    std::unique_ptr<QDBusConnection> m_bus;
};

TEST(PermissionStateTest, ANotificationServerTheBusStartsOnDemandCounts)
{
    const PrivateBus starting(true);
    ASSERT_TRUE(starting.bus().isConnected());
    EXPECT_TRUE(notificationServerOn(starting.bus())) << "not running yet, but there on the first notice";
    const PrivateBus bare(false);
    // Without a connection the check below could pass for the wrong reason, as no server would be
    // found on a dead bus either.
    ASSERT_TRUE(bare.bus().isConnected());
    EXPECT_FALSE(notificationServerOn(bare.bus()));
}

TEST(PermissionStateTest, TheFirstRunSheetIsOfferedOnlyWhenTheDesktopCanMendSomething)
{
    // Speech is left out even here, and the sheet is still not offered: missing speech alone is no
    // reason to show it.
    const PermissionFacts all{.notificationServer = true, .audioInput = true};
    const PermissionFacts noMicrophone{.notificationServer = true};
    EXPECT_FALSE(permissionSheetHelps(all, true));
    // Both conditions are needed: something is missing here, but the second argument is false, so
    // the sheet stays away.
    EXPECT_FALSE(permissionSheetHelps(noMicrophone, false));
    EXPECT_TRUE(permissionSheetHelps(noMicrophone, true));
    EXPECT_TRUE(permissionSheetHelps({}, true));
}

} // namespace
