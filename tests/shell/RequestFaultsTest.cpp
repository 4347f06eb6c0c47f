// What the walk finds wrong in the requests a runner received during one step.
#include "support/walk/RequestFaults.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Builds a request that met no failure: the member that carries a status such as 404 stays empty,
// and so does the failure text. `held` is the item as the runner has it, against which `body` is
// judged.
LoggedRequest edit(const char *method, const char *path, const QJsonObject &body, const QJsonObject &held)
{
    return {QString::fromLatin1(method), QString::fromLatin1(path), body, held, std::nullopt, {}};
}

// Each case passes `true` as the last argument, so only the values decide. A field is accepted
// when it equals what the runner holds or what the user gave for that same item and field.
TEST(RequestFaults, AnEditSendsWhatTheUserGaveOrWhatTheRunnerHolds)
{
    struct Case {
        const char *name;
        LoggedRequest request;
        UserEdits edits;
        bool faulty;
    };
    // Edits are keyed by the path without its "api/", then by field. The same "Cobros" is
    // therefore fine for agents/k1 and a fault for agents/k2.
    const UserEdits typedName{{"agents/k1", {{"name", "Cobros"}}}};
    // In the stale copy, "prompt" is "b" as the user typed, but "name" is "Antes" while the runner
    // holds "Después" and no edit covers it, so that one field makes the request faulty.
    const QList<Case> cases{
        {"what the user typed", edit("PATCH", "api/agents/k1", {{"name", "Cobros"}}, {{"name", "Pagos"}}), typedName,
         false},
        {"the runner's own value, untouched",
         edit("PUT", "api/routines/rt1", {{"name", "Diaria"}, {"prompt", "b"}}, {{"name", "Diaria"}, {"prompt", "a"}}),
         {{"routines/rt1", {{"prompt", "b"}}}},
         false},
        {"a copy taken before the runner renamed it",
         edit("PUT", "api/routines/rt1", {{"name", "Antes"}, {"prompt", "b"}}, {{"name", "Después"}, {"prompt", "a"}}),
         {{"routines/rt1", {{"prompt", "b"}}}},
         true},
        {"what the user typed for another item", edit("PATCH", "api/agents/k2", {{"name", "Cobros"}}, {{"name", "x"}}),
         typedName, true},
        {"another value than the user's", edit("PATCH", "api/agents/k1", {{"name", "Cobr"}}, {{"name", "Pagos"}}),
         typedName, true},
        {"a field the user emptied nowhere",
         edit("PATCH", "api/agents/k1", {{"role", ""}}, {{"role", "revisor"}}),
         {},
         true},
        {"a frame, which the check of frames compares",
         edit("PATCH", "api/agents/k1", {{"x", 40}}, {{"x", 0}}),
         {},
         false},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EQ(!requestFaults({each.request}, each.edits, true).isEmpty(), each.faulty)
            << requestFaults({each.request}, each.edits, true).join(u'\n').toStdString();
    }
}

TEST(RequestFaults, NothingNamesWhatIsGoneOrGoesToARunnerLeftBehind)
{
    LoggedRequest missing{"DELETE", "api/routines/rt9", {}, std::nullopt, 404, R"({"error":"No existe esa rutina."})"};
    EXPECT_EQ(requestFaults({missing}, {}, true).size(), 1);
    // A path no route knows is no item of the runner's.
    missing.failure = R"({"error":"No existe esa ruta."})";
    // The 404 is the same as before; only the failure text changed, so the text decides.
    EXPECT_TRUE(requestFaults({missing}, {}, true).isEmpty());

    // The user's edit covers the new value, so the two calls below differ only in their last
    // argument.
    const LoggedRequest back = edit("PATCH", "api/agents/a1", {{"archived", false}}, {{"archived", true}});
    const UserEdits chose{{"agents/a1", {{"archived", false}}}};
    EXPECT_TRUE(requestFaults({back}, chose, true).isEmpty());
    EXPECT_EQ(requestFaults({back}, chose, false).size(), 1);
    // Reading from a runner left behind is no change.
    EXPECT_TRUE(requestFaults({{"GET", "api/state", {}, std::nullopt, std::nullopt, {}}}, {}, false).isEmpty());

    // A project's deletion is judged by the agents it holds: an empty list gives no fault, one
    // agent gives one.
    const LoggedRequest empty{"DELETE", "api/projects/p3", {}, QJsonObject{{"agents", QJsonArray()}}, std::nullopt, {}};
    EXPECT_TRUE(requestFaults({empty}, {}, true).isEmpty());
    const LoggedRequest withAgent{
        "DELETE", "api/projects/p3", {}, QJsonObject{{"agents", QJsonArray{"n12"}}}, std::nullopt, {}};
    EXPECT_EQ(requestFaults({withAgent}, {}, true).size(), 1);
}

} // namespace
} // namespace corvane::test
