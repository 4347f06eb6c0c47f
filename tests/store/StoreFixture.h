#pragma once

#include "platform/DockBadge.h"
#include "platform/FolderChooser.h"
#include "platform/Keychain.h"
#include "platform/Notifications.h"
#include "store/AgentNotices.h"
#include "store/CanvasHost.h"
#include "store/Desktop.h"
#include "store/KeepAwake.h"
#include "store/Store.h"
#include "support/StubCanvas.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace corvane::test {

// The ids of agents, in order: what list tests compare.
inline QStringList ids(const QList<Agent> &agents)
{
    QStringList list;
    for (const Agent &agent : agents)
        list << agent.id;
    return list;
}

class FakeSecrets final : public platform::SecretStore {
public:
    QHash<QUuid, QString> keys;
    int reads = 0;
    int answered = 0; // reads that have returned
    std::chrono::milliseconds delay{0}; // a slow secret service
    std::optional<QString> saveFailure; // a keyring that refuses to write

    QCoro::Task<std::optional<QString>> token(QUuid server) override
    {
        ++reads;
        if (delay.count() > 0)
            co_await QCoro::sleepFor(delay);
        ++answered;
        if (keys.contains(server))
            co_return keys.value(server);
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> save(QString key, QUuid server) override
    {
        // Copies: co_return moves from a named value it is handed, and the fakes answer again.
        if (saveFailure)
            co_return std::optional<QString>(saveFailure);
        keys.insert(server, key);
        co_return std::nullopt;
    }
    QCoro::Task<std::optional<QString>> remove(QUuid server) override
    {
        keys.remove(server);
        co_return std::nullopt;
    }
};

class FakeNotifications final : public platform::UserNotifications {
public:
    QList<platform::Notification> posted;
    QStringList withdrawn;

    void post(const platform::Notification &notification) override { posted.append(notification); }
    void withdraw(const QString &identifier) override { withdrawn.append(identifier); }
};

class FakeBadge final : public platform::Badge {
public:
    std::optional<QString> shown;
    int sets = 0;

    std::optional<QString> label() const override { return shown; }
    void setLabel(const std::optional<QString> &label) override
    {
        shown = label;
        ++sets;
    }
};

class FakeFolders final : public platform::FolderChooser {
public:
    int shown = 0;
    QStringList answer; // empty: the user cancels

    void chooseFolders(const QString &, const QString &, std::function<void(QStringList)> chosen) override
    {
        ++shown;
        if (!answer.isEmpty())
            chosen(answer);
    }
};

class FakeDesktop final : public Desktop {
public:
    bool active = true;
    bool sheet = true;
    bool alertAnswer = false;
    std::optional<QString> typedName;
    int beeps = 0;
    int activations = 0;
    QList<QUrl> opened;
    QStringList shownInFileManager;
    struct Alert {
        QString title, text, action;
        bool destructive;
        std::optional<QString> other;
    };
    QList<Alert> alerts;
    // What the last alert or name prompt was told to close on.
    std::function<bool()> alertHolds;
    QStringList undoNames;
    QList<std::function<void()>> undos;

    bool isActive() const override { return active; }
    void activate() override { ++activations; }
    void beep() override { ++beeps; }
    void openUrl(const QUrl &url) override { opened.append(url); }
    void showInFileManager(const QString &path) override { shownInFileManager.append(path); }
    bool canShowSheet(const CanvasHost *) const override { return sheet; }
    QCoro::Task<bool> alert(QString title, QString message, std::vector<ConfirmRequest::Fact> facts, QString action,
                            bool destructive, std::optional<ConfirmRequest::Other> other,
                            std::function<bool()> holds) override
    {
        alertHolds = std::move(holds);
        // The message and the facts' texts, a line each.
        QStringList lines;
        if (!message.isEmpty())
            lines << message;
        for (const ConfirmRequest::Fact &fact : facts) {
            if (!fact.text.isEmpty())
                lines << fact.text;
        }
        alerts.append(
            {title, lines.join(u'\n'), action, destructive, other ? std::optional(other->label) : std::nullopt});
        co_return alertAnswer;
    }
    QCoro::Task<std::optional<QString>> askName(QString, QString, QString, std::function<bool()> holds) override
    {
        alertHolds = std::move(holds);
        co_return std::optional<QString>(typedName);
    }
    void registerUndo(const QString &name, std::function<void()> undo) override
    {
        undoNames.append(name);
        undos.append(std::move(undo));
    }
};

// A board that records what the Store asks of it.
class FakeCanvas final : public StubCanvas {
public:
    QSet<QString> onScreen;
    QSet<QString> shown;
    QStringList calls;
    std::optional<Camera> remembered;
    QRectF nextFrame{40, 60, 640, 400};
    QWidget *board = nullptr;
    // The part of each agent's card that takes the keyboard; or, when set, what answers it (a
    // real card, which has none while it rests).
    QHash<QString, QWidget *> parts;
    std::function<QWidget *(const QString &)> partOf;

