/*
 * Checks which rows the command palette offers for a typed text and what running them does. Each
 * test passes a text, a board and perhaps a selected agent through PaletteText into
 * paletteEntries, then compares the row ids in order. The fixture supplies the sources and
 * actions; the actions only write a line to a shared log, so running a row can be checked by
 * reading that log. Sources must be changed before the rows are built.
 */
#include "overview/PaletteEntries.h"
#include "link/Names.h"

#include "Agents.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Records what the rows do instead of doing it.
class PaletteEntriesTest : public ::testing::Test {
protected:
    // The default locale is process-wide, so it is fixed for the Spanish titles expected here and
    // put back in TearDown.
    void SetUp() override
    {
        m_locale = QLocale();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    }
    void TearDown() override { QLocale::setDefault(m_locale); }

    // Eleven agents: a shell and a stopped one in backend, two needing the user (at 3 and 7),
    // one in a project the snapshot lacks.
    static Snapshot board()
    {
        Snapshot s;
        s.projects = {project("p1", "backend"), project("p2", "Front"), project("p3", "revisiones")};
        s.agents = {agent("ana", Status::ready, "p1"),
                    agent("bruno", Status::working, "p1"),
                    agent("sh", Status::running, "p1", Agent::Kind::shell),
                    agent("carla", Status::needsYou, "p2"),
                    agent("old", Status::stopped, "p1"),
                    agent("dani", Status::ready, "p2"),
                    agent("eva", Status::ready, "p2"),
                    agent("fede", Status::needsYou, "p2"),
                    agent("gus", Status::ready, "p2"),
                    agent("lost", Status::ready, "zz"),
                    agent("hugo", Status::ready, "p3")};
        return s;
    }

    // Sets no run, so the tests run only rows that paletteEntries builds itself.
    static PaletteEntry row(const QString &id, const QString &title)
    {
        PaletteEntry entry;
        entry.id = id;
        entry.title = title;
        return entry;
    }

    // Reads sources and actions at the time of the call. The PaletteText and the default board are
    // gone once this returns, so a row that is run later must carry the id or text it needs.
    QList<PaletteEntry> entries(const QString &text, std::optional<QString> selected = std::nullopt,
                                const Snapshot &snapshot = board())
    {
        return paletteEntries(PaletteText(text, snapshot, std::move(selected)), sources, actions);
    }

    static QStringList idsOf(const QList<PaletteEntry> &list)
    {
        QStringList out;
        for (const PaletteEntry &e : list)
            out << e.id;
        return out;
    }

    PaletteSources sources{{},
                           {},
                           {row("page-activity", "Actividad"), row("page-settings", "Ajustes")},
                           {row("new-agent", "Nuevo agente"), row("organize-grid", "Ordenar en rejilla")}};
    QStringList done;
    // In order: focus an agent, show one project, send an order, complete a mention.
    PaletteActions actions{[this](const QString &id) { done << "focus " + id; },
                           [this](const QString &id) { done << "project " + id; },
                           [this](const QString &id, const QString &order) { done << "order " + id + ": " + order; },
                           [this](const QString &name) { done << "complete " + name; }};

private:
    QLocale m_locale;
};

// Agents needing the user come first, so carla and fede pass ana. organize-grid is left out while
// the text is empty. With ana selected and two card commands in front, four agents are listed
// instead of five, and sh drops out.
TEST_F(PaletteEntriesTest, EmptyTextListsFiveAgentsThenPagesAndPlainActions)
{
    EXPECT_EQ(idsOf(entries("")),
              (QStringList{"carla", "fede", "ana", "bruno", "sh", "page-activity", "page-settings", "new-agent"}));

    sources.cardCommands = {row("cmd-stop", "Detener"), row("cmd-new", "Conversación nueva")};
    EXPECT_EQ(idsOf(entries("", QStringLiteral("ana"))),
              (QStringList{"cmd-stop", "cmd-new", "carla", "fede", "ana", "bruno", "page-activity", "page-settings",
                           "new-agent"}));
}

