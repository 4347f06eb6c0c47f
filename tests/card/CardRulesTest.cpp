// The card's rules that need no widget: far buttons, lighting, geometry, the far summary's
// texts and the model's branch and notifications.

#include "NoticeText.h"
#include "card/CardDetail.h"
#include "card/CardGeometry.h"
#include "card/CardGrab.h"
#include "card/CardLook.h"
#include "card/FarAction.h"
#include "card/NodeModel.h"
#include "card/StatusSummary.h"
#include "card/VisualPrefs.h"
#include "platform/Defaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// Checks the card's rules as plain functions of their input: tests run a table of cases through
// one function, while those of CardGrab and NodeModel step one object through calls whose order
// matters. The helper here builds an agent with a fixed id, name, folder and 720 × 456 size, so a
// case differs by kind, status and the fields its test sets afterwards. The last two tests are the
// ones with state outside themselves: they write to the process-wide Defaults, so they clear keys
// or switch to another file before they read.
Agent agent(Agent::Kind kind, Status status)
{
    Agent made;
    made.id = QStringLiteral("a1");
    made.name = QStringLiteral("Uno");
    made.kind = kind;
    made.status = status;
    made.cwd = QStringLiteral("/home/ana/src/web");
    made.w = 720;
    made.h = 456;
    return made;
}

} // namespace

