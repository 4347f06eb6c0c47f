// The real desktop layers against stand-ins on the test's private session bus.
#include "platform/DockBadge.h"
#include "platform/FileManager.h"
#include "platform/Keychain.h"
#include "platform/Notifications.h"
#include "platform/SingleInstance.h"
#include "support/TestEnvironment.h"
#include "support/TestKeyring.h"
#include "support/Wait.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDesktopServices>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace corvane::platform;
using corvane::test::TestKeyring;
using corvane::test::waitUntil;

namespace {

// The session bus, ready to deliver. Qt starts a new connection's delivery only once the event
// loop has run: what arrives before waits, and a message arriving just as delivery starts can be
// handed over before those that waited (two updates sent at once then come in reverse order).
bool sessionBusDelivers()
{
    if (!QDBusConnection::sessionBus().isConnected())
        return false;
    corvane::test::runQueued();
    return true;
}

#define REQUIRE_SESSION_BUS()                                                                                          \
    if (!sessionBusDelivers())                                                                                         \
    GTEST_SKIP() << "No session bus: run the tests under dbus-run-session."

} // namespace

// A notification server that records what it is asked. A slow one keeps its answers to
// Notify until the test lets them go.
class NotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint replaces;
        QString summary, body;
        QVariantMap hints;
        QStringList actions;
    };
    QList<Shown> shown;
    QList<uint> closed;
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("actions")};
    bool slow = false;

    void answerHeld()
    {
        slow = false;
        for (auto &[bus, reply] : m_held)
            bus.send(reply);
        m_held.clear();
    }

public slots:
    uint Notify(const QString &, uint replaces, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int)
    {
        shown.append({replaces, summary, body, hints, actions});
        const uint id = replaces ? replaces : uint(shown.size() + 40);
        if (slow) {
            setDelayedReply(true);
            m_held.append({connection(), message().createReply(id)});
        }
        return id;
    }
    void CloseNotification(uint id) { closed.append(id); }
    QStringList GetCapabilities() { return capabilities; }

signals:
    void ActionInvoked(uint id, const QString &key);
    void NotificationReplied(uint id, const QString &text);

private:
    QList<std::pair<QDBusConnection, QDBusMessage>> m_held;
};

// A file manager that records the items it is asked to show.
class FileManagerStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;

public slots:
    void ShowItems(const QStringList &uris, const QString &) { shown.append(uris); }
};

// Takes the file addresses the desktop would open, instead of the desktop.
class OpenedFolders : public QObject {
    Q_OBJECT
public:
    OpenedFolders() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFolders() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;

public slots:
    void open(const QUrl &url) { opened.append(url); }
};

class LauncherListener : public QObject {
    Q_OBJECT
public:
    QList<QVariantMap> updates;

public slots:
    void update(const QString &, const QVariantMap &properties) { updates.append(properties); }
};

// The warnings of the awake log, while a test keeps them.
QStringList awakeWarnings;

void keepAwakeWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && qstrcmp(context.category, "corvane.awake") == 0)
        awakeWarnings << text;
}

