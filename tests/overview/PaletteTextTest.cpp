/*
 * Checks how a line typed in the palette is read: the mention still being typed, its suggestions,
 * the order left over and the agents that receive it. The cases run against board(), a fixed set
 * built anew for each parse, so no test changes another's data; a test that needs other agents
 * uses a Snapshot of its own. Agents are compared by id and projects by name, and the tables print
 * the failing row's text.
 */
#include "overview/PaletteText.h"

#include "Agents.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Live agents ana, bruno and 'web app' in backend, a shell and a stopped agent there too,
// carla in front; the projects backend, front and 'Web App'.
Snapshot board()
{
    Snapshot s;
    s.projects = {project("p1", "backend"), project("p2", "Front"), project("p3", "Web App")};
    // Id and name differ here, so a result shows which one it carries: recipients are compared as
    // "w", suggestions as "web-app".
    Agent web = agent("w", Status::working, "p1");
    web.name = QStringLiteral("web app");
    // Targets and recipients are expected in this order. The statuses ready, needsYou, working and
    // starting all count as live.
    s.agents = {agent("ana", Status::ready, "p1"),
                agent("bruno", Status::needsYou, "p1"),
                web,
                agent("sh", Status::running, "p1", Agent::Kind::shell),
                agent("old", Status::stopped, "p1"),
                agent("carla", Status::starting, "p2")};
    return s;
}

PaletteText read(const QString &text, std::optional<QString> selected = std::nullopt)
{
    return PaletteText(text, board(), std::move(selected));
}

QStringList names(const QList<Project> &projects)
{
    QStringList out;
    for (const Project &p : projects)
        out << p.name;
    return out;
}

TEST(PaletteText, TargetsAreLiveAgentsThatAreNotShells)
{
    EXPECT_EQ(ids(read("").targets()), (QStringList{"ana", "bruno", "w", "carla"}));
}

TEST(PaletteText, FragmentIsTheMentionBeingTyped)
{
    // "@" alone opens a mention with nothing typed yet, so its fragment is empty; nullopt means
    // that no mention is open at the end of the text. Fragments come back in lower case.
    const QList<std::pair<QString, std::optional<QString>>> table{
        {"", std::nullopt},
        {"@", QString()},
        {"hola @An", QStringLiteral("an")},
        {"hola @ana ", std::nullopt}, // finished
        {"revisa @ana y @bruno los tests", std::nullopt},
        {"foo@", std::nullopt}, // "@" inside a word is plain text
        {"foo@an", std::nullopt},
        {"@ana\thola", std::nullopt}, // any blank ends the mention
        {"hola\n@BR", QStringLiteral("br")},
    };
    for (const auto &[text, expected] : table)
        EXPECT_EQ(read(text).fragment(), expected) << text.toStdString();
}

TEST(PaletteText, SuggestionsStartWithEveryoneThenTargetsThenProjects)
{
    const QList<std::pair<QString, QStringList>> table{
        // The project 'Web App' is shadowed by the agent 'web app'; six at most.
        {"@", {"todos", "ana", "bruno", "web-app", "carla", "backend"}},
        {"hola @an", {"ana"}},
        {"@t", {"todos"}},
        {"@FR", {"Front"}},
        {"@web", {"web-app"}},
        {"@old", {}}, // stopped agents are not suggested
        {"@sh", {}},
        {"hola", {}},
        {"foo@", {}},
    };
    for (const auto &[text, expected] : table)
        EXPECT_EQ(read(text).suggestions(), expected) << text.toStdString();
}

TEST(PaletteText, SuggestionsRepeatTwoAgentsOfOneName)
{
    Snapshot s = board();
    // Repeats both the id and the name of the first ana, so dropping duplicates by either would
    // leave one entry.
    s.agents.append(agent("ana", Status::working, "p2"));
    const PaletteText text("@an", s, std::nullopt);
    EXPECT_EQ(text.suggestions(), (QStringList{"ana", "ana"}));
    EXPECT_EQ(PaletteText("@ana hola", s, std::nullopt).recipients().size(), 2);
}

TEST(PaletteText, CompletingReplacesTheTypedMention)
{
    EXPECT_EQ(read("hola @an").completed("ana"), "hola @ana ");
    EXPECT_EQ(read("@").completed("todos"), "@todos ");
    // The blank added after the name closes the mention, so the completed text has no fragment
    // left.
    EXPECT_FALSE(PaletteText(read("hola @an").completed("ana"), board(), std::nullopt).fragment());
    EXPECT_EQ(read("foo@").completed("ana"), "foo@");
}

