/*
 * Checks the values behind the routine editor: a draft is filled from a snapshot and a request,
 * changed field by field as the editor would, and then asked for its blocker, its schedule or the
 * body to send. The fixture holds two projects, four accounts and one Codex agent, placed so that
 * a default taken from the wrong entry shows. Filling comes first in the tests that need an
 * account or a project; after a change of kind, kindChanged has to run before the account is right
 * again.
 */
#include "sessions/RoutineDraft.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// An account without auth counts as signed out. The provider may be left out too, and such an
// account can still serve a Claude routine, as the account tests below show.
Account account(QString id, std::optional<Account::Provider> provider, bool signedIn)
{
    Account made;
    made.id = std::move(id);
    made.provider = provider;
    if (signedIn)
        made.auth = Account::Auth{true, std::nullopt, std::nullopt};
    return made;
}

class RoutineDraftTest : public ::testing::Test {
protected:
    RoutineDraftTest()
    {
        for (const char *id : {"p1", "p2"}) {
            Project project;
            project.id = id;
            snapshot.projects << project;
        }
        // The signed-out account of either provider stands before the signed-in one, so taking the
        // first match without looking at auth would give c-out or x-out and fail.
        snapshot.accounts = {account("c-out", std::nullopt, false), account("c-in", Account::Provider::claude, true),
                             account("x-out", Account::Provider::codex, false),
                             account("x-in", Account::Provider::codex, true)};
        // The agent sits in p2, not in the first project, and names no account: a preset from it
        // has to bring its own project and find an account for its kind.
        Agent agent;
        agent.id = "a1";
        agent.projectId = "p2";
        agent.kind = Agent::Kind::codex;
        agent.model = "gpt";
        agent.permissionMode = "plan";
        snapshot.agents << agent;
    }

    RoutineDraft filled(const RoutineRequest &request, std::optional<QString> filter = std::nullopt)
    {
        // Fills a fresh draft from the fixture's snapshot, with the board's project filter when
        // one is given, so no test inherits what another changed.
        RoutineDraft draft;
        draft.fill({snapshot, filter, std::nullopt}, request);
        return draft;
    }

    Snapshot snapshot;
};

TEST_F(RoutineDraftTest, ANewRoutineStartsFromTheBoard)
{
    RoutineDraft draft = filled(RoutineRequest{});
    // With no filter the first project is taken; with the filter p2, below, that one is.
    EXPECT_EQ(draft.projectID, "p1");
    EXPECT_EQ(draft.accountID, "c-in");
    EXPECT_EQ(draft.blocker(), "Escribe qué hace.");
    EXPECT_EQ(filled(RoutineRequest{}, "p2").projectID, "p2");

    draft.prompt = " \n\t";
    EXPECT_EQ(draft.blocker(), "Escribe qué hace.");
    draft.prompt = "revisa los PRs abiertos y resume qué falta\nsegunda";
    EXPECT_EQ(draft.blocker(), std::nullopt);
    // Days matter to the daily cadence alone: the same empty list that blocks here stops blocking
    // once the cadence is "every".
    draft.days.clear();
    EXPECT_EQ(draft.blocker(), "Elige al menos un día.");
    draft.cadence = "every";
    EXPECT_EQ(draft.blocker(), std::nullopt);
    // The missing project is reported although the prompt is filled and the cadence needs no days.
    draft.projectID.clear();
    EXPECT_EQ(draft.blocker(), "Agrega un proyecto primero.");
}