TEST(DesktopNotifications, ANoticeThatCannotBeShownIsReportedAndNotedWithoutItsText)
{
    REQUIRE_SESSION_BUS();
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")))
        GTEST_SKIP() << "A notification server already runs on this bus.";
    awakeWarnings.clear();
    const QtMessageHandler before = qInstallMessageHandler(keepAwakeWarnings);
    DesktopNotifications notifications;
    QStringList failures;
    QObject::connect(&notifications, &UserNotifications::failed, [&](const QString &text) { failures << text; });
    notifications.post({QStringLiteral("agent.a1"), QStringLiteral("Listo"), QStringLiteral("ghp_secreto"), true});
    const bool reported = waitUntil([&] { return failures.size() == 1; });
    qInstallMessageHandler(before);
    ASSERT_TRUE(reported);
    // In the user's words: the bus's own message, in English, goes to the log only.
    EXPECT_EQ(failures.first(),
              QStringLiteral("No se pudo mostrar el aviso: este escritorio no tiene un servicio de "
                             "avisos."));
    ASSERT_EQ(awakeWarnings.size(), 1);
    EXPECT_TRUE(awakeWarnings.first().contains(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")));
    EXPECT_TRUE(awakeWarnings.first().contains(QStringLiteral("Notify failed")));
    EXPECT_FALSE(awakeWarnings.first().contains(QStringLiteral("ghp_secreto")));
}

TEST(DesktopNotifications, PostsEscapedReplacesByIdentifierAndWithdraws)
{
    REQUIRE_SESSION_BUS();
    QDBusConnection bus = QDBusConnection::sessionBus();
    NotificationServer server;
    ASSERT_TRUE(
        bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    DesktopNotifications notifications;
    notifications.post(
        {QStringLiteral("limit.a1.95"), QStringLiteral("Trabajo"), QStringLiteral("<b>5 h</b> & más"), false});
    ASSERT_TRUE(waitUntil([&] { return notifications.serverId(QStringLiteral("limit.a1.95")) != 0; }));
    const uint id = notifications.serverId(QStringLiteral("limit.a1.95"));
    notifications.post({QStringLiteral("limit.a1.95"), QStringLiteral("Trabajo"), QStringLiteral("otra"), true});
    ASSERT_TRUE(waitUntil([&] { return server.shown.size() == 2; }));
    notifications.withdraw(QStringLiteral("limit.a1.95"));
    ASSERT_TRUE(waitUntil([&] { return server.closed.size() == 1; }));
    // A finished turn without a last message: the subtitle's line alone, no empty line under it.
    Notification noMessage{QStringLiteral("agent.a2"), QStringLiteral("Ana"), QString()};
    noMessage.subtitle = QStringLiteral("Terminó · Web");
    notifications.post(noMessage);
    ASSERT_TRUE(waitUntil([&] { return server.shown.size() == 3; }));
    EXPECT_EQ(server.shown[2].body, QStringLiteral("Terminó · Web"));

    EXPECT_EQ(server.shown[0].replaces, 0u);
    EXPECT_EQ(server.shown[0].body, QStringLiteral("&lt;b&gt;5 h&lt;/b&gt; &amp; más"));
    EXPECT_TRUE(server.shown[0].hints.value(QStringLiteral("suppress-sound")).toBool());
    EXPECT_EQ(server.shown[1].replaces, id) << "the same identifier replaces the shown notice";
    EXPECT_FALSE(server.shown[1].hints.contains(QStringLiteral("suppress-sound")));
    EXPECT_EQ(server.closed.first(), id);

    bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

// Notices posted together (the usage-limit warnings of one snapshot) wait for the server's
// capabilities, then go out in the order they were posted.
TEST(DesktopNotifications, NoticesPostedTogetherGoOutInTheirOrder)
{
    REQUIRE_SESSION_BUS();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")))
        GTEST_SKIP() << "A notification server already runs on this bus.";
    NotificationServer server;
    ASSERT_TRUE(
        bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    DesktopNotifications notifications;
    const QStringList accounts{QStringLiteral("Trabajo"), QStringLiteral("Personal"), QStringLiteral("Equipo"),
                               QStringLiteral("Pruebas")};
    for (qsizetype i = 0; i < accounts.size(); ++i)
        notifications.post({QStringLiteral("limit.a%1.95").arg(i), accounts[i],
                            QStringLiteral("Sus agentes van a "
                                           "dejar de responder.")});
    ASSERT_TRUE(waitUntil([&] { return server.shown.size() == accounts.size(); }));
    QStringList order;
    for (const NotificationServer::Shown &shown : std::as_const(server.shown))
        order << shown.summary;
    EXPECT_EQ(order, accounts);

    bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

TEST(DesktopNotifications, WhatFollowsAPostBeforeTheServerAnswersWaitsForItsId)
{
    REQUIRE_SESSION_BUS();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")))
        GTEST_SKIP() << "A notification server already runs on this bus.";
    // A connection of its own: an answer kept for later needs a call that went through the bus.
    QDBusConnection serverBus = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                                              QStringLiteral("slow"));
    NotificationServer server;
    ASSERT_TRUE(serverBus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                         QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serverBus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    DesktopNotifications notifications;
    notifications.post({QStringLiteral("agent.a0"), QStringLiteral("Eva"), QStringLiteral("terminó")});
    ASSERT_TRUE(waitUntil([&] { return notifications.serverId(QStringLiteral("agent.a0")) != 0; }));

    server.slow = true;
    notifications.post({QStringLiteral("agent.a1"), QStringLiteral("Ana"), QStringLiteral("primero")});
    notifications.post({QStringLiteral("agent.a1"), QStringLiteral("Ana"), QStringLiteral("después")});
    notifications.post({QStringLiteral("agent.a2"), QStringLiteral("Beto"), QStringLiteral("te pregunta")});
    notifications.withdraw(QStringLiteral("agent.a2"));
    ASSERT_TRUE(waitUntil([&] { return server.shown.size() >= 3; }));
    server.answerHeld();

    // One notice for a1, its text replaced; a2's notice closed, its buttons gone with it.
    ASSERT_TRUE(waitUntil([&] { return server.shown.size() == 4 && server.closed.size() == 1; }));
    EXPECT_EQ(server.shown[1].body, QStringLiteral("primero"));
    EXPECT_EQ(server.shown[2].body, QStringLiteral("te pregunta"));
    EXPECT_EQ(server.shown[3].body, QStringLiteral("después"));
    EXPECT_EQ(server.shown[3].replaces, 42u);
    EXPECT_EQ(server.closed, QList<uint>{43u});
    EXPECT_EQ(notifications.serverId(QStringLiteral("agent.a1")), 42u);
    EXPECT_EQ(notifications.serverId(QStringLiteral("agent.a2")), 0u);

    serverBus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    serverBus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("slow"));
}

// Each answer comes back once, from our own notices only, and the answered notice is closed:
// some servers leave it on screen otherwise. An answer that posts a new notice in its place
// keeps that one. A typed answer is offered in its place among the buttons, and only where the
// server takes text: elsewhere its button would answer nothing.
TEST(DesktopNotifications, ButtonsAndTypedRepliesComeBackAsAnswersAndCloseTheNotice)
{
    REQUIRE_SESSION_BUS();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")))
        GTEST_SKIP() << "A notification server already runs on this bus.";
    using Answer = std::tuple<QString, QString, std::optional<QString>>;
    // A server that takes typed answers, and one that does not.
    for (const bool inlineReply : {true, false}) {
        SCOPED_TRACE(inlineReply ? "inline reply" : "no typed answers");
        NotificationServer server;
        if (inlineReply)
            server.capabilities << QStringLiteral("inline-reply");
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));

        DesktopNotifications notifications;
        QList<Answer> answers;
        bool postAgain = false;
        Notification notice{QStringLiteral("agent.a1"), QStringLiteral("Ana"), QStringLiteral("Terminó")};
        notice.subtitle = QStringLiteral("Web <1>");
        notice.actions = {{QStringLiteral("reply"), QStringLiteral("Responder"), QStringLiteral("Tu siguiente orden…")},
                          {QStringLiteral("go-to-agent"), QStringLiteral("Ir al agente")}};
        QObject::connect(&notifications, &UserNotifications::answered,
                         [&](const QString &identifier, const QString &action, const std::optional<QString> &text) {
                             answers.append({identifier, action, text});
                             if (std::exchange(postAgain, false))
                                 notifications.post(notice);
                         });
        // Posts the notice and has the user answer it; gives the notice's server id.
        const auto answered = [&](const std::function<void(uint id)> &answer) {
            notifications.post(notice);
            if (!waitUntil([&] { return notifications.serverId(QStringLiteral("agent.a1")) != 0; }))
                return 0u;
            const uint id = notifications.serverId(QStringLiteral("agent.a1"));
            const qsizetype before = answers.size();
            emit server.ActionInvoked(id + 100, QStringLiteral("go-to-agent")); // another program's notice
            answer(id);
            return waitUntil([&] { return answers.size() == before + 1; }) ? id : 0u;
        };

        const uint clicked = answered([&](uint id) { emit server.ActionInvoked(id, QStringLiteral("default")); });
        ASSERT_NE(clicked, 0u);
        EXPECT_EQ(server.shown.first().body, QStringLiteral("Web &lt;1&gt;\nTerminó"));
        ASSERT_TRUE(waitUntil([&] { return server.closed.contains(clicked); }));
        EXPECT_EQ(notifications.serverId(QStringLiteral("agent.a1")), 0u);
        emit server.ActionInvoked(clicked, QStringLiteral("go-to-agent")); // closed: nothing answers

        const uint pressed = answered([&](uint id) { emit server.ActionInvoked(id, QStringLiteral("go-to-agent")); });
        ASSERT_TRUE(waitUntil([&] { return server.closed.contains(pressed); }));
        if (inlineReply) {
            EXPECT_EQ(server.shown.last().actions,
                      (QStringList{QStringLiteral("default"), QString(), QStringLiteral("inline-reply"),
                                   QStringLiteral("Responder"), QStringLiteral("go-to-agent"),
                                   QStringLiteral("Ir al agente")}));
            EXPECT_EQ(server.shown.last().hints.value(QStringLiteral("x-kde-reply-placeholder-text")),
                      QStringLiteral("Tu siguiente orden…"));
        } else {
            EXPECT_EQ(server.shown.last().actions,
                      (QStringList{QStringLiteral("default"), QString(), QStringLiteral("go-to-agent"),
                                   QStringLiteral("Ir al agente")}));
            EXPECT_FALSE(server.shown.last().hints.contains(QStringLiteral("x-kde-reply-placeholder-text")));
        }
        ASSERT_EQ(answers.size(), 2);
        EXPECT_EQ(answers[0], Answer(QStringLiteral("agent.a1"), QStringLiteral("default"), std::nullopt));
        EXPECT_EQ(answers[1], Answer(QStringLiteral("agent.a1"), QStringLiteral("go-to-agent"), std::nullopt));

        if (inlineReply) {
            postAgain = true; // the answer to this one posts it anew
            const uint replied = answered([&](uint id) {
                emit server.ActionInvoked(id, QStringLiteral("inline-reply")); // the reply itself follows
                emit server.NotificationReplied(id, QStringLiteral("sigue"));
            });
            ASSERT_NE(replied, 0u);
            ASSERT_TRUE(waitUntil([&] { return server.shown.last().replaces == replied; }));
            EXPECT_FALSE(server.closed.contains(replied));
            ASSERT_EQ(answers.size(), 3);
            EXPECT_EQ(answers[2], Answer(QStringLiteral("agent.a1"), QStringLiteral("reply"), QStringLiteral("sigue")));
        }

        bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }
}

// A notification server that starts again counts its ids from the start: the ids of the notices
// it had shown now name others. Once it is gone, its ids answer for nothing and replace nothing.
TEST(DesktopNotifications, AServerThatStartsAgainNeverAnswersForTheNoticesOfTheOneBefore)
{
    REQUIRE_SESSION_BUS();
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")))
        GTEST_SKIP() << "A notification server already runs on this bus.";
    // Each server on a connection of its own, as a program of its own would be.
    const auto start = [](NotificationServer &server, const QString &name) {
        QDBusConnection bus = QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), name);
        server.capabilities << QStringLiteral("inline-reply");
        return bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
            && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    };
    DesktopNotifications notifications;
    QStringList answered;
    QObject::connect(&notifications, &UserNotifications::answered,
                     [&](const QString &identifier, const QString &action, const std::optional<QString> &text) {
                         answered << identifier + u' ' + action + u' ' + text.value_or(QString());
                     });
    Notification ana{QStringLiteral("agent.a"), QStringLiteral("Ana"), QStringLiteral("Terminó")};
    ana.actions = {{QStringLiteral("reply"), QStringLiteral("Responder"), QStringLiteral("Tu siguiente orden…")}};
    Notification beto{QStringLiteral("agent.b"), QStringLiteral("Beto"), QStringLiteral("Terminó")};
    beto.actions = ana.actions;

    {
        NotificationServer first;
        ASSERT_TRUE(start(first, QStringLiteral("first")));
        notifications.post(ana);
        ASSERT_TRUE(waitUntil([&] { return notifications.serverId(ana.identifier) != 0; }));
        QDBusConnection::disconnectFromBus(QStringLiteral("first")); // the server ends
        ASSERT_TRUE(waitUntil([&] { return notifications.serverId(ana.identifier) == 0; }))
            << "the notices of a server that is gone are forgotten";
    }

    NotificationServer second;
    ASSERT_TRUE(start(second, QStringLiteral("second")));
    notifications.post(beto);
    ASSERT_TRUE(waitUntil([&] { return notifications.serverId(beto.identifier) != 0; }));
    const uint betoId = notifications.serverId(beto.identifier);
    EXPECT_EQ(betoId, 41u) << "the new server counts from the start again";
    emit second.NotificationReplied(betoId, QStringLiteral("sigue"));
    ASSERT_TRUE(waitUntil([&] { return !answered.isEmpty(); }));
    EXPECT_EQ(answered, QStringList{QStringLiteral("agent.b reply sigue")});

    notifications.post(ana);
    ASSERT_TRUE(waitUntil([&] { return second.shown.size() == 2; }));
    EXPECT_EQ(second.shown[1].replaces, 0u) << "Ana's notice is a new one, not in place of Beto's";

    QDBusConnection("second").unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));
}

