// The pure rules of the sidebar: stored lists, urgency, project order and folder lists.
#include "SidebarValues.h"

#include "sidebar/FolderList.h"
#include "sidebar/ProjectOrder.h"
#include "sidebar/StoredList.h"
#include "sidebar/Urgency.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// The tests below expect agents built without a project to belong to this one, so its value must
// stay equal to the default that agent() uses.
const QString P1 = QStringLiteral("p1");

// Keeps the order of the ids, which stands for the runner's order in the sorting tests.
QList<Project> projects(const QStringList &idList)
{
    QList<Project> list;
    for (const QString &id : idList)
        list << project(id);
    return list;
}

TEST(StoredListTest, ReadsAndWritesCanonicalText)
{
    // Empty text must give an empty set, not a set holding one empty string. Blank lines are
    // dropped in the same way, and repeated lines collapse into one.
    EXPECT_TRUE(StoredList::lines(QString()).isEmpty());
    EXPECT_EQ(StoredList::lines(QStringLiteral("\nb\n\na\nb\n")),
              (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(StoredList::lines(QStringLiteral("solo")), QSet<QString>{QStringLiteral("solo")});
    // Plain comparison: upper case before lower case, whatever the locale says.
    EXPECT_EQ(StoredList::joined({QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("B")}),
              QStringLiteral("B\na\nb"));
    // Unlike lines, ordered keeps both position and repeats, so "c" comes back twice. Its
    // counterpart joinedInOrder must not sort, or a saved order would be lost on writing.
    EXPECT_EQ(StoredList::ordered(QStringLiteral("c\n\na\nc")), (QStringList{"c", "a", "c"}));
    EXPECT_EQ(StoredList::joinedInOrder({"c", "a"}), QStringLiteral("c\na"));
}

TEST(UrgencyTest, RanksByStatusAndKeepsTies)
{
    // A waiting question goes before an error, and an error before work. The pairs run and start,
    // idle1 and idle2 leave in the order they came in; a sort that is not stable could swap any
    // that share a rank.
    const QList<Agent> sorted = byUrgency({agent("idle1", Status::ready), agent("run", Status::working),
                                           agent("err", Status::error), agent("start", Status::starting),
                                           agent("ask", Status::needsYou), agent("idle2", Status::stopped)});
    EXPECT_EQ(ids(sorted), (QStringList{"ask", "err", "run", "start", "idle1", "idle2"}));
}

TEST(ProjectOrderTest, RankedByFirstPositionUnlistedLastInRunnerOrder)
{
    // In the third case "d" is listed at positions 0 and 2, and the first one counts, giving d, b,
    // a and then the unlisted c. An id that no project has, such as "gone", takes no place in the
    // result.
    struct Case {
        QStringList order;
        QStringList expected;
    } cases[] = {
        {{}, {"a", "b", "c", "d"}},
        {{"c", "a"}, {"c", "a", "b", "d"}},
        {{"d", "b", "d", "a"}, {"d", "b", "a", "c"}},
        {{"gone", "b"}, {"b", "a", "c", "d"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(ProjectOrder::ranked(projects({"a", "b", "c", "d"}), c.order)), c.expected)
            << c.order.join(',').toStdString();
}

TEST(ProjectOrderTest, ActivityScoresAndTies)
{
    // The kind of activity outweighs the amount: one agent that needs the user puts "asks" above
    // "busy" with its nine, and one worker puts "one" above three idle agents. The count only
    // decides between projects at the same level. Adding up plain weights could let nine workers
    // overtake the question.
    const QList<Agent> agents = {
        agent("i1", Status::ready, "idle"),   agent("i2", Status::exited, "idle"),
        agent("i3", Status::ready, "idle"),   agent("w", Status::working, "one"),
        agent("n", Status::needsYou, "asks"), agent("w1", Status::working, "busy"),
        agent("w2", Status::working, "busy"), agent("w3", Status::starting, "busy"),
        agent("w4", Status::working, "busy"), agent("w5", Status::working, "busy"),
        agent("w6", Status::working, "busy"), agent("w7", Status::working, "busy"),
        agent("w8", Status::working, "busy"), agent("w9", Status::working, "busy"),
    };
    const QList<Project> sorted = ProjectOrder::byActivity(
        projects({"empty1", "idle", "one", "busy", "asks", "empty2"}), agents);
    EXPECT_EQ(ids(sorted), (QStringList{"asks", "busy", "one", "idle", "empty1", "empty2"}));
}

TEST(ProjectOrderTest, ByNameReadsNumbersAndCase)
{
    // Digits compare as numbers and case is ignored, so "Web 9" goes before "web 10". "api" and
    // "API" then have nothing to tell them apart and stay in the order given.
    const QList<Project> list = {named(project("x"), "web 10"), named(project("y"), "Web 9"),
                                 named(project("z"), "api"), named(project("w"), "API")};
    EXPECT_EQ(ids(ProjectOrder::byName(list)), (QStringList{"z", "w", "y", "x"}));
}

TEST(ProjectOrderTest, PinnedFirstInEveryMode)
{
    // The names run against the ids on purpose, so that a mode sorting by the wrong key gives
    // another result. By name the order is c, b, d, a; moving the pinned a and b to the front
    // without reordering them gives b, a, c, d.
    const QList<Project> list = {named(project("a"), "zeta"), named(project("b"), "beta"), named(project("c"), "alfa"),
                                 named(project("d"), "delta")};
    const QList<Agent> agents = {agent("1", Status::working, "a"), agent("2", Status::needsYou, "d")};
    const QSet<QString> pinned = {"a", "b"};
    struct Case {
        ProjectSort sort;
        // A held order takes the place of live activity in recent mode. Holding c, b puts b before
        // a among the pinned, although a has a working agent. An empty held list leaves the
        // activity order, with d before c.
        std::optional<QStringList> held;
        QStringList expected;
    } cases[] = {
        {ProjectSort::manual, {}, {"b", "a", "d", "c"}},
        {ProjectSort::name, {}, {"b", "a", "c", "d"}},
        {ProjectSort::recent, {}, {"a", "b", "d", "c"}},
        {ProjectSort::recent, QStringList{"c", "b"}, {"b", "a", "c", "d"}},
        {ProjectSort::recent, QStringList{}, {"a", "b", "d", "c"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ids(ProjectOrder::displayed(list, agents, c.sort, {"b", "d"}, pinned, c.held)), c.expected)
            << int(c.sort);
}

TEST(ProjectOrderTest, MovedDropsJustBeforeTheTarget)
{
    // The target's place is counted after the moved id has been taken out, so moving a onto d
    // gives b, c, a, d. An unknown target sends the id to the end, and dropping one on itself
    // gives no list at all, which tells the caller that nothing changed.
    const QStringList shown = {"a", "b", "c", "d"};
    EXPECT_EQ(ProjectOrder::moved(shown, "a", "d"), (QStringList{"b", "c", "a", "d"}));
    EXPECT_EQ(ProjectOrder::moved(shown, "d", "a"), (QStringList{"d", "a", "b", "c"}));
    EXPECT_EQ(ProjectOrder::moved(shown, "b", "gone"), (QStringList{"a", "c", "d", "b"}));
    EXPECT_EQ(ProjectOrder::moved(shown, "c", "c"), std::nullopt);
}

TEST(ProjectOrderTest, AgentOrderGroupsRootThenFoldersByUrgency)
{
    // Groups follow the order of the projects and of their folders, not that of the agents: q1
    // comes first although it is near the end of the input. Urgency sorts only inside a group, so
    // lost leads the root agents and web2 goes before web1, but web2's error does not lift it over
    // api1.
    const QList<Project> list = {project("q"), project(P1, {"api", "web"})};
    const QList<Agent> agents = {
        inFolder(agent("web1", Status::ready), "web"),
        agent("root1", Status::ready),
        inFolder(agent("api1", Status::ready), "api"),
        inFolder(agent("lost", Status::needsYou), "api/gone"), // a folder the runner does not list: root
        inFolder(agent("web2", Status::error), "web"),
        agent("q1", Status::working, "q"),
        agent("other", Status::working, "nowhere"), // no project shown: not listed
    };
    EXPECT_EQ(ProjectOrder::agentOrder(list, agents), (QStringList{"q1", "lost", "root1", "api1", "web2", "web1"}));
}

TEST(ProjectOrderTest, FoldableHasFoldersOrAgents)
{
    // Either reason is enough: withFolder has no agents and withAgent has no folders.
    const QList<Project> list = {project("bare"), project("withFolder", {"x"}), project("withAgent")};
    EXPECT_EQ(ids(ProjectOrder::foldable(list, {agent("1", Status::ready, "withAgent")})),
              (QStringList{"withFolder", "withAgent"}));
    EXPECT_TRUE(ProjectOrder::foldable({project("bare")}, {}).isEmpty());
}

TEST(FolderListTest, VisibleNeedsEveryAncestorOpen)
{
    // Opening "a/b" while "a" is closed changes nothing on screen, because one closed ancestor
    // hides everything below it. Opening a folder reveals its direct children only: with "a" open,
    // "a/b" shows but "a/b/c" does not.
    const Project p = project(P1, {"a", "a/b", "a/b/c", "z"});
    struct Case {
        QSet<QString> opened;
        QStringList expected;
    } cases[] = {
        {{}, {"a", "z"}},
        {{"a"}, {"a", "a/b", "z"}},
        {{"a/b"}, {"a", "z"}},
        {{"a", "a/b"}, {"a", "a/b", "a/b/c", "z"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(FolderList::visible(p, c.opened)), c.expected);
}

TEST(FolderListTest, ShownKeepsFoldersWithAgentsOpenOrFilteredOn)
{
    // The agent sits in "a/b/deep", which the project does not list, and still keeps "a" visible.
    // "a/b" stays out because "a" is not open.
    const Project p = project(P1, {"a", "a/b", "empty", "open", "filtered", "ab"});
    const QList<Agent> agents = {inFolder(agent("1", Status::ready), "a/b/deep")};
    const QSet<QString> opened = {"open"};
    // "a" holds an agent below it; "ab" does not, though its name starts with "a".
    EXPECT_EQ(names(FolderList::shown(p, agents, opened, P1, QStringLiteral("filtered"))),
              (QStringList{"a", "open", "filtered"}));
    // The filter is a project and a folder together. With another project's id the same folder
    // name no longer keeps "filtered" in the list.
    EXPECT_EQ(names(FolderList::shown(p, agents, opened, QStringLiteral("other"), QStringLiteral("filtered"))),
              (QStringList{"a", "open"}));
    // showAll travels inside the set of opened folders as a marker. It brings back folders without
    // agents, but does not open any: "a/b" is still hidden under the closed "a".
    EXPECT_EQ(names(FolderList::shown(p, agents, opened + QSet<QString>{FolderList::showAll}, {}, {})),
              (QStringList{"a", "empty", "open", "filtered", "ab"}));
}

TEST(FolderListTest, RootAgentsAreThoseOfNoListedFolder)
{
    // Here folders match by exact path. "x/y" is not listed, so inXY goes to the root even though
    // its parent "x" is listed, and agentsIn leaves it out too. The root agents come back by
    // urgency, which puts plain first.
    const Project p = project(P1, {"x"});
    const QList<Agent> agents = {inFolder(agent("inX", Status::ready), "x"),
                                 inFolder(agent("inXY", Status::ready), "x/y"), agent("plain", Status::needsYou)};
    EXPECT_EQ(ids(FolderList::rootAgents(p, agents)), (QStringList{"plain", "inXY"}));
    EXPECT_EQ(ids(FolderList::agentsIn("x", agents)), QStringList{"inX"});
    EXPECT_EQ(ids(FolderList::rootAgents(project("nofolders"), agents)).size(), 3);
}

} // namespace
} // namespace corvane::test