TEST_F(PaletteEntriesTest, AgentRowsNameProjectAndStatus)
{
    const QList<PaletteEntry> list = entries("");
    ASSERT_FALSE(list.isEmpty());
    const PaletteEntry &carla = list.first();
    EXPECT_EQ(carla.title, "carla");
    EXPECT_EQ(carla.detail, Names::inLine("Front") + " · " + label(Status::needsYou));
    EXPECT_EQ(carla.status, Status::needsYou);
    EXPECT_EQ(carla.group, "Agentes");
    carla.run();
    EXPECT_EQ(done, QStringList{"focus carla"});

    // The project of "lost" is not in the snapshot, so the detail is the status alone, without a
    // separator.
    const QList<PaletteEntry> lost = entries("lost");
    ASSERT_EQ(lost.size(), 1);
    EXPECT_EQ(lost[0].detail, label(Status::ready));
}

// Commands and actions are matched by title, which drops cmd-stop. The card's options are not:
// opt-model is listed although "Modelo" does not contain "rev". The send row carries the typed
// text as its order.
TEST_F(PaletteEntriesTest, SearchingListsEachGroupThenSendsLast)
{
    sources.cardCommands = {row("cmd-rev", "Revisar cambios"), row("cmd-stop", "Detener")};
    sources.cardOptions = {row("opt-model", "Modelo")};
    sources.actions.append(row("organize-rev", "Revisar la disposición"));
    const QList<PaletteEntry> list = entries("rev", QStringLiteral("ana"));
    // hugo matches by its project's name.
    EXPECT_EQ(idsOf(list), (QStringList{"cmd-rev", "hugo", "project-p3", "opt-model", "organize-rev", "send"}));
    const PaletteEntry &send = list.back();
    EXPECT_EQ(send.title, "Mandar a ana");
    EXPECT_EQ(send.detail, "rev");
    EXPECT_EQ(send.group, "");
    EXPECT_EQ(list[2].detail, "Ver solo este proyecto");
    EXPECT_EQ(list[2].group, "Proyectos");
    list[2].run();
    send.run();
    EXPECT_EQ(done, (QStringList{"project p3", "order ana: rev"}));
}

// Eleven agents belong to "Front", five from the board and six added, and the cut at eight drops
// x3 to x5. Five projects match, so the cut at four drops p7.
TEST_F(PaletteEntriesTest, SearchByProjectNameAndCutAtEightAgentsAndFourProjects)
{
    Snapshot s = board();
    for (int i = 0; i < 6; ++i)
        s.agents.append(agent(QStringLiteral("x%1").arg(i), Status::ready, "p2"));
    for (int i = 4; i < 8; ++i)
        s.projects.append(project(QStringLiteral("p%1").arg(i), QStringLiteral("front %1").arg(i)));
    const QList<PaletteEntry> list = entries("front", std::nullopt, s);
    EXPECT_EQ(idsOf(list),
              (QStringList{"carla", "fede", "dani", "eva", "gus", "x0", "x1", "x2", "project-p2", "project-p4",
                           "project-p5", "project-p6"}));
}

// The send row needs a receiver: without a selected agent the same text gives no rows at all.
TEST_F(PaletteEntriesTest, NothingMatchingLeavesTheSendRowAlone)
{
    const QList<PaletteEntry> list = entries("zzz", QStringLiteral("ana"));
    ASSERT_EQ(idsOf(list), QStringList{"send"});
    EXPECT_EQ(list[0].detail, "zzz");
    EXPECT_TRUE(entries("zzz").isEmpty());
}

// The shell and the stopped agent are not suggested, and the list ends at six rows, before fede.
// No send row appears although ana is selected.
TEST_F(PaletteEntriesTest, CompletingAMentionListsOnlyTheSuggestions)
{
    const QList<PaletteEntry> list = entries("@", QStringLiteral("ana"));
    EXPECT_EQ(idsOf(list), (QStringList{"@todos", "@ana", "@bruno", "@carla", "@dani", "@eva"}));
    EXPECT_EQ(list[0].symbol, "at");
    EXPECT_FALSE(list[0].detail);

    // Only the last word is being completed, ignoring case, and the action receives the name
    // without its "@".
    const QList<PaletteEntry> project = entries("hola @fr");
    ASSERT_EQ(idsOf(project), QStringList{"@Front"});
    EXPECT_EQ(project[0].detail, "Proyecto");
    EXPECT_EQ(project[0].symbol, "folder");
    project[0].run();
    EXPECT_EQ(done, QStringList{"complete Front"});

    EXPECT_TRUE(entries("@zz").isEmpty());
}

