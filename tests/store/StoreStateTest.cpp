/*
 * Checks what the Store keeps in the preferences between launches and how it reports its own
 * state: saved servers, the notice about an older remote runner, change tracking and failed
 * notifications. Tests play a relaunch with restart(), which builds a new Store over the same
 * preferences file, so what survives has to have been written there.
 */
#include "StoreFixture.h"

#include "platform/Defaults.h"

#include <QJsonObject>

using namespace corvane;
using namespace corvane::test;

class StateTest : public StoreTest {};

TEST_F(StateTest, AFirstLaunchStartsEmptyAndConnecting)
{
    EXPECT_TRUE(store->servers.peek().isEmpty());
    EXPECT_TRUE(store->unseen().isEmpty());
    EXPECT_EQ(store->phase.peek(), Phase::connecting());
    EXPECT_EQ(store->page.peek(), Page::board);
    EXPECT_EQ(store->problem.peek(), std::nullopt);
}

TEST_F(StateTest, ServersSurviveARestartAndBadEntriesDoNotEmptyTheList)
{
    const Server first{QUuid::createUuid(), QStringLiteral("Casa"), QStringLiteral("https://casa.example")};
    const Server second{QUuid::createUuid(), QStringLiteral("Taller"), QStringLiteral("http://10.0.0.2:7000")};
    store->setServers({first, second});
    store->saveServers();
    // Ids are stored in upper case without braces. The damaged list below spells the same id in
    // lower case and is still read as the same server.
    EXPECT_TRUE(QString::fromUtf8(defaults.bytes(QStringLiteral("servers")))
                    .contains(first.id.toString(QUuid::WithoutBraces).toUpper()));
    EXPECT_EQ(restart().servers.peek(), (QList<Server>{first, second}));
    EXPECT_EQ(store->problem.peek(), std::nullopt);

    // One entry lacks its address: the others stay and the user is told.
    const QByteArray damaged = R"([{"id":")" + first.id.toString(QUuid::WithoutBraces).toUtf8()
        + R"(","name":"Casa","url":"https://casa.example"},{"id":"x","name":"Roto"}])";
    defaults.setBytes(QStringLiteral("servers"), damaged);
    EXPECT_EQ(restart().servers.peek(), QList<Server>{first});
    EXPECT_TRUE(store->problem.peek().has_value());
    EXPECT_EQ(defaults.bytes(QStringLiteral("servers")), damaged) << "kept until the next save";

    // Text that is not JSON at all leaves no server to keep, but the user is still told.
    defaults.setBytes(QStringLiteral("servers"), "not json");
    EXPECT_TRUE(restart().servers.peek().isEmpty());
    EXPECT_TRUE(store->problem.peek().has_value());
}

TEST_F(StateTest, ARemoteRunnerBehindTheApplicationIsNamedUntilSilenced)
{
    updateFeed = true;
    version = QStringLiteral("1.2.0");
    const QUuid id = QUuid::createUuid();
    // Applies a snapshot with the given runner version and returns what the notice would name.
    // Against application version 1.2.0, runner 1.1.9 is named and 1.2.0 gives nothing. A missing
    // version gives an empty text, which still counts as behind.
    const auto behind = [&](std::optional<QString> runnerVersion) {
        Snapshot state;
        state.runnerVersion = std::move(runnerVersion);
        store->apply(state);
        return store->serverBehind();
    };
    restart().setServerID(id);
    EXPECT_EQ(behind(QStringLiteral("1.1.9")), QStringLiteral("1.1.9"));
    EXPECT_EQ(behind(QStringLiteral("1.2.0")), std::nullopt);
    EXPECT_EQ(behind(std::nullopt), QString()) << "no version counts as the empty text";

    behind(QStringLiteral("1.1.9"));
    store->setPhase(Phase::reconnecting());
    EXPECT_EQ(store->serverBehind(), std::nullopt);
    store->setServerID(std::nullopt);
    EXPECT_EQ(behind(QStringLiteral("1.1.9")), std::nullopt) << "this computer";

    // Silencing is remembered per server together with the application version, here 1.2.0, so it
    // outlives the restart but not the move to 1.3.0.
    store->setServerID(id);
    store->quietServerNotice();
    EXPECT_EQ(behind(QStringLiteral("1.1.9")), std::nullopt);
    restart().setServerID(id);
    EXPECT_EQ(behind(QStringLiteral("1.1.9")), std::nullopt) << "silenced across launches";

    version = QStringLiteral("1.3.0"); // a newer application shows the notice again
    restart().setServerID(id);
    EXPECT_EQ(behind(QStringLiteral("1.1.9")), QStringLiteral("1.1.9"));

    // A silenced list with one value that is not a text is ignored as a whole.
    defaults.setJson(QStringLiteral("quietedServers"),
                     QJsonObject{{platform::SecretStore::account(id), version}, {QStringLiteral("x"), 3}});
    restart().setServerID(id);
    EXPECT_EQ(behind(QStringLiteral("1.1.9")), QStringLiteral("1.1.9"));

    // Without an update feed the notice stays away even for an older runner.
    updateFeed = false;
    restart().setServerID(id);
    EXPECT_EQ(behind(QStringLiteral("1.1.9")), std::nullopt);
}

TEST_F(StateTest, AssigningAnEqualValueNotifiesNoReader)
{
    // The first apply sets the baseline before tracking starts. The same snapshot and an equal
    // phase then leave the count at 0, and the failed phase raises it to 1.
    store->apply(Snapshot{});
    int changes = 0;
    const TrackingHandle reading = track([&] { (void)store->snapshot.get(), (void)store->phase.get(); },
                                         [&] { ++changes; });
    store->apply(Snapshot{});
    store->setPhase(Phase::ready());
    EXPECT_EQ(changes, 0);
    store->setPhase(Phase::failed(QStringLiteral("x")));
    EXPECT_EQ(changes, 1);
}

TEST_F(StateTest, NoticesThatCannotBeShownAreSaidOnce)
{
    emit notifications->failed(QStringLiteral("No se pudo mostrar el aviso: sin servidor"));
    EXPECT_EQ(store->problem.peek(), QStringLiteral("No se pudo mostrar el aviso: sin servidor"));
    // Cleared so that a repeat would show: the same text a second time must leave it empty.
    store->setProblem(std::nullopt);
    emit notifications->failed(QStringLiteral("No se pudo mostrar el aviso: sin servidor"));
    EXPECT_EQ(store->problem.peek(), std::nullopt);
}