// As the application quits, notices with buttons or a reply are closed: nothing would hear
// their answers. A plain notice stays for the user to read.
TEST(DesktopNotifications, OnQuitTheAnswerableNoticesAreClosed)
{
    REQUIRE_SESSION_BUS();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")))
        GTEST_SKIP() << "A notification server already runs on this bus.";
    NotificationServer server;
    server.capabilities << QStringLiteral("inline-reply");
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                   QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    {
        DesktopNotifications notifications;
        Notification withButton{QStringLiteral("awake.woke"), QStringLiteral("Corvane"), QStringLiteral("Despertó")};
        withButton.actions = {{QStringLiteral("resume"), QStringLiteral("Reanudar")}};
        Notification withReply{QStringLiteral("agent.a1"), QStringLiteral("Ana"), QStringLiteral("Terminó")};
        withReply.actions = {{QStringLiteral("reply"), QStringLiteral("Responder"), QString()}};
        const Notification plain{QStringLiteral("finished.1"), QStringLiteral("Ana"), QStringLiteral("Terminó")};
        for (const Notification &notice : {withButton, withReply, plain})
            notifications.post(notice);
        ASSERT_TRUE(waitUntil([&] {
            return notifications.serverId(withButton.identifier) && notifications.serverId(withReply.identifier)
                && notifications.serverId(plain.identifier);
        }));
        const QList<uint> answerable{notifications.serverId(withButton.identifier),
                                     notifications.serverId(withReply.identifier)};

        notifications.closeAnswerable();
        EXPECT_EQ(QSet<uint>(server.closed.begin(), server.closed.end()),
                  QSet<uint>(answerable.begin(), answerable.end()));
        EXPECT_NE(notifications.serverId(plain.identifier), 0u);
    }
    bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
}