TEST_F(PaletteEntriesTest, AddressingPutsTheSendRowFirst)
{
    // A mention outweighs the selection: the order goes to ana, not to the selected bruno.
    const QList<PaletteEntry> one = entries("@ana revisa", QStringLiteral("bruno"));
    ASSERT_EQ(idsOf(one), QStringList{"send"});
    EXPECT_EQ(one[0].title, "Mandar a ana");
    EXPECT_EQ(one[0].detail, "revisa");

    const QList<PaletteEntry> three = entries("@ana @bruno @carla sigue");
    ASSERT_EQ(idsOf(three), QStringList{"send"});
    EXPECT_EQ(three[0].title, "Mandar a ana, bruno y carla");
    // One row sends a separate order to each receiver, in the order they were mentioned.
    three[0].run();
    EXPECT_EQ(done, (QStringList{"order ana: sigue", "order bruno: sigue", "order carla: sigue"}));

    EXPECT_EQ(idsOf(entries("@backend @ana hola")), QStringList{"send"});
    EXPECT_EQ(idsOf(entries("@backend @backend hola")), QStringList{"send"});
    EXPECT_TRUE(entries("@nadie hola").isEmpty());
    // A word with an "@" further in is no mention: it is searched and sent as typed.
    EXPECT_EQ(idsOf(entries("foo@", QStringLiteral("ana"))), QStringList{"send"});
}

// The list shows every agent of the project, including the shell and the stopped one, which the
// send row leaves out. Text after the mention filters the list but not the receivers: "BRU" lists
// bruno alone, yet the order would go to ana and bruno.
TEST_F(PaletteEntriesTest, NarrowingToAProjectListsItsAgents)
{
    // Once the mention is finished: while it is typed, the list completes it.
    EXPECT_EQ(idsOf(entries("@backend")), QStringList{"@backend"});
    const QList<PaletteEntry> all = entries("@backend ");
    EXPECT_EQ(idsOf(all), (QStringList{"ana", "bruno", "sh", "old"}));
    EXPECT_EQ(all[0].group, "backend");

    const QList<PaletteEntry> some = entries("@backend BRU");
    EXPECT_EQ(idsOf(some), (QStringList{"send", "bruno"}));
    EXPECT_EQ(some[0].title, "Mandar a ana y bruno");
    EXPECT_EQ(some[0].detail, "BRU");

    // The group shows the projects' own names, so "@front" reads "Front".
    EXPECT_EQ(entries("@backend @front ")[0].group, "backend, Front");
}

// Replacing the projects removes p3, so hugo is not addressed. The receivers are the agents of
// both "web" projects except the shell and the stopped one, seven in all.
TEST_F(PaletteEntriesTest, TwoProjectsOfOneNameAreAddressedTogether)
{
    Snapshot s = board();
    s.projects = {project("p1", "web"), project("p2", "web")};
    const QList<PaletteEntry> list = entries("@web hola", std::nullopt, s);
    ASSERT_EQ(idsOf(list), QStringList{"send"});
    EXPECT_EQ(list[0].title, "Mandar a ana, bruno, carla, dani, eva, fede y gus");
}

// A selected shell or stopped agent cannot be given an order, so the text is the same as with
// nothing selected.
TEST_F(PaletteEntriesTest, PlaceholderNamesTheSelectedTarget)
{
    EXPECT_EQ(palettePlaceholder(PaletteText("", board(), QStringLiteral("ana"))),
              "Busca un agente o escribe una orden para " + Names::inLine("ana"));
    for (const std::optional<QString> &selected :
         {std::optional<QString>(), std::optional<QString>("sh"), std::optional<QString>("old")})
        EXPECT_EQ(palettePlaceholder(PaletteText("", board(), selected)),
                  "Busca un agente, o escribe @ para darle una orden o acotar a un proyecto");
}

} // namespace
