// The card's pure rules: quick keys, what an agent's commands may do, and where a
// card rests after a drag, a resize or a file sheet.

#include "card/CardGestures.h"
#include "card/AgentRules.h"
#include "card/QuickKeys.h"
#include "link/Agent.h"

#include <gtest/gtest.h>

using namespace corvane;
namespace geo = corvane::CardGestures;

namespace {

// The fixed id is what the schedule order is checked against further down.
Agent agentOf(Agent::Kind kind, Status status)
{
    Agent agent;
    agent.id = QStringLiteral("a1");
    agent.kind = kind;
    agent.status = status;
    return agent;
}

} // namespace

TEST(QuickKeysTest, FiveKeysWithTheirExactBytes)
{
    const QList<QuickKey> claude = quickKeys(false);
    // Fatal on purpose: the loop below indexes five keys and would run past the end of a shorter
    // list.
    ASSERT_EQ(claude.size(), 5);
    // `bytes` is compared with the key's text alone. Whether Enter follows is the separate `enter`
    // flag, so no command here ends in a line break.
    struct Row {
        const char *title;
        QByteArray bytes;
        bool code;
        bool enter;
        const char *help;
    };
    const Row rows[] = {
        {"Esc · Interrumpir", "\x1b", false, false, "Manda Esc: interrumpe el turno"},
        {"/compact", "/compact", true, true, "Resume la conversación para liberar contexto"},
        {"/clear", "/clear", true, true, "Empieza una conversación nueva"},
        {"/resume", "/resume", true, true, "Elige una conversación anterior para retomarla"},
        {"Último mensaje", "\x1b[A", false, false, "Manda ↑: trae tu último mensaje para editarlo"},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(claude[i].title, QString::fromUtf8(rows[i].title));
        EXPECT_EQ(claude[i].text.toUtf8(), rows[i].bytes);
        EXPECT_EQ(claude[i].code, rows[i].code);
        EXPECT_EQ(claude[i].enter, rows[i].enter);
        EXPECT_EQ(claude[i].help, QString::fromUtf8(rows[i].help));
    }
    EXPECT_EQ(claude[0].symbol, QStringLiteral("stop.circle"));
    EXPECT_EQ(claude[4].symbol, QStringLiteral("arrow.up"));
    EXPECT_EQ(claude[4].text, upArrowText);

    // Codex differs only in the third key.
    QList<QuickKey> codex = quickKeys(true);
    EXPECT_EQ(codex[2].title, QStringLiteral("/new"));
    EXPECT_EQ(codex[2].text, QStringLiteral("/new"));
    // With the third key put back to Claude's, comparing the whole lists checks that no other key
    // differs.
    codex[2] = claude[2];
    EXPECT_EQ(codex, claude);
}

TEST(AgentRulesTest, CommandsByKindAndStatus)
{
    using K = Agent::Kind;
    // Stop and restart are opposites in each row: an agent that has stopped or exited can only be
    // restarted. Conversations depend on the kind alone, while starting one also needs the agent
    // to be alive. Interrupting needs a turn or a start under way, so a ready agent has nothing to
    // interrupt, and a shell cannot be interrupted even while working.
    struct Row {
        K kind;
        Status status;
        bool conversations, startConversation, interrupt, stop, restart;
    };
    const Row rows[] = {
        {K::claude, Status::working, true, true, true, true, false},
        {K::codex, Status::needsYou, true, true, true, true, false},
        {K::claude, Status::ready, true, true, false, true, false},
        {K::claude, Status::stopped, true, false, false, false, true},
        {K::cli, Status::starting, false, false, true, true, false},
        {K::shell, Status::running, false, false, false, true, false},
        {K::shell, Status::working, false, false, false, true, false},
        {K::shell, Status::exited, false, false, false, false, true},
    };
    for (const Row &row : rows) {
        // Kind and status are folded into one number, so a failure tells which row it came from.
        SCOPED_TRACE(int(row.kind) * 100 + int(row.status));
        const Agent agent = agentOf(row.kind, row.status);
        EXPECT_EQ(AgentRules::hasConversations(agent), row.conversations);
        EXPECT_EQ(AgentRules::canStartConversation(agent), row.startConversation);
        EXPECT_EQ(AgentRules::canInterrupt(agent), row.interrupt);
        EXPECT_EQ(AgentRules::canStop(agent), row.stop);
        EXPECT_EQ(AgentRules::canRestart(agent), row.restart);
    }
    EXPECT_EQ(AgentRules::scheduleOrder(agentOf(K::claude, Status::ready)).agentID, QStringLiteral("a1"));
}

TEST(CardGesturesTest, RestingFrames)
{
    // `resized` and `shell` choose the rule. The grid step is 24: 101, 50 goes to 96, 48 and 500 ×
    // 330 to 504 × 336. Halves round away from zero, so -12 goes to -24, not to 0. A resized shell
    // of 800 × 500 lands on 792 × 504, where an agent takes 720 × 456.
    struct Row {
        QRectF frame;
        bool resized;
        bool shell;
        QRectF rests;
    };
    const Row rows[] = {
        // A drag lands on the grid.
        {{101, 50, 500, 330}, false, false, {96, 48, 504, 336}},
        {{-13, -12, 720, 456}, false, false, {-24, -24, 720, 456}},
        // A resized agent takes the nearest preset; a shell keeps its grid size.
        {{0, 0, 800, 500}, true, false, {0, 0, 720, 456}},
        {{0, 0, 800, 500}, true, true, {0, 0, 792, 504}},
        // After a resize the minimum holds past rounding: 320 × 200 would round to 312 × 192.
        {{0, 0, 320, 200}, true, true, {0, 0, 320, 200}},
        // A move only rounds: a resting shell's strip stays a strip, however small.
        {{0, 0, 320, 200}, false, false, {0, 0, 312, 192}},
        {{130, 250, 360, 80}, false, true, {120, 240, 360, 72}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.frame.width());
        EXPECT_EQ(geo::resting(row.frame, row.resized, row.shell), row.rests);
    }
}