// Whether notices can reach the user is the desktop's answer, not an assumption: a server that
// answers on the bus, and none once it has gone.
TEST(DesktopNotifications, TheServerIsThereWhileItAnswers)
{
    REQUIRE_SESSION_BUS();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")))
        GTEST_SKIP() << "A notification server already runs on this bus.";
    EXPECT_FALSE(QCoro::waitFor(notificationServerAnswers(bus)));

    NotificationServer server;
    ASSERT_TRUE(
        bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    EXPECT_TRUE(QCoro::waitFor(notificationServerAnswers(bus)));

    bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    EXPECT_FALSE(QCoro::waitFor(notificationServerAnswers(bus)));
}

TEST(FileManager, ShowsTheItemSelectedWhereTheDesktopOffersIt)
{
    REQUIRE_SESSION_BUS();
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString name = QStringLiteral("org.freedesktop.FileManager1");
    if (bus.interface()->isServiceRegistered(name) || bus.interface()->activatableServiceNames().value().contains(name))
        GTEST_SKIP() << "A file manager already answers on this bus.";
    OpenedFolders folders;

    // No file manager: the folder that holds the item opens.
    QCoro::waitFor(showInFileManager(QStringLiteral("/tmp/mis proyectos/tienda ñ/")));
    EXPECT_EQ(folders.opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/mis proyectos"))});

    FileManagerStandIn manager;
    ASSERT_TRUE(
        bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(name));
    QCoro::waitFor(showInFileManager(QStringLiteral("/tmp/mis proyectos/tienda ñ/")));
    ASSERT_TRUE(waitUntil([&] { return !manager.shown.isEmpty(); }));
    EXPECT_EQ(manager.shown.first(), QStringList{QStringLiteral("file:///tmp/mis%20proyectos/tienda%20%C3%B1")});
    EXPECT_EQ(folders.opened.size(), 1) << "nothing more opens when the file manager shows the item";

    bus.unregisterService(name);
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
}

TEST(LauncherBadge, AnnouncesTheCountAndHidesItAtNone)
{
    REQUIRE_SESSION_BUS();
    QDBusConnection bus = QDBusConnection::sessionBus();
    LauncherListener listener;
    // Only this process's own announcements: the bus is shared with the other tests of the run.
    ASSERT_TRUE(bus.connect(bus.baseService(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                            QStringLiteral("Update"), &listener, SLOT(update(QString, QVariantMap))));
    LauncherBadge badge;
    badge.setLabel(QStringLiteral("3"));
    badge.setLabel(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return listener.updates.size() == 2; }));
    EXPECT_EQ(listener.updates[0].value(QStringLiteral("count")).toLongLong(), 3);
    EXPECT_TRUE(listener.updates[0].value(QStringLiteral("count-visible")).toBool());
    EXPECT_FALSE(listener.updates[1].value(QStringLiteral("count-visible")).toBool());
    EXPECT_EQ(badge.label(), std::nullopt);
}

TEST(Keychain, KeepsOneKeyPerServer)
{
    REQUIRE_SESSION_BUS();
    if (TestKeyring::secretsRunning())
        GTEST_SKIP() << "A secret service already runs on this bus; the test leaves it alone.";
    TestKeyring keyring;
    if (!keyring.start())
        GTEST_SKIP() << "No secret service to test with (gnome-keyring-daemon is not installed or did not start).";

    Keychain keychain;
    const QUuid server = QUuid::createUuid();
    EXPECT_EQ(QCoro::waitFor(keychain.save(QStringLiteral("clave-1"), server)), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(keychain.save(QStringLiteral("clave-2"), server)), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(keychain.token(server)), QStringLiteral("clave-2"));
    EXPECT_EQ(QCoro::waitFor(keychain.remove(server)), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(keychain.token(server)), std::nullopt);
}

// A keyring that ends and starts again (a new login, a crash) knows nothing of the session the
// one before had opened: the next save opens a session with the one now running.
TEST(Keychain, ASecretServiceStartedAgainTakesTheNextSave)
{
    REQUIRE_SESSION_BUS();
    if (TestKeyring::secretsRunning())
        GTEST_SKIP() << "A secret service already runs on this bus; the test leaves it alone.";
    Keychain keychain;
    const QUuid server = QUuid::createUuid();
    {
        TestKeyring keyring;
        if (!keyring.start())
            GTEST_SKIP() << "No secret service to test with (gnome-keyring-daemon is not installed or did not start).";
        ASSERT_EQ(QCoro::waitFor(keychain.save(QStringLiteral("clave-1"), server)), std::nullopt);
    }
    ASSERT_TRUE(waitUntil([] { return !TestKeyring::secretsRunning(); }));
    TestKeyring again;
    ASSERT_TRUE(again.start());
    EXPECT_EQ(QCoro::waitFor(keychain.save(QStringLiteral("clave-2"), server)), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(keychain.token(server)), QStringLiteral("clave-2"));
}

TEST(Keychain, WithoutASecretServiceASaveFailsAloudAndNothingIsKeptInClear)
{
    REQUIRE_SESSION_BUS();
    if (QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))
        || QDBusConnection::sessionBus().interface()->activatableServiceNames().value().contains(
            QStringLiteral("org.freedesktop.secrets")))
        GTEST_SKIP() << "A secret service runs on this bus.";

    Keychain keychain;
    const QUuid server = QUuid::createUuid();
    const std::optional<QString> failure = QCoro::waitFor(keychain.save(QStringLiteral("clave-secreta"), server));
    // Said in the user's words: the library's own text is English.
    EXPECT_EQ(failure, QStringLiteral("el llavero del sistema no respondió"));
    EXPECT_EQ(QCoro::waitFor(keychain.token(server)), std::nullopt);

    // No plain-file fallback: the key is nowhere under the (temporary) home.
    QDirIterator files(corvane::test::TestEnvironment::home(), QDir::Files | QDir::Hidden,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("clave-secreta")) << file.fileName().toStdString();
    }
}