TEST_F(RoutineDraftTest, APresetAgentAnOfferAndARoutineEachFillTheirParts)
{
    RoutineRequest fromAgent;
    fromAgent.agentID = "a1";
    fromAgent.prompt = "sigue";
    RoutineDraft preset = filled(fromAgent);
    EXPECT_EQ(preset.projectID, "p2");
    EXPECT_EQ(preset.kind, Agent::Kind::codex);
    EXPECT_EQ(preset.model, "gpt");
    EXPECT_EQ(preset.permissions, "acceptEdits"); // "plan" is not offered
    EXPECT_EQ(preset.prompt, "sigue");

    // The offer names the same "plan" mode as the agent, yet ends in "default", where the preset
    // from the agent ends in "acceptEdits": the fallback for a mode that is not offered depends on
    // where the draft came from.
    RoutineOffer offer;
    offer.agentID = "a1";
    offer.name = "Resumen";
    offer.projectID = "p2";
    offer.prompt = "resume";
    offer.permissionMode = "plan";
    offer.schedule.kind = "every";
    offer.schedule.minutes = 45;
    offer.into = "same_agent";
    RoutineRequest fromOffer;
    fromOffer.offer = offer;
    RoutineDraft offered = filled(fromOffer);
    EXPECT_EQ(offered.permissions, "default");
    EXPECT_EQ(offered.cadence, "every");
    EXPECT_EQ(offered.every, 45);
    EXPECT_EQ(offered.into, "same_agent");

    Routine stored;
    stored.id = "r1";
    stored.name = "Nocturna";
    stored.projectId = "p1";
    stored.prompt = "x";
    stored.folder = "sub/dir";
    stored.effort = "high";
    stored.into = "new_agent";
    stored.schedule.kind = "daily";
    // A stored time may lack its leading zeros, and an empty list of days means every day: the
    // draft ticks all seven, and the unchanged body sends the list back empty instead of spelling
    // the days out.
    stored.schedule.time = "7:5";
    stored.schedule.days = QList<qint64>{};
    RoutineRequest editing;
    editing.routine = stored;
    RoutineDraft edited = filled(editing);
    EXPECT_EQ(edited.time, QTime(7, 5));
    EXPECT_EQ(edited.days.size(), 7);
    EXPECT_EQ(edited.permissions, "default");
    // The editor neither shows nor sends the routine's folder and effort: the runner keeps them.
    const QJsonObject body = edited.body();
    EXPECT_FALSE(body.contains("folder"));
    EXPECT_FALSE(body.contains("effort"));
    EXPECT_EQ(body.value("schedule").toObject().value("days").toArray(), QJsonArray{});
}

// An edit that names no account must not give a Codex or shell routine the Claude account a new
// routine starts with: saving it unchanged would send an account that cannot run it.
TEST_F(RoutineDraftTest, ARequestThatNamesNoAccountTakesOneThatCanRunItsKind)
{
    // Builds an edit request for a routine of the given kind. An absent account id is the case
    // under test; a given one has to survive, even x-out, which is signed out.
    const auto stored = [](Agent::Kind kind, std::optional<QString> accountId) {
        Routine routine;
        routine.id = "r1";
        routine.projectId = "p1";
        routine.agentKind = kind;
        routine.accountId = std::move(accountId);
        RoutineRequest request;
        request.routine = routine;
        return request;
    };
    RoutineRequest fromAgent; // a Codex agent without an account
    fromAgent.agentID = "a1";
    // A shell routine runs under no account, so its expected id is empty.
    const struct {
        const char *what;
        RoutineRequest request;
        QString account;
    } cases[] = {
        {"codex agent", fromAgent, "x-in"},
        {"codex routine", stored(Agent::Kind::codex, std::nullopt), "x-in"},
        {"claude routine", stored(Agent::Kind::claude, std::nullopt), "c-in"},
        {"shell routine", stored(Agent::Kind::shell, std::nullopt), ""},
        {"codex routine with its account", stored(Agent::Kind::codex, u"x-out"_qs), "x-out"},
    };
    for (const auto &each : cases)
        EXPECT_EQ(filled(each.request).accountID, each.account) << each.what;
}

// A stored routine that names no account shows the one it runs under, but saving it names that
// account only once the user chose it: until then it follows what the runner stores.
TEST_F(RoutineDraftTest, AnAccountOnlyShownIsNotSentUntilChosen)
{
    Routine routine;
    routine.id = "r1";
    routine.projectId = "p1";
    routine.prompt = "Revisa.";
    RoutineRequest request;
    request.routine = routine;
    RoutineDraft draft = filled(request);
    EXPECT_EQ(draft.accountID, u"c-in"_qs);
    EXPECT_FALSE(draft.body().contains("account_id"));

    // Following a routine that names an account makes the body name it too, although the user
    // touched nothing.
    routine.accountId = u"c-out"_qs;
    draft.follow(routine);
    EXPECT_EQ(draft.body().value("account_id").toString(), u"c-out"_qs) << "the runner's own, followed";
    // When the runner drops the account, the id stays for the picker but leaves the body:
    // accountID alone does not tell whether it will be sent.
    routine.accountId.reset();
    draft.follow(routine);
    EXPECT_EQ(draft.accountID, u"c-out"_qs) << "the picker keeps showing an account";
    EXPECT_FALSE(draft.body().contains("account_id"));

    draft.accountID = u"c-in"_qs;
    // Setting accountID is not enough for an edit; the part has to be marked as touched before the
    // body carries it.
    draft.touched.insert(RoutineDraft::Part::account);
    EXPECT_EQ(draft.body().value("account_id").toString(), u"c-in"_qs);

    RoutineDraft fresh = filled({});
    EXPECT_EQ(fresh.body().value("account_id").toString(), u"c-in"_qs) << "a new routine names the one it shows";
}