TEST(PaletteText, MentionsAndOrder)
{
    struct Row {
        QString text;
        QStringList mentioned;
        QString order;
    };
    // Mentions lose their "@" and capitals but keep their repeats. Each run of blanks left in the
    // order shrinks to one space, so taking out "@ana" and "@bruno" gives "revisa y los tests".
    const QList<Row> table{
        {"@", {""}, ""},
        {"revisa @ana y @bruno los tests", {"ana", "bruno"}, "revisa y los tests"},
        {"  revisa\t\tlos \n  tests  ", {}, "revisa los tests"},
        {"@Todos sigue", {"todos"}, "sigue"},
        {"manda a foo@bar.com", {}, "manda a foo@bar.com"},
        {"@ana @ANA hola", {"ana", "ana"}, "hola"},
    };
    for (const Row &row : table) {
        const PaletteText text = read(row.text);
        EXPECT_EQ(text.mentioned(), row.mentioned) << row.text.toStdString();
        EXPECT_EQ(text.order(), row.order) << row.text.toStdString();
    }
}

TEST(PaletteText, Recipients)
{
    struct Row {
        QString text;
        std::optional<QString> selected;
        QStringList recipients;
    };
    // Recipients come in board order, so "@bruno @ana x" gives ana first. A mention that matches
    // nobody still cancels the selection, as "@nadie hola" shows. Project p3 has no agents, so
    // reading "@web-app" as the project would give an empty list instead of w.
    const QList<Row> table{
        {"hola", QStringLiteral("ana"), {"ana"}},
        {"hola", QStringLiteral("sh"), {}}, // a shell takes no orders
        {"hola", QStringLiteral("old"), {}}, // nor a stopped agent
        {"hola", QStringLiteral("nobody"), {}},
        {"hola", std::nullopt, {}},
        {"@", QStringLiteral("ana"), {}}, // any mention replaces the selection
        {"@Todos sigue", std::nullopt, {"ana", "bruno", "w", "carla"}},
        {"@everyone sigue", std::nullopt, {"ana", "bruno", "w", "carla"}},
        {"@bruno @ana x", QStringLiteral("carla"), {"ana", "bruno"}},
        {"@old hola", std::nullopt, {}},
        {"@nadie hola", QStringLiteral("ana"), {}},
        {"@backend hola", std::nullopt, {"ana", "bruno", "w"}},
        {"@front @ana hola", std::nullopt, {"ana", "carla"}},
        {"@web-app hola", std::nullopt, {"w"}}, // the agent, not the project
        {"@WEB-APP hola", std::nullopt, {"w"}},
    };
    for (const Row &row : table)
        EXPECT_EQ(ids(read(row.text, row.selected).recipients()), row.recipients) << row.text.toStdString();
}

TEST(PaletteText, MentionedProjectsAreShadowedOnlyByTargets)
{
    EXPECT_EQ(names(read("@backend @front").mentionedProjects()), (QStringList{"backend", "Front"}));
    EXPECT_TRUE(read("@web-app").mentionedProjects().isEmpty());

    // A stopped agent of the project's name does not take the mention.
    Snapshot s = board();
    Agent front = agent("f", Status::stopped, "p2");
    front.name = QStringLiteral("front");
    s.agents.append(front);
    EXPECT_EQ(names(PaletteText("@front", s, std::nullopt).mentionedProjects()), QStringList{"Front"});
}

TEST(PaletteText, AccentsStayInMentions)
{
    Snapshot s;
    Agent jose = agent("j", Status::ready);
    jose.name = QStringLiteral("Jose");
    s.agents = {jose};
    // Mentions ignore case but not accents, unlike matches(), which finds "Conversación nueva"
    // from "conversacion n".
    EXPECT_TRUE(PaletteText("@josé hola", s, std::nullopt).recipients().isEmpty());
    EXPECT_EQ(ids(PaletteText("@JOSE hola", s, std::nullopt).recipients()), QStringList{"j"});
}

TEST(PaletteText, MatchesTheStartOfTheTitleOrOfOneOfItsWords)
{
    // The text is compared as one run, ignoring case and accents, from the start of the title or
    // of a word. So "conversacion n" matches across the blank, while "conv nueva" fails: its parts
    // are not looked up separately.
    const QList<std::tuple<QString, QString, bool>> table{
        {"   ", "Reactivar", true},
        {"", "Cualquiera", true},
        {"act", "Actividad", true},
        {"act", "Ver la actividad", true},
        {"act", "Reactivar", false},
        {"nueva", "Conversación nueva", true},
        {"conversacion n", "Conversación nueva", true},
        {"\tCONVERSACIÓN ", "conversacion", true},
        {"conv nueva", "Conversación nueva", false},
        {"web", "app/web-main", true}, // words split at any non-letter
        {"-main", "app/web-main", false},
        {"2", "Versión 2", true},
        {"\nact", "Actividad", false}, // newlines are not trimmed
    };
    for (const auto &[text, title, expected] : table)
        EXPECT_EQ(read(text).matches(title), expected) << text.toStdString() << " / " << title.toStdString();
}

TEST(PaletteText, ProjectName)
{
    EXPECT_EQ(read("").projectName(agent("x", Status::ready, "p2")), "Front");
    EXPECT_EQ(read("").projectName(agent("x", Status::ready, "zz")), "");
}

} // namespace
