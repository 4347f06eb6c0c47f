/*
 * Checks how a board of agents becomes what the overview shows: which filter admits an agent, in
 * what order agents stand, how a search narrows them and how they fall into project sections. The
 * first tests take these steps one at a time; the later ones run them together through
 * overviewContents, which searches, counts for the chips and then applies the filter. No state is
 * shared between tests, and orderings are checked by comparing lists of ids.
 */
#include "overview/OverviewContents.h"

#include "Agents.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Keeps the list's order, which the section tests use as sidebar order. Callers hold the list in a
// named local until their checks are done.
AgentRefs refs(const QList<Agent> &agents)
{
    return AgentRefs(agents.begin(), agents.end());
}

// One agent state with the full set of filters that admit it: a filter left out of admitted must
// refuse the agent.
struct Membership {
    Status status;
    bool unseen;
    QList<OverviewFilter> admitted;
};

// An unseen result does not make an agent fresh by itself: needsYou stays under waiting, while
// ready, working and exited gain fresh and keep their other filter. An agent in error falls under
// both waiting and stopped.
TEST(OverviewFilter, AdmitsByStatusAndUnseenResult)
{
    using F = OverviewFilter;
    const QList<Membership> table{
        {Status::error, false, {F::all, F::waiting, F::stopped}},
        {Status::needsYou, true, {F::all, F::waiting}},
        {Status::ready, true, {F::all, F::fresh, F::done}},
        {Status::ready, false, {F::all, F::done}},
        {Status::running, false, {F::all, F::done}},
        {Status::starting, false, {F::all, F::working}},
        {Status::working, true, {F::all, F::fresh, F::working}},
        {Status::unknown, false, {F::all, F::stopped}},
        {Status::exited, true, {F::all, F::fresh, F::stopped}},
        {Status::stopped, false, {F::all, F::stopped}},
    };
    for (const Membership &row : table) {
        const Agent a = agent(QStringLiteral("a"), row.status);
        const QSet<QString> unseen = row.unseen ? QSet<QString>{QStringLiteral("a")} : QSet<QString>{};
        for (const OverviewFilter f : overviewFilters)
            EXPECT_EQ(has(f, a, unseen), row.admitted.contains(f))
                << "status " << int(row.status) << " unseen " << row.unseen << " filter " << chipLabel(f).toStdString();
    }
}

TEST(OverviewFilter, ChipsReadInOrder)
{
    QStringList labels;
    for (const OverviewFilter f : overviewFilters)
        labels << chipLabel(f);
    EXPECT_EQ(labels, (QStringList{"Todos", "Te esperan", "Nuevos", "Trabajando", "Listos", "Detenidos"}));
}

// An id the board lacks, like "x", is skipped. With no sidebar order the board's own order stands.
TEST(OverviewAgents, FollowTheSidebarThenTheBoard)
{
    const QList<Agent> board{agent("a", Status::ready), agent("b", Status::ready), agent("c", Status::ready),
                             agent("d", Status::ready)};
    // "c" is listed twice: its first place counts. "a" and "d" are not listed and keep board order.
    EXPECT_EQ(ids(overviewAgents(board, {"c", "b", "c", "x"}, {}, {})), (QStringList{"c", "b", "a", "d"}));
    EXPECT_EQ(ids(overviewAgents(board, {}, {}, {})), (QStringList{"a", "b", "c", "d"}));
}

// Query and texts are both folded, so TERMINE finds Terminé. Each word has to be found: "
// REVISIÓN   pagos " gives two words, and bruno drops out for lacking the second. A blank query
// has no words and lets both agents through.
TEST(OverviewAgents, SearchEveryWordIgnoringCaseAndAccents)
{
    Agent ana = agent("ana", Status::ready, "p1");
    ana.name = QStringLiteral("Revisión de pagos");
    ana.lastMessage = QStringLiteral("Terminé los tests");
    ana.worktree = Agent::Worktree{"/tmp/w", "arreglo-login"};
    Agent bruno = agent("bruno", Status::ready, "p2");
    bruno.name = QStringLiteral("REVISION web");
    const QList<Agent> board{ana, bruno};
    const QList<Project> projects{project("p1", "Tienda"), project("p2", "Página")};

    const QList<std::pair<QString, QStringList>> table{
        {"", {"ana", "bruno"}},
        {"   ", {"ana", "bruno"}},
        {"revision", {"ana", "bruno"}},
        {"  REVISIÓN   pagos ", {"ana"}},
        {"pagos revisión", {"ana"}}, // word order does not matter
        {"terminé", {"ana"}}, // only in the last message
        {"TERMINE", {"ana"}},
        {"login", {"ana"}}, // only in the branch
        {"tienda", {"ana"}}, // only in the project name
        {"pagina", {"bruno"}},
        {"revision nadie", {}}, // one word missing
    };
    for (const auto &[query, expected] : table)
        EXPECT_EQ(ids(overviewAgents(board, {}, projects, query)), expected) << query.toStdString();
}