// A secret service that takes every call and answers none: a keyring stuck waiting for an unlock
// prompt that nobody sees.
class SilentSecrets final : public QDBusVirtualObject {
public:
    bool handleMessage(const QDBusMessage &, const QDBusConnection &) override { return true; }
    QString introspect(const QString &) const override { return {}; }
};

TEST(Keychain, AKeyringThatNeverAnswersFailsAfterItsBound)
{
    REQUIRE_SESSION_BUS();
    if (TestKeyring::secretsRunning())
        GTEST_SKIP() << "A secret service already runs on this bus; the test leaves it alone.";
    QDBusConnection bus = QDBusConnection::sessionBus();
    SilentSecrets silent;
    ASSERT_TRUE(
        bus.registerVirtualObject(QStringLiteral("/org/freedesktop/secrets"), &silent, QDBusConnection::SubPath));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.secrets")));

    Keychain keychain;
    keychain.bound = std::chrono::seconds(1);
    const QUuid server = QUuid::createUuid();
    std::optional<std::optional<QString>> saved;
    std::optional<std::optional<QString>> read;
    [](Keychain &keychain, QUuid server, auto &saved, auto &read) -> QCoro::Task<> {
        saved = co_await keychain.save(QStringLiteral("clave"), server);
        read = co_await keychain.token(server);
    }(keychain, server, saved, read);
    // Well before the bus's own time-out for a call (25 s).
    ASSERT_TRUE(waitUntil([&] { return read.has_value(); }, std::chrono::seconds(15)));
    EXPECT_EQ(*saved, QStringLiteral("el llavero no respondió a tiempo; quizá está bloqueado"));
    EXPECT_EQ(*read, std::nullopt);

    bus.unregisterService(QStringLiteral("org.freedesktop.secrets"));
    bus.unregisterObject(QStringLiteral("/org/freedesktop/secrets"), QDBusConnection::UnregisterTree);
}

