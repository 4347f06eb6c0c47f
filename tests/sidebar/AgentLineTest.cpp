// What an agent's row says under and beside its name.
#include "SidebarValues.h"
#include "link/Names.h"

#include "sidebar/AgentLine.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

TEST(AgentLine, PreviewTakesTheFirstThatApplies)
{
    // The failure wording is passed in as a function, so preview needs no knowledge of where
    // causes come from. The failed agent also has a last message, which shows that the cause goes
    // first.
    const AgentLine::Cause cause = [](const Agent &) { return QStringLiteral("Se cortó la conexión"); };
    Question question;
    question.id = QStringLiteral("q");
    question.toolName = QStringLiteral("Bash");
    Agent working = agent("w", Status::working);
    Agent stepping = working;
    stepping.step = Agent::Step{QStringLiteral("edit"), QStringLiteral("main.cpp")};
    // The status stays working and no step is set, so the pending question has to win over
    // "Pensando…" by itself.
    Agent asking = working;
    asking.permissions = QList<Question>{question};
    Agent program = working;
    program.kind = Agent::Kind::cli;
    Agent failed = agent("f", Status::error);
    failed.lastMessage = QStringLiteral("Hecho a medias");
    Agent talked = agent("t", Status::ready);
    talked.lastMessage = QStringLiteral("Listo, subí el arreglo");
    // The order of the rules shows in the pairs that share a status: working alone falls back to a
    // general word, chosen by the agent's kind, while a step or a question replaces it. An empty
    // optional means that the row has no preview at all, which is not the same as an empty text.
    const struct {
        const char *name;
        Agent agent;
        std::optional<QString> preview;
    } cases[] = {
        {"working without anything to say", working, QStringLiteral("Pensando…")},
        {"a terminal program working", program, QStringLiteral("Trabajando…")},
        {"working on a step", stepping, stepping.step->phrase()},
        {"a question while working without a step", asking, question.summary()},
        {"failed", failed, QStringLiteral("Se cortó la conexión")},
        {"its last words", talked, QStringLiteral("Listo, subí el arreglo")},
        {"idle and silent", agent("i", Status::ready), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AgentLine::preview(c.agent, cause), c.preview) << c.name;
}

TEST(AgentLine, StateBesideTheName)
{
    Agent shell = agent("s", Status::ready);
    shell.kind = Agent::Kind::shell;
    using Kind = AgentLine::State::Kind;
    // The flag matters only for some states: a ready agent is fresh with true and gets a plain
    // label with false. A ready shell gets nothing with false, where another agent would get the
    // label.
    EXPECT_EQ(AgentLine::state(agent("n", Status::needsYou), true).kind, Kind::waits);
    EXPECT_EQ(AgentLine::state(agent("r", Status::ready), true).kind, Kind::fresh);
    EXPECT_EQ(AgentLine::state(shell, false).kind, Kind::none);
    EXPECT_EQ(AgentLine::state(agent("w", Status::working), false).kind, Kind::none);
    EXPECT_EQ(AgentLine::state(agent("r", Status::ready), false).kind, Kind::label);

    // The tip looks the account up by id in the list it is given. When the id is not found, the
    // tip ends after the status instead of showing the raw id.
    Agent onAccount = agent("r", Status::ready);
    onAccount.accountId = QStringLiteral("a1");
    Account account;
    account.id = QStringLiteral("a1");
    account.label = QStringLiteral("Trabajo");
    EXPECT_TRUE(AgentLine::tip(onAccount, {account}).endsWith(" · " + Names::inLine("Trabajo")));
    EXPECT_EQ(AgentLine::tip(onAccount, {}), Names::inLine("r") + " · " + label(Status::ready));
}

// When both parts show, 6 of the room goes to the gap between them. For a room of 200 that leaves
// 194, so two long texts get 97 each and a role of 60 leaves the name 134. With 160, half of the
// remaining 154 is 77, below the name's floor of 90, so the name takes 90 and the role 64.
TEST(AgentLine, TheNameKeepsHalfTheRoomAndTheRoleGivesWayThenGoes)
{
    // room, name and the least of it, role (with its capsule's padding) and the least of it
    //   -> name width, role width
    const struct {
        const char *name;
        qreal room, nameWidth, nameFloor, roleWidth, roleFloor;
        qreal shownName, shownRole;
    } cases[] = {
        {"both fit", 200, 80, 60, 60, 30, 80, 60},
        {"a long name shortens, the role keeps its width", 200, 300, 70, 60, 30, 134, 60},
        {"no role: the name takes the room", 200, 300, 70, 0, 0, 200, 0},
        {"a long role beside a long name: the name keeps half", 200, 300, 70, 400, 30, 97, 97},
        {"a short name leaves a long role the rest", 200, 40, 40, 400, 30, 40, 154},
        {"the name keeps its first letters past half the room", 160, 300, 90, 400, 30, 90, 64},
        {"too little left for the role: it goes and the name takes all", 80, 300, 70, 100, 40, 80, 0},
        {"a short name and a role left too little: the role goes", 60, 50, 50, 100, 30, 50, 0},
        {"no room at all", -10, 50, 50, 30, 20, 0, 0},
    };
    // A role that would fall below its floor is dropped along with its gap. In a room of 80 the
    // name's floor of 70 leaves only 4 for the role, so the name gets the full 80. A negative room
    // gives zero widths, not negative ones.
    for (const auto &c : cases) {
        const AgentLine::Widths widths = AgentLine::firstLine(c.room, c.nameWidth, c.nameFloor, c.roleWidth,
                                                              c.roleFloor);
        EXPECT_DOUBLE_EQ(widths.name, c.shownName) << c.name;
        EXPECT_DOUBLE_EQ(widths.role, c.shownRole) << c.name;
    }
}

} // namespace
} // namespace corvane::test
