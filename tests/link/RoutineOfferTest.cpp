/*
 * Checks how RoutineOffer::fromMessage turns a page's JSON message into an offer for the agent it
 * is asked about. The tests start from the usable message built by message(), then add, spoil or
 * remove parts and look at the optional that comes back. A bad required part gives no offer at
 * all, while a bad optional part is dropped and the rest still reads.
 */
#include "link/RoutineOffer.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>

namespace corvane {
namespace {

// Leaves out account, model, permission_mode and into, so reading it unchanged shows their
// defaults.
QJsonObject message()
{
    return QJsonObject{{"agent", "a1"},
                       {"name", "Resumen"},
                       {"prompt", "resume"},
                       {"project", "p1"},
                       {"kind", "codex"},
                       {"schedule", QJsonObject{{"kind", "daily"}, {"time", "08:30"}, {"days", QJsonArray{1, 3}}}}};
}

TEST(RoutineOffer, ReadsAPagesMessageWithItsDefaults)
{
    QJsonObject full = message();
    full.insert("account", "acc");
    full.insert("model", "gpt");
    full.insert("permission_mode", "plan");
    full.insert("into", "same_agent");
    const std::optional<RoutineOffer> offer = RoutineOffer::fromMessage(full, "a1");
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->agentID, "a1");
    EXPECT_EQ(offer->kind, Agent::Kind::codex);
    EXPECT_EQ(offer->schedule.time, "08:30");
    EXPECT_EQ(offer->schedule.days, (QList<qint64>{1, 3}));
    EXPECT_EQ(offer->accountID, "acc");
    EXPECT_EQ(offer->permissionMode, "plan");
    EXPECT_EQ(offer->into, "same_agent");

    const std::optional<RoutineOffer> bare = RoutineOffer::fromMessage(message(), "a1");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->into, "new_agent");
    EXPECT_FALSE(bare->accountID || bare->model || bare->permissionMode);
}

TEST(RoutineOffer, OptionalPartsOfTheWrongTypeAreDroppedWithoutFailing)
{
    QJsonObject m = message();
    // This one is text and is dropped for its value; the model and into below go for their type.
    m.insert("permission_mode", "bypassPermissions");
    m.insert("model", 3);
    m.insert("into", true);
    // Kind is the one usable part: days is text, minutes has a fraction, time is a number and at
    // is text.
    m.insert("schedule",
             QJsonObject{{"kind", "every"}, {"days", "1,2"}, {"minutes", 1.5}, {"time", 9}, {"at", "mañana"}});
    const std::optional<RoutineOffer> offer = RoutineOffer::fromMessage(m, "a1");
    ASSERT_TRUE(offer);
    EXPECT_FALSE(offer->permissionMode || offer->model);
    EXPECT_EQ(offer->into, "new_agent");
    EXPECT_EQ(offer->schedule.kind, "every");
    EXPECT_FALSE(offer->schedule.days || offer->schedule.minutes || offer->schedule.time || offer->schedule.at);
}

TEST(RoutineOffer, NoOfferWithoutARequiredPartOrForAnotherAgent)
{
    // The last entry leaves the message well formed; it is refused because a2 is not the a1 given
    // to fromMessage.
    const std::vector<std::pair<const char *, std::function<void(QJsonObject &)>>> breaks{
        {"no name", [](QJsonObject &m) { m.remove("name"); }},
        {"prompt not text", [](QJsonObject &m) { m.insert("prompt", 1); }},
        {"unknown kind", [](QJsonObject &m) { m.insert("kind", "gemini"); }},
        {"schedule without kind",
         [](QJsonObject &m) {
             m.insert("schedule", QJsonObject{{"time", "09:00"}});
         }},
        {"schedule not an object", [](QJsonObject &m) { m.insert("schedule", "daily"); }},
        {"another agent", [](QJsonObject &m) { m.insert("agent", "a2"); }},
    };
    for (const auto &[what, breakIt] : breaks) {
        // A fresh message for each row, so that a refusal comes from that row's change alone.
        QJsonObject m = message();
        breakIt(m);
        EXPECT_FALSE(RoutineOffer::fromMessage(m, "a1")) << what;
    }
}

} // namespace
} // namespace corvane