TEST(Keychain, TheAccountIsTheServerIdInCapitals)
{
    const QUuid server = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
    EXPECT_EQ(SecretStore::account(server), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
}

#include "DesktopServicesTest.moc"

// A second start in the same session brings the first forward and ends, rather than starting a
// second runner on the same home; once the first has ended, a start is the first again.
TEST(SingleInstance, ALaterStartAsksTheFirstToComeForwardAndEnds)
{
    REQUIRE_SESSION_BUS();
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    {
        SingleInstance first;
        int activations = 0;
        QObject::connect(&first, &SingleInstance::activated, [&] { ++activations; });
        ASSERT_TRUE(first.claim());

        // Another process's connection to the bus.
        SingleInstance later(QDBusConnection::connectToBus(address, QStringLiteral("later")));
        EXPECT_FALSE(later.claim());
        EXPECT_TRUE(waitUntil([&] { return activations == 1; })) << "the first was asked to come forward";
    }
    SingleInstance next(QDBusConnection::connectToBus(address, QStringLiteral("next")));
    EXPECT_TRUE(next.claim());
}

// An update's restart starts the new instance while the old one still holds the name on its way
// out: the new one waits for it to let go instead of bringing it forward and ending.
TEST(SingleInstance, ASuccessorWaitsForTheOneBeforeToLetGo)
{
    REQUIRE_SESSION_BUS();
    auto before = std::make_unique<SingleInstance>();
    int activations = 0;
    QObject::connect(before.get(), &SingleInstance::activated, [&] { ++activations; });
    ASSERT_TRUE(before->claim());
    QTimer::singleShot(300, [&before] { before.reset(); });

    SingleInstance successor(
        QDBusConnection::connectToBus(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("successor")));
    EXPECT_TRUE(successor.claim(std::chrono::seconds(20)));
    EXPECT_EQ(activations, 0);
}