TEST_F(RoutineDraftTest, LoadingATimeTakesExactlyHourAndMinute)
{
    // Exactly two numeric parts make a time, and anything else falls back to 09:00: one part,
    // three parts, or an hour of 25. Parts that are not numbers are skipped before counting, so
    // "a:7:b:30" still gives 07:30.
    const std::vector<std::pair<QString, QTime>> cases{
        {"7:5", QTime(7, 5)},   {"18:05", QTime(18, 5)}, {"7", QTime(9, 0)},
        {"7:5:0", QTime(9, 0)}, {"25:00", QTime(9, 0)},  {"a:7:b:30", QTime(7, 30)},
    };
    for (const auto &[text, time] : cases) {
        RoutineDraft draft;
        Routine::Schedule schedule;
        schedule.kind = "daily";
        schedule.time = text;
        draft.load(schedule);
        EXPECT_EQ(draft.time, time) << text.toStdString();
    }
}

TEST_F(RoutineDraftTest, ChangingTheKindMovesToAnAccountThatCanRunIt)
{
    RoutineDraft draft = filled(RoutineRequest{});
    draft.model = "opus";
    // The draft does not react to the new kind by itself. kindChanged swaps the Claude account for
    // the signed-in Codex one and clears the model, which belonged to the old kind.
    draft.kind = Agent::Kind::codex;
    draft.kindChanged(snapshot);
    EXPECT_EQ(draft.accountID, "x-in");
    EXPECT_EQ(draft.model, "");

    // An account that fits the kind is kept even when signed out, so a second call does not undo
    // the user's choice.
    draft.accountID = "x-out";
    draft.kindChanged(snapshot);
    EXPECT_EQ(draft.accountID, "x-out");
    draft.kind = Agent::Kind::shell;
    draft.kindChanged(snapshot);
    EXPECT_EQ(draft.accountID, "");
}

TEST_F(RoutineDraftTest, TheBodyCarriesTheScheduleAsTheRunnerReadsIt)
{
    RoutineDraft draft = filled(RoutineRequest{});
    // Clearing the account shows that empty values are left out of the body, not sent as empty
    // strings.
    draft.accountID.clear();
    draft.prompt = "revisa los PRs abiertos y resume qué falta\nsegunda";
    QJsonObject body = draft.body();
    EXPECT_EQ(body.value("name").toString(), "Revisa los PRs abiertos y resume");
    EXPECT_EQ(body.value("prompt").toString(), draft.prompt);
    EXPECT_EQ(body.value("agent_kind").toString(), "claude");
    EXPECT_EQ(body.value("permission_mode").toString(), "acceptEdits");
    EXPECT_EQ(body.value("into").toString(), "new_agent");
    EXPECT_TRUE(body.value("enabled").toBool());
    EXPECT_FALSE(body.contains("account_id") || body.contains("model") || body.contains("effort"));
    EXPECT_EQ(body.value("schedule").toObject(),
              (QJsonObject{{"kind", "daily"}, {"time", "09:00"}, {"days", QJsonArray{1, 2, 3, 4, 5}}}));

    draft.name = "  Mía \t";
    draft.time = QTime(19, 5);
    // Days go out sorted whatever order they were ticked in: 5, 1, 3 becomes 1, 3, 5. The name
    // above loses its outer blanks.
    draft.days = {5, 1, 3};
    body = draft.body();
    EXPECT_EQ(body.value("name").toString(), "Mía");
    EXPECT_EQ(body.value("schedule").toObject(),
              (QJsonObject{{"kind", "daily"}, {"time", "19:05"}, {"days", QJsonArray{1, 3, 5}}}));

    draft.cadence = "every";
    draft.every = 120;
    EXPECT_EQ(draft.schedule(), (QJsonObject{{"kind", "every"}, {"minutes", 120}}));
    draft.cadence = "once";
    // The runner takes whole seconds, so the last 900 ms are cut off, not rounded up.
    draft.once = QDateTime::fromMSecsSinceEpoch(1'700'000'000'900);
    EXPECT_EQ(draft.schedule(), (QJsonObject{{"kind", "once"}, {"at", 1'700'000'000}}));
    draft.cadence = "weekly"; // a kind the editor does not know goes back as daily
    EXPECT_EQ(draft.schedule().value("kind").toString(), "daily");
}

} // namespace
} // namespace corvane