// Sections follow the project list, while agents inside one keep the order they came in. p3 has no
// agents and so gets no section.
TEST(OverviewSections, GroupByProjectInSnapshotOrder)
{
    const QList<Project> projects{project("p1", "Uno"), project("p2", "Dos"), project("p3", "Tres")};
    // Given in sidebar order, which puts p2's agents first.
    const QList<Agent> agents{agent("b1", Status::ready, "p2"), agent("a1", Status::ready, "p1"),
                              agent("b2", Status::ready, "p2"), agent("a2", Status::ready, "p1")};
    const QList<OverviewSection> sections = overviewSections(refs(agents), projects);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].id(), "p1");
    EXPECT_EQ(ids(sections[0].agents), (QStringList{"a1", "a2"}));
    EXPECT_EQ(sections[1].id(), "p2");
    EXPECT_EQ(ids(sections[1].agents), (QStringList{"b1", "b2"}));
}

// Only one known project has agents, so nothing is split: "gone", whose project is unknown, keeps
// its place between a1 and a2.
TEST(OverviewSections, OneProjectMakesOneUntitledSection)
{
    const QList<Project> projects{project("p1", "Uno"), project("p2", "Dos")};
    const QList<Agent> agents{agent("a1", Status::ready, "p1"), agent("gone", Status::ready, "zz"),
                              agent("a2", Status::ready, "p1")};
    const QList<OverviewSection> sections = overviewSections(refs(agents), projects);
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections[0].id(), "-");
    EXPECT_FALSE(sections[0].project);
    EXPECT_EQ(ids(sections[0].agents), (QStringList{"a1", "gone", "a2"}));
}

// With two known projects the split happens, and "gone" moves from first in the input to a last
// section of its own.
TEST(OverviewSections, AgentsOfAMissingProjectComeLast)
{
    const QList<Project> projects{project("p1", "Uno"), project("p2", "Dos")};
    const QList<Agent> agents{agent("gone", Status::ready, "zz"), agent("a1", Status::ready, "p1"),
                              agent("b1", Status::ready, "p2")};
    const QList<OverviewSection> sections = overviewSections(refs(agents), projects);
    ASSERT_EQ(sections.size(), 3);
    EXPECT_EQ(sections[2].id(), "-");
    EXPECT_EQ(ids(sections[2].agents), QStringList{"gone"});
}

// The counts ignore the chosen filter, so the other chips keep their numbers while waiting is on.
// They overlap: e counts under waiting and stopped, r under fresh and done, which makes 2 + 1 + 1
// + 1 + 2 = 7 for five agents.
TEST(OverviewContents, CountsBeforeTheFilterTilesAfterIt)
{
    const QList<Project> projects{project("p1", "Uno"), project("p2", "Dos")};
    const QList<Agent> board{agent("w", Status::working, "p2"), agent("e", Status::error, "p1"),
                             agent("r", Status::ready, "p2"), agent("n", Status::needsYou, "p1"),
                             agent("s", Status::stopped, "p1")};
    const OverviewContents contents = overviewContents(board, {"r", "n", "w", "e", "s"}, projects, {"r", "n"},
                                                       OverviewFilter::waiting, {});
    EXPECT_EQ(ids(contents.agents), (QStringList{"r", "n", "w", "e", "s"}));
    EXPECT_EQ(contents.count(OverviewFilter::all), 5);
    EXPECT_EQ(contents.count(OverviewFilter::waiting), 2);
    EXPECT_EQ(contents.count(OverviewFilter::fresh), 1);
    EXPECT_EQ(contents.count(OverviewFilter::working), 1);
    EXPECT_EQ(contents.count(OverviewFilter::done), 1);
    EXPECT_EQ(contents.count(OverviewFilter::stopped), 2);
    // The waiting agents are both in p1: one untitled section.
    ASSERT_EQ(contents.sections.size(), 1);
    EXPECT_FALSE(contents.sections[0].project);
    EXPECT_EQ(ids(contents.tiles), (QStringList{"n", "e"}));

    // The search, unlike the filter, does narrow the counts: "uno" matches p1 by name and leaves
    // three of five.
    const OverviewContents all = overviewContents(board, {"r", "n", "w", "e", "s"}, projects, {}, OverviewFilter::all,
                                                  QStringLiteral("uno"));
    EXPECT_EQ(ids(all.tiles), (QStringList{"n", "e", "s"}));
    EXPECT_EQ(all.count(OverviewFilter::all), 3);
}

// The board is changed, cleared and destroyed, and so is the object kept was copied from, before
// anything is checked. The contents therefore have to keep their agents alive themselves.
TEST(OverviewContents, OutliveTheListTheyWereMadeFrom)
{
    const QList<Project> projects{project("p1", "Uno"), project("p2", "Dos")};
    OverviewContents kept;
    {
        QList<Agent> board{agent("a", Status::ready, "p1"), agent("b", Status::ready, "p2")};
        const OverviewContents made = overviewContents(board, {}, projects, {}, OverviewFilter::all, {});
        board[0].id = QStringLiteral("changed");
        board.clear();
        kept = made;
    }
    EXPECT_EQ(ids(kept.agents), (QStringList{"a", "b"}));
    EXPECT_EQ(ids(kept.tiles), (QStringList{"a", "b"}));
    ASSERT_EQ(kept.sections.size(), 2);
    EXPECT_EQ(ids(kept.sections[1].agents), QStringList{"b"});
}

} // namespace