    QWidget *view() const override { return board; }
    QWidget *document() const override { return board; }
    QWidget *keyboardPart(const QString &id) const override { return partOf ? partOf(id) : parts.value(id); }
    bool isOnScreen(const QString &id) const override { return onScreen.contains(id); }
    bool canFly(const QString &id) const override { return shown.contains(id); }
    bool shows(const QString &id) const override { return shown.contains(id); }
    void refreshMarkers() override { calls << QStringLiteral("markers"); }
    void fit(bool animated) override { calls << (animated ? QStringLiteral("fit") : QStringLiteral("fit-now")); }
    void fitWhenShown() override { calls << QStringLiteral("fitWhenShown"); }
    void arrange() override { calls << QStringLiteral("arrange"); }
    void tidyUp(const QSet<QString> &) override { calls << QStringLiteral("tidyUp"); }
    void fly(const QString &id, std::optional<double>, bool focus) override
    {
        calls << QStringLiteral("fly %1%2").arg(id, focus ? QStringLiteral(" focus") : QString());
    }
    void dropFocus() override
    {
        calls << QStringLiteral("dropFocus");
        remembered.reset();
    }
    std::optional<Camera> returnCamera() const override { return remembered; }
    void go(const Camera &camera) override { calls << QStringLiteral("go %1").arg(camera.zoom); }
    QRectF newCardFrame(const std::optional<QString> &) const override { return nextFrame; }
    CardCommands *card(const QString &) const override { return nullptr; }
};

class FakeNotices final : public AgentNotices {
public:
    int observed = 0;
    QStringList cleared;

    void observe(const QList<BoardState::AgentChange> &, const Snapshot &, Store &) override { ++observed; }
    void clear(const QString &id) override { cleared.append(id); }
};

class FakeAwake final : public KeepAwake {
public:
    int refreshes = 0;
    void refresh() override { ++refreshes; }
};

// A Store on fakes, with its own preferences file.
class StoreTest : public ::testing::Test {
protected:
    StoreTest();
    ~StoreTest() override;

    // A fresh Store over the same preferences and fakes (as after a restart).
    Store &restart();

    // Saves a remote server, and its key in the keychain when given.
    QUuid addServer(const QString &url, std::optional<QString> key, const QString &name = QStringLiteral("Remoto"))
    {
        const QUuid id = QUuid::createUuid();
        QList<Server> list = store->servers.peek();
        list.append(Server{id, name, url});
        store->setServers(list);
        if (key)
            secrets->keys.insert(id, *key);
        return id;
    }

    std::shared_ptr<FakeSecrets> secrets = std::make_shared<FakeSecrets>();
    // When set, the next restart() keeps keys here (a real keyring) instead of in `secrets`.
    std::shared_ptr<platform::SecretStore> keyring;
    std::shared_ptr<FakeNotifications> notifications = std::make_shared<FakeNotifications>();
    std::shared_ptr<FakeBadge> badge = std::make_shared<FakeBadge>();
    std::shared_ptr<FakeFolders> folders = std::make_shared<FakeFolders>();
    // When set, the next restart() gives the Store this chooser (the desktop's own) instead of `folders`.
    std::shared_ptr<platform::FolderChooser> ownFolders;
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
    // When set, the next restart() gives the Store this desktop (the application's own) instead of `desktop`.
    std::shared_ptr<Desktop> ownDesktop;
    FakeNotices notices;
    FakeAwake awake;
    FakeCanvas canvas;
    // What the next restart() gives the Store.
    bool updateFeed = false;
    QString version = QStringLiteral("desarrollo");
    std::chrono::milliseconds probeTimeout{std::chrono::seconds(5)};
    std::unique_ptr<Store> store;
    platform::Defaults &defaults;

private:
    QTemporaryDir m_dir;
};

// Values for building snapshots in tests.
Agent agent(const QString &id, Status status, const QString &project = QStringLiteral("p1"));
Project project(const QString &id, const QStringList &folders = {});
Snapshot snapshotOf(QList<Agent> agents, QList<Project> projects = {project(QStringLiteral("p1"))});

} // namespace corvane::test