// Lists compare in order, so the action special to the status must come before the plain open.
// Freshness decides for a ready agent alone: a fresh result offers a peek, a seen one nothing,
// while a waiting agent offers the same two either way. A shell offers nothing even when its
// status would earn a button on another kind.
TEST(FarActions, FollowKindStatusAndFreshness)
{
    using enum FarAction;
    struct Case {
        Agent::Kind kind;
        Status status;
        bool fresh;
        QList<FarAction> offered;
    };
    const Case cases[] = {
        {Agent::Kind::claude, Status::needsYou, false, {answer, open}},
        {Agent::Kind::claude, Status::needsYou, true, {answer, open}},
        {Agent::Kind::codex, Status::error, true, {retry, open}},
        {Agent::Kind::cli, Status::ready, true, {peek, open}},
        {Agent::Kind::claude, Status::ready, false, {}},
        {Agent::Kind::claude, Status::working, true, {}},
        {Agent::Kind::shell, Status::needsYou, true, {}},
        {Agent::Kind::shell, Status::error, false, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(farActionsOf(agent(c.kind, c.status), c.fresh), c.offered) << label(c.status).toStdString();
    EXPECT_EQ(title(answer), QStringLiteral("Contestar"));
    EXPECT_EQ(title(peek), QStringLiteral("Vista rápida"));
    EXPECT_EQ(title(retry), QStringLiteral("Reintentar"));
    EXPECT_EQ(title(open), QStringLiteral("Abrir"));
}

// The first row has all three reasons at once and takes the waiting light; the third has fresh and
// selected and takes the fresh one. Selection shows when neither applies, and even then the glow
// stays a shadow, just a stronger one: 0.22 against 0.14 for a card that is not selected.
TEST(CardLook, WaitingBeatsFreshBeatsSelection)
{
    using Ring = CardLight::Ring;
    using Glow = CardLight::Glow;
    struct Case {
        Status status;
        bool fresh, selected;
        CardLight light;
    };
    const Case cases[] = {
        {Status::needsYou, true, true, {Ring::waiting, Glow::waiting, 22, 0.55, 46}},
        {Status::needsYou, false, false, {Ring::waiting, Glow::waiting, 22, 0.55, 46}},
        {Status::ready, true, true, {Ring::fresh, Glow::fresh, 22, 0.32, 46}},
        // A fresh result of a failed turn is lit like any other card.
        {Status::error, true, true, {Ring::selection, Glow::shadow, 8, 0.22, 30}},
        {Status::error, true, false, {Ring::none, Glow::shadow, 8, 0.14, 22}},
        {Status::working, false, true, {Ring::selection, Glow::shadow, 8, 0.22, 30}},
        {Status::working, false, false, {Ring::none, Glow::shadow, 8, 0.14, 22}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CardLight::of(c.status, c.fresh, c.selected), c.light) << label(c.status).toStdString();
}

// A near card turns far below 0.6, but a far one turns near again only from 0.64. Between the two
// the answer is the state the card was in, so 0.62 appears twice with opposite results. A single
// limit would make a card flip back and forth while the zoom hovers around it.
TEST(CardGeometry, FarModeHasHysteresisAndTinyCountsScreenPoints)
{
    struct Case {
        double zoom;
        bool wasFar, far;
    };
    const Case cases[] = {{0.59, false, true}, {0.6, false, false}, {0.62, false, false}, {0.62, true, true},
                          {0.639, true, true}, {0.64, true, false}, {1.0, true, false},   {0.2, false, true}};
    for (const Case &c : cases)
        EXPECT_EQ(CardGeometry::farShown(c.zoom, c.wasFar), c.far) << c.zoom << " " << c.wasFar;
    // The measure is multiplied by the zoom before it is compared: 399 × 0.5 = 199.5 is tiny, 400
    // × 0.5 = 200 is not, so the limit itself is outside.
    EXPECT_TRUE(CardGeometry::tiny(399, 0.5));
    EXPECT_FALSE(CardGeometry::tiny(400, 0.5));
}

TEST(CardGeometry, TheHeaderLeavesRoomForTheControlsOfItsKindAndWidth)
{
    // The room's first number is what the reserved part leaves of the width: 560 − 231 = 329,
    // where 231 = 73 + 30 + 128. One point less drops the switch and its gap, leaving 559 − 103 =
    // 456, so the narrower card has more room for its name. Half points are kept, as 720.5 shows,
    // and the last flag marks widths under 560 on either kind.
    struct Case {
        double width;
        bool deep;
        CardGeometry::HeaderRoom room;
    };
    // With a face switch 120 points wide: more and search take 73 points, the files button 30
    // more, the switch and its gap 128 more on a conversation card 560 points wide or wider.
    const Case cases[] = {
        {720, false, {647, 73, false}}, {400, false, {327, 73, true}},      {559, true, {456, 103, true}},
        {560, true, {329, 231, false}}, {720.5, true, {489.5, 231, false}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CardGeometry::headerRoom(c.width, c.deep, 120), c.room) << c.width << " " << c.deep;
}

TEST(CardGeometry, SummaryScaleFitsTheDesignAndStopsAtOneFifth)
{
    // The scale is the smaller of width / 720 and height / 456, so one short side is enough to
    // shrink the whole summary. 143 / 720 is about 0.199 and 91 / 456 just under 0.2, which tries
    // the lower stop once for each side.
    EXPECT_DOUBLE_EQ(CardGeometry::summaryScale({720, 456}, false), 1);
    EXPECT_DOUBLE_EQ(CardGeometry::summaryScale({360, 456}, false), 0.5);
    EXPECT_DOUBLE_EQ(CardGeometry::summaryScale({143, 456}, false), 0.2);
    EXPECT_DOUBLE_EQ(CardGeometry::summaryScale({720, 91}, false), 0.2);
    // With the flag set the size no longer counts: 80 / 456 would otherwise end at the lower stop
    // of 0.2.
    EXPECT_DOUBLE_EQ(CardGeometry::summaryScale({360, 80}, true), 1);
}

TEST(CardGeometry, FarButtonsSitBottomRightTwelveApart)
{
    // Full size: the last button 30 from the right, both 30 from the bottom.
    EXPECT_EQ(CardGeometry::farButton({720, 456}, 1, 2), QRectF(494, 374, 196, 52));
    // Places are counted back from the right edge: the last button starts at 720 − 30 − 196 = 494
    // and the one before it at 494 − 12 − 196 = 286. Both have their top at 456 − 30 − 52 = 374.
    EXPECT_EQ(CardGeometry::farButton({720, 456}, 0, 2), QRectF(286, 374, 196, 52));
    EXPECT_EQ(CardGeometry::farButton({720, 456}, 0, 1), QRectF(494, 374, 196, 52));
    // Half size: scaled, then made whole points outward.
    EXPECT_EQ(CardGeometry::farButton({360, 228}, 1, 2), QRectF(247, 187, 98, 26));
    // The scale is 361 / 720, about 0.5014, so the button runs from about 247.7 to 345.96 across
    // and from 187.9 to 213.96 down. Rounded outward that is 247 to 346 and 187 to 214, one point
    // more each way than at exactly half size. Rounding to the nearest point would cut its edge.
    EXPECT_EQ(CardGeometry::farButton({361, 229}, 1, 2), QRectF(247, 187, 99, 27));
}

// A drawer shows at least its whole title bar (28): in a body too low for that, none shows.
TEST(CardGeometry, DrawerTakesPartOfTheBodyAndLeavesRoomAbove)
{
    // The rows keep 140 points of the body above the drawer: 250 leaves 110, 168 leaves 28 and is
    // the lowest body with a drawer, 167 would leave 27 and gets none. Bodies of 290 and 300 both
    // give 150, so extra room does not go to the drawer at once; a body of 600 gives 252, which is
    // 42 % of it.
    const std::pair<double, double> cases[] = {{300, 150}, {250, 110}, {600, 252}, {140, 0}, {100, 0},
                                               {290, 150}, {168, 28},  {154, 0},   {167, 0}};
    for (const auto &[body, drawer] : cases)
        EXPECT_EQ(CardGeometry::drawerHeight(body), drawer) << body;
}

TEST(CardGeometry, SettledFrameIsOnTheGrid)
{
    struct Case {
        QRectF dragged, settled;
    };
    // Position and size are each rounded to a multiple of 24 on their own, not the right and
    // bottom edges: 730 / 24 is about 30.4, so the width becomes 720 wherever the left edge lands.
    // 300 / 24 is exactly 12.5 and goes up to 13 steps, 312.
    const Case cases[] = {
        {{11, 13, 730, 450}, {0, 24, 720, 456}},
        {{-13, 37, 500, 300}, {-24, 48, 504, 312}},
        {{0, 0, 330, 203}, {0, 0, 336, 192}},
        // A resting shell's strip keeps its height on the grid.
        {{0, 0, 360, 80}, {0, 0, 360, 72}},
        // Halves go away from zero.
        {{12, -12, 348, 348}, {24, -24, 360, 360}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CardGeometry::settledFrame(c.dragged), c.settled);
}

TEST(StatusSummary, PillTakesItsAgentsLookAndTheLengthOfAFinishedTurn)
{
    Agent ready = agent(Agent::Kind::claude, Status::ready);
    // A last message is needed for the reviewed look: a result counts as reviewed when it has been
    // seen and the agent has said something.
    ready.lastMessage = QStringLiteral("Hecho.");
    // Seen and said is reviewed; unseen is fresh; a waiting agent is never fresh.
    EXPECT_EQ(StatusSummary::pill(ready, false, std::nullopt).look, StatusLook::of(Status::ready, false, true));
    EXPECT_EQ(StatusSummary::pill(ready, true, std::nullopt).look, StatusLook::of(Status::ready, true, false));
    EXPECT_EQ(StatusSummary::pill(agent(Agent::Kind::claude, Status::needsYou), true, std::nullopt).look,
              StatusLook::of(Status::needsYou));
    // The third argument is the turn's length in seconds; 125 shows as two whole minutes. The
    // working agent below gets the same 125 and shows no length, since its turn has not ended.
    EXPECT_EQ(StatusSummary::pill(ready, false, 125).turn, QStringLiteral("· 2 min"));
    EXPECT_EQ(StatusSummary::pill(agent(Agent::Kind::claude, Status::working), false, 125).turn, QString());
}

// An agent held at its usage limit has stopped, not finished: its pill says what it waits for,
// as its header and its row in the sidebar do, and a result seen before is not "Revisado".
TEST(StatusSummary, PillOfAnAgentHeldAtItsLimitSaysItWaits)
{
    Agent held = agent(Agent::Kind::claude, Status::ready);
    held.atLimit = true;
    held.lastMessage = QStringLiteral("Voy por la mitad.");
    // Both values are tried because each would bring a look of its own on a ready agent: unseen
    // the fresh one, seen the reviewed one with its check mark. The limit has to win over both.
    for (const bool unseen : {false, true}) {
        const StatusSummary::Pill pill = StatusSummary::pill(held, unseen, std::nullopt);
        EXPECT_EQ(pill.look.label, QStringLiteral("Espera el límite")) << unseen;
        EXPECT_NE(pill.look.mark, StatusLook::Mark::checkmark) << unseen;
    }
    EXPECT_FALSE(StatusSummary::reviewed(held, false));
    // Clearing the flag alone makes the same agent reviewed, which proves that the limit was what
    // held it back and not a missing message.
    held.atLimit = false;
    EXPECT_TRUE(StatusSummary::reviewed(held, false));
}

// The foot's chips share a row that ends before the far buttons: while their texts fit each
// keeps its own; else the shorter keep theirs and the longer are cut to an equal share, so a
// long project name gives way instead of running off the card.
TEST(StatusSummary, FootTextsShareTheRoomTheRowHas)
{
    struct Case {
        QList<double> natural;
        double room;
        QList<double> given;
    };
    // With 300 for 60, 300 and 80, the equal share is 100: 60 and 80 fit and keep their width, and
    // the long text takes the 160 left. With 60, 300 and 200 only the first fits, and the other
    // two split 240 into 120 each. With 90 none fits its share of 30, so all are cut to it.
    // Negative room gives zero widths rather than negative ones, and an empty list stays empty.
    const Case cases[] = {
        {{60, 300, 80}, 500, {60, 300, 80}},
        {{60, 300, 80}, 300, {60, 160, 80}},
        {{60, 300, 200}, 300, {60, 120, 120}},
        {{60, 300, 80}, 90, {30, 30, 30}},
        {{60, 300}, -20, {0, 0}},
        {{}, 100, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatusSummary::footTextWidths(c.natural, c.room), c.given) << c.room;
}

TEST(StatusSummary, MessageTakesTheFirstCaseThatApplies)
{
    using Kind = StatusSummary::Message::Kind;
    // A shell is used on purpose: a pending question comes first whatever the kind of the agent.
    Agent asking = agent(Agent::Kind::shell, Status::needsYou);
    Question question;
    question.id = QStringLiteral("q1");
    question.toolName = QStringLiteral("Bash");
    asking.permissions = QList<Question>{question};
    Agent stepping = agent(Agent::Kind::claude, Status::working);
    stepping.step = Agent::Step{QStringLiteral("edit"), QStringLiteral("main.cpp")};
    Agent failed = agent(Agent::Kind::codex, Status::error);
    Agent said = agent(Agent::Kind::claude, Status::ready);
    said.lastMessage = QStringLiteral("Listo el **cambio**.");

    const QString home = QStringLiteral("/home/ana");
    EXPECT_EQ(StatusSummary::message(asking, home).kind, Kind::question);
    EXPECT_EQ(StatusSummary::message(stepping, home).kind, Kind::step);
    EXPECT_EQ(StatusSummary::message(stepping, home).text, stepping.step->phrase());
    // Only a conversation tool thinks; another program works.
    EXPECT_EQ(StatusSummary::message(agent(Agent::Kind::claude, Status::working), home).text,
              QStringLiteral("Pensando…"));
    EXPECT_EQ(StatusSummary::message(agent(Agent::Kind::cli, Status::starting), home).text,
              QStringLiteral("Trabajando…"));
    // A working program says so under its pill, also after it said something.
    Agent working = agent(Agent::Kind::cli, Status::working);
    working.lastMessage = QStringLiteral("Compilando el módulo");
    const StatusSummary::Message busy = StatusSummary::message(working, home);
    EXPECT_EQ(busy.kind, Kind::thinking);
    EXPECT_EQ(busy.text, QStringLiteral("Trabajando…"));
    Agent unknownStep = agent(Agent::Kind::claude, Status::working);
    // A step without a known phrase still counts as a step, so the kind stays step and the text
    // falls back to the general one. It does not become the "Pensando…" that the same agent shows
    // with no step at all.
    unknownStep.step = Agent::Step{QStringLiteral("think"), std::nullopt};
    EXPECT_EQ(StatusSummary::message(unknownStep, home).kind, Kind::step);
    EXPECT_EQ(StatusSummary::message(unknownStep, home).text, QStringLiteral("Trabajando…"));
    const StatusSummary::Message folder = StatusSummary::message(agent(Agent::Kind::shell, Status::running), home);
    EXPECT_EQ(folder.kind, Kind::folder);
    EXPECT_EQ(folder.text, QStringLiteral("~/src/web"));
    // "/home/an" is the beginning of the text "/home/ana" but not a folder above it. The home is
    // shortened to "~" at a whole path component only; comparing bare text would turn this path
    // into "~a/src/web".
    EXPECT_EQ(StatusSummary::message(agent(Agent::Kind::shell, Status::running), QStringLiteral("/home/an")).text,
              QStringLiteral("/home/ana/src/web"));
    // The cause of a failure is built up here from least to most known: with neither message nor
    // detail it is a fixed sentence, then the agent's last message, then the detail once its error
    // is recognised. The detail wins even though the message is still set, so the order of these
    // assignments matters.
    EXPECT_EQ(StatusSummary::message(failed, home).text, QStringLiteral("El turno se cortó."));
    failed.lastMessage = QStringLiteral("Me quedé a medias.");
    EXPECT_EQ(StatusSummary::cause(failed), QStringLiteral("Me quedé a medias."));
    failed.detail = QStringLiteral("API Error: 529 overloaded_error");
    const auto overloaded = boardkit::NoticeText::words(boardkit::NoticeText::Cause::overloaded, "OpenAI");
    // An assertion that ends the test, because the next line reads the value.
    ASSERT_TRUE(overloaded.has_value());
    EXPECT_EQ(StatusSummary::cause(failed), QString::fromStdString(*overloaded));
    EXPECT_EQ(StatusSummary::message(said, home).kind, Kind::said);
    EXPECT_EQ(StatusSummary::message(agent(Agent::Kind::claude, Status::stopped), home).kind, Kind::none);
}

TEST(StatusSummary, FootShowsContextFromItsThresholdRounded)
{
    using Tint = StatusSummary::Fact::Tint;
    struct Case {
        double share;
        bool compact;
        QString text;
        Tint tint;
    };
    // The raw share is compared, and only the text is rounded: 59.6 would read 60 % but stays
    // hidden, and 89.6 reads "90 %" while still amber, where a true 90 is danger. A compact card
    // starts to show it at 70 instead of 60.
    const Case cases[] = {
        {59.6, false, {}, Tint::none},
        {60, false, QStringLiteral("Contexto 60 %"), Tint::none},
        {69.9, true, {}, Tint::none},
        {70, true, QStringLiteral("Contexto 70 %"), Tint::amber},
        {89.6, false, QStringLiteral("Contexto 90 %"), Tint::amber},
        {90, false, QStringLiteral("Contexto 90 %"), Tint::danger},
    };
    for (const Case &c : cases) {
        Agent shown = agent(Agent::Kind::claude, Status::ready);
        shown.contextPct = c.share;
        const QList<StatusSummary::Fact> facts = StatusSummary::foot(shown, std::nullopt, false, c.compact, {});
        // An empty text in the table means no fact at all, not a fact with an empty text. The size
        // is asserted below because the checks after it index the list.
        if (c.text.isEmpty()) {
            EXPECT_TRUE(facts.isEmpty()) << c.share;
            continue;
        }
        ASSERT_EQ(facts.size(), 1) << c.share;
        EXPECT_EQ(facts[0].text, c.text);
        EXPECT_EQ(facts[0].tint, c.tint) << c.share;
    }
}

TEST(StatusSummary, FootLeavesProjectAndModelOutWhenCompactOrZoned)
{
    using Kind = StatusSummary::Fact::Kind;
    Agent shown = agent(Agent::Kind::claude, Status::ready);
    shown.artifactUrl = QStringLiteral("https://example.org/a");
    shown.pullRequest.emplace().number = 42;
    shown.modelLabel = QStringLiteral("Opus");
    const QString web = QStringLiteral("Web");
    // The agent has no context share, so the four facts are just these, in the order the row draws
    // them. The third argument then takes out the project alone, leaving 3, and the fourth takes
    // out both project and model, leaving 2.
    const QList<StatusSummary::Fact> all = StatusSummary::foot(shown, web, false, false, {});
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0].text, QStringLiteral("Artifact"));
    EXPECT_EQ(all[1].text, QStringLiteral("PR #42"));
    EXPECT_EQ(all[2], (StatusSummary::Fact{Kind::project, web}));
    EXPECT_EQ(all[3], (StatusSummary::Fact{Kind::model, QStringLiteral("Opus")}));
    EXPECT_EQ(StatusSummary::foot(shown, web, true, false, {}).size(), 3);
    EXPECT_EQ(StatusSummary::foot(shown, web, false, true, {}).size(), 2);

    // This agent has no model label, so the program's name passed in takes the model's place.
    Agent tool = agent(Agent::Kind::cli, Status::working);
    EXPECT_EQ(StatusSummary::foot(tool, std::nullopt, false, false, QStringLiteral("Aider")),
              (QList<StatusSummary::Fact>{{Kind::model, QStringLiteral("Aider")}}));
}

// One hold covers a drag, a resize and a settle: a drag counts from where it started, a settle's
// late release never frees a card the pointer took again, and focus frees it at once.
TEST(CardGrab, HoldsTheFrameFromTheFirstStepOfADragUntilTheSettlesRelease)
{
    const QRectF rest(30000, 30000, 720, 456);
    CardGrab grab;
    EXPECT_FALSE(grab.holds());
    // The first take stores the frame it is given and returns it; later ones return the stored
    // frame and ignore their own argument. A drag can therefore add its whole movement to one
    // origin instead of piling up steps.
    EXPECT_EQ(grab.take(rest), rest);
    EXPECT_EQ(grab.take(rest.translated(50, 0)), rest) << "later steps count from the first";
    EXPECT_TRUE(grab.byPointer());

    const QRectF dropped = rest.translated(48, 24);
    // Settling keeps the hold but hands it from the pointer to a timed release, and returns a
    // number that names this settle. Only the release that brings the latest number may end the
    // hold.
    const int first = grab.settle(dropped);
    EXPECT_EQ(grab.frame(), dropped);
    EXPECT_FALSE(grab.byPointer());

    // Taken again before the hold ends: the drag starts from where it settled, and the first
    // settle's release leaves it held.
    EXPECT_EQ(grab.take(dropped.translated(5, 5)), dropped);
    grab.release(first);
    EXPECT_TRUE(grab.holds());
    // The card is now held by the second settle, so the first number is still refused, and the
    // second frees it.
    const int second = grab.settle(dropped.translated(24, 0));
    grab.release(first);
    EXPECT_TRUE(grab.holds());
    grab.release(second);
    EXPECT_FALSE(grab.holds());

    // After a drop the next take must start from its own argument, dropped, not from rest. The
    // third settle's number is also dead by then: its late release leaves the new hold in place.
    const int third = grab.settle(rest);
    grab.drop();
    EXPECT_FALSE(grab.holds());
    EXPECT_EQ(grab.take(dropped), dropped) << "a drop forgets the settled frame";
    grab.release(third);
    EXPECT_TRUE(grab.holds());
}

TEST(NodeModel, BranchComesFromTheCopyTheFolderOrTheProject)
{
    Project project;
    project.repo.emplace().branch = QStringLiteral("main");
    Folder api{QStringLiteral("api"), RepoStatus()};
    api.repo->branch = QStringLiteral("api-dev");
    project.folders = QList<Folder>{api};
    Agent copy = agent(Agent::Kind::claude, Status::ready);
    copy.worktree = Agent::Worktree{QStringLiteral("/w/copy"), QStringLiteral("tarea")};
    Agent inFolder = agent(Agent::Kind::claude, Status::ready);
    inFolder.folder = QStringLiteral("api");
    Agent unlisted = inFolder;
    // A folder the project does not list gives no branch. It does not fall back to the project's
    // "main", which would name the branch of another repository.
    unlisted.folder = QStringLiteral("docs");
    Agent plain = agent(Agent::Kind::claude, Status::ready);

    struct Case {
        Agent shown;
        std::optional<Project> project;
        std::optional<QString> branch;
    };
    // A copy knows its own branch and needs no project, while an agent in a folder needs the
    // project to look the folder up. The last row has a project without a repository, which must
    // give nothing rather than an empty name.
    const Case cases[] = {
        {copy, std::nullopt, QStringLiteral("tarea")},
        {inFolder, project, QStringLiteral("api-dev")},
        {unlisted, project, std::nullopt},
        {inFolder, std::nullopt, std::nullopt},
        {plain, project, QStringLiteral("main")},
        {plain, Project{}, std::nullopt},
    };
    for (const Case &c : cases) {
        NodeModel model(c.shown);
        model.setProject(c.project);
        EXPECT_EQ(model.branch(), c.branch) << c.shown.folder.value_or(QString()).toStdString();
    }
}

TEST(NodeModel, TellsReadersOnlyOfRealChanges)
{
    Agent shown = agent(Agent::Kind::claude, Status::ready);
    NodeModel model(shown);
    EXPECT_EQ(model.face(), CardFace::terminal);
    EXPECT_FALSE(model.account().has_value());
    EXPECT_FALSE(model.parentName().has_value());

    int told = 0;
    // The first function reads the values to watch, and the second runs when one of them changes.
    // Reading agent() watches the agent as a whole, so a change of any field the model compares
    // counts.
    TrackingHandle reading = track(
        [&] {
            (void)model.agent();
            (void)model.fresh();
        },
        [&] { ++told; });
    // Setting equal values must stay silent: snapshots bring the same agent again and again, and
    // each notice would cost its readers a redraw.
    model.setAgent(shown);
    model.setFresh(false);
    EXPECT_EQ(told, 0);
    shown.contextPct = 12;
    model.setAgent(shown);
    EXPECT_EQ(told, 1);
}

TEST(CardFace, NamesGoBothWays)
{
    // The stored names must read back to the same face. The match is exact, so a capital letter or
    // an empty text is no face, and the caller can tell that from a stored choice.
    for (const CardFace face : {CardFace::visual, CardFace::terminal})
        EXPECT_EQ(cardFaceFromRaw(rawValue(face)), face);
    EXPECT_EQ(cardFaceFromRaw(u"Terminal"), std::nullopt);
    EXPECT_EQ(cardFaceFromRaw(u""), std::nullopt);
}

TEST(VisualPrefs, DefaultsAndStoredValues)
{
    platform::Defaults &defaults = platform::Defaults::shared();
    // The store is shared by the whole process, so values an earlier test left under these keys
    // would show up in place of the defaults.
    for (const char *key : {"visualDetail", "visualTextSize", "visualCloseGroups", "sendKey", "accent"})
        defaults.remove(QString::fromLatin1(key));
    const QMap<QString, QString> empty = VisualPrefs::current(defaults);
    // The page's names differ from the stored keys, as with "size" for visualTextSize and "send"
    // for sendKey, and every value is text, numbers and switches included.
    const QMap<QString, QString> expected{
        {"detail", "steps"},   {"density", "comfortable"},  {"send", "enter"},
        {"dictationLang", ""}, {"afterDictation", "leave"}, {"accent", "blue"},
        {"commands", "hover"}, {"closeGroups", "yes"},      {"motion", "calm"},
        {"size", "15"},
    };
    EXPECT_EQ(empty, expected);

    defaults.setNumber(QStringLiteral("visualTextSize"), 16.5);
    // A fractional size keeps its fraction, while a whole one is written without a decimal point,
    // as the default "15" is.
    EXPECT_EQ(VisualPrefs::current(defaults).value("size"), QStringLiteral("16.5"));
    // The file keeps no types: a number written as text is that number.
    defaults.setString(QStringLiteral("visualTextSize"), QStringLiteral("18"));
    EXPECT_EQ(VisualPrefs::current(defaults).value("size"), QStringLiteral("18"));
    defaults.setBoolean(QStringLiteral("visualCloseGroups"), false);
    EXPECT_EQ(VisualPrefs::current(defaults).value("closeGroups"), QStringLiteral("no"));
}

// A stored value that is none of a preference's choices (an older version's, a hand edit) asks
// the page for the default, as the settings window shows it.
TEST(VisualPrefs, ValuesThatAreNoChoiceAskForTheDefault)
{
    QTemporaryDir dir;
    platform::Defaults &defaults = platform::Defaults::shared();
    defaults.useFile(dir.filePath("defaults.ini"));
    // Each row holds the stored key, the stored text, the page's name for it and what the page
    // must get. 13.5 is a proper number and is still refused, so a size has to be one of the
    // choices and not merely readable as a number; "grande" covers text that is no number at all.
    const std::tuple<const char *, const char *, const char *, const char *> cases[] = {
        {"visualDensity", "tight", "density", "comfortable"}, {"visualDetail", "foo", "detail", "steps"},
        {"visualMotion", "wild", "motion", "calm"},           {"sendKey", "cmdEnter", "send", "enter"},
        {"visualCommands", "never", "commands", "hover"},     {"afterDictation", "shout", "afterDictation", "leave"},
        {"dictationLanguage", "fr-FR", "dictationLang", ""},  {"visualTextSize", "13.5", "size", "15"},
        {"visualTextSize", "grande", "size", "15"},
    };
    // Earlier rows stay stored while later ones run, which does no harm because a row checks its
    // own name alone. The second text size simply replaces the first.
    for (const auto &[key, stored, name, read] : cases) {
        defaults.setString(QString::fromLatin1(key), QString::fromLatin1(stored));
        EXPECT_EQ(VisualPrefs::current(defaults).value(QString::fromLatin1(name)), QString::fromLatin1(read))
            << key << "=" << stored;
    }
    // A card's own detail that is no level leaves it to the general one.
    CardDetail::set(defaults, "a1", QStringLiteral("everything"));
    // Two steps back are tried here: the card's own "everything" is no level, so the general
    // detail is asked, and that still holds the "foo" stored by the loop, which in turn gives way
    // to the default "steps".
    EXPECT_EQ(VisualPrefs::forPage(defaults, "a1", "light", true).value("detail"), "steps");
}