TEST(CardGesturesTest, DragsAndResizesFollowTheZoom)
{
    // The pointer moves in screen pixels and the card in board points, so the distance is divided
    // by the zoom. At 0.5, a move of 50, -20 becomes 100, -40; at 2, a resize by 100, 40 adds only
    // 50, 20. Dragging leaves the size alone and resizing leaves the corner alone.
    const QRectF grabbed(100, 100, 480, 320);
    EXPECT_EQ(geo::dragged(grabbed, {50, -20}, 0.5), QRectF(200, 60, 480, 320));
    EXPECT_EQ(geo::resized(grabbed, {100, 40}, 2), QRectF(100, 100, 530, 340));
    // No drag makes a card smaller than the minimum.
    EXPECT_EQ(geo::resized(grabbed, {-1000, -1000}, 1), QRectF(100, 100, 320, 200));
}

TEST(CardGesturesTest, FileSheetSizes)
{
    // A sheet wants at least 960 × 640, each side on its own: a card already 700 high keeps its
    // height. A card 960 wide gets no new size even when it is only 456 high, so the width
    // decides.
    EXPECT_EQ(geo::sheetSize({720, 456}), QSizeF(960, 640));
    EXPECT_EQ(geo::sheetSize({480, 700}), QSizeF(960, 700));
    EXPECT_EQ(geo::sheetSize({960, 456}), std::nullopt);
    EXPECT_EQ(geo::sheetSize({1200, 800}), std::nullopt);
}

TEST(CardGesturesTest, RenameField)
{
    geo::HeaderFrames header;
    // The field sits 4 to the left of the name and 2 above it, and is 4 taller: 60, 14 and 18
    // become 56, 12 and 22.
    header.name = QRectF(60, 14, 100, 18);
    // Room the header keeps for other things. At a width of 400 the field gets 400 - 200 - 56 - 20
    // = 124; at 300 the same sum gives 24 and the minimum takes over. At 720 there is room to
    // spare, and the name's 100 + 60 is raised to 200.
    header.reserved = 200;
    // Wide card: the name's width + 60, at least 200.
    EXPECT_EQ(geo::renameField(header, 720), QRectF(56, 12, 200, 22));
    // Narrow card: what the header leaves, at least 120.
    EXPECT_EQ(geo::renameField(header, 400), QRectF(56, 12, 124, 22));
    EXPECT_EQ(geo::renameField(header, 300), QRectF(56, 12, 120, 22));
}

TEST(CardGesturesTest, HeaderClicks)
{
    geo::HeaderFrames header;
    // The name lies inside the title, which runs 20 further: a point at 170 is in the title but
    // past the name, so it hits the chevron.
    header.name = QRectF(60, 14, 100, 18);
    header.title = QRectF(60, 14, 120, 18); // name and chevron
    header.parent = QRectF(60, 32, 80, 10);
    header.parentName = QStringLiteral("Padre");
    // zoomed out, renaming, shell, conversations, parent, switcher busy
    const geo::HeaderClickState deep{false, false, false, true, true, false};
    using C = geo::HeaderClick;
    struct Row {
        QPointF point;
        geo::HeaderClickState state;
        C click;
    };
    // The name waits because a first click there may become a double click, which renames at the
    // same point; the chevron has no such second meaning and answers at once. The later rows
    // repeat the click on the name with one condition changed at a time: switcher busy, zoomed
    // out, renaming, a shell.
    const Row rows[] = {
        {{100, 20}, deep, C::switcherLater},
        {{170, 20}, deep, C::switcherNow},
        {{100, 38}, deep, C::focusParent},
        {{300, 20}, deep, C::nothing},
        {{100, 20}, {false, false, false, true, false, true}, C::nothing},
        {{100, 20}, {true, false, false, true, false, false}, C::nothing},
        {{100, 20}, {false, true, false, true, false, false}, C::nothing},
        {{100, 20}, {false, false, true, false, false, false}, C::nothing},
        // A command-line agent has no conversations, but its parent link works.
        {{100, 20}, {false, false, false, false, true, false}, C::nothing},
        {{100, 38}, {false, false, false, false, true, false}, C::focusParent},
    };
    for (const Row &row : rows) {
        // Both coordinates in one number: 100, 38 is traced as 100038.
        SCOPED_TRACE(row.point.x() * 1000 + row.point.y());
        EXPECT_EQ(geo::headerClick(row.point, header, row.state), row.click);
    }
    // A double click renames only on the name and with both flags off; either one alone is enough
    // to prevent it.
    EXPECT_TRUE(geo::doubleClickRenames({100, 20}, header, false, false));
    EXPECT_FALSE(geo::doubleClickRenames({100, 20}, header, false, true));
    EXPECT_FALSE(geo::doubleClickRenames({100, 20}, header, true, false));
    EXPECT_FALSE(geo::doubleClickRenames({300, 20}, header, false, false));
}
