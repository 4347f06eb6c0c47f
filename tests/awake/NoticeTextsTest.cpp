/*
 * Checks the title, subtitle, body, category and data that NoticeTexts gives a notice when an
 * agent fails, finishes a turn, waits for the user or is gathered with others into a digest. The
 * builders at the top make agents and questions with fixed ids and names, the tests set the fields
 * that matter, and the resulting NoticeContent is compared with literal texts. Where buttons
 * matter, its category and info are passed on to buttonsOf, since the two together decide which
 * keys appear. No board, clock or notification service takes part, so a failure here points to the
 * wording or the choice of category.
 */
#include "awake/NoticeAnswers.h"
#include "awake/NoticeContent.h"
#include "awake/Notices.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// The status starts as error and no detail, message, artifact or question is set, so a test must
// add whatever its case depends on. The name Ana and the id a1 come back in the expected titles
// and info.
Agent agent(Agent::Kind kind = Agent::Kind::claude)
{
    Agent value;
    value.id = QStringLiteral("a1");
    value.name = QStringLiteral("Ana");
    value.kind = kind;
    value.projectId = QStringLiteral("p1");
    value.status = Status::error;
    return value;
}

// The request always carries the id q1, which the content later returns under "question". Passing
// std::nullopt stands for a tool that sent no input at all, which differs from an input whose
// fields are unset.
Agent asking(const QString &tool, std::optional<Question::Input> input)
{
    Agent value = agent();
    value.status = Status::needsYou;
    value.permissions = QList<Question>{{QStringLiteral("q1"), tool, std::move(input)}};
    return value;
}

Question::Asked question(const QString &text, QStringList options, bool multi = false)
{
    return {text, options, multi};
}

// Only the asked list is filled here; the path, command and plan of the input are left as
// constructed, so a notice built from it can draw on nothing but the questions.
Question::Input askedInput(QList<Question::Asked> asked)
{
    Question::Input input;
    input.asked = Lenient<QList<Question::Asked>>{std::move(asked)};
    return input;
}

// The buttons' keys in order, a typed answer's marked "text:".
QStringList keys(const QList<platform::Notification::Action> &buttons)
{
    QStringList list;
    // A placeholder is what tells a typed answer from a plain button: key "reply" with one becomes
    // "text:reply", while "go-to-agent" without one stays as it is. One list comparison thus
    // covers order, key and sort of button.
    for (const auto &action : buttons)
        list << (action.placeholder ? QStringLiteral("text:") : QString()) + action.key;
    return list;
}

} // namespace

TEST(NoticeTexts, AFailureSaysItsCauseAndOffersWhatCanMendIt)
{
    struct Case {
        const char *name;
        Agent::Kind kind;
        const char *detail;
        QString body;
        const char *category;
    };
    // The detail gives the cause and the kind then decides what is offered. The same ECONNRESET
    // yields "retry" for a claude agent and no category for a shell, and the same 529 names OpenAI
    // for codex but Claude for a shell. Text that matches no known cause is shown unchanged.
    const Case cases[] = {
        {"an unknown cause", Agent::Kind::claude, "Algo raro pasó con el disco", "Algo raro pasó con el disco", ""},
        {"a crashed shell", Agent::Kind::shell, "process exited with code 1",
         "La sesión se cerró. Puedes reanudarla donde iba.", "restart"},
        {"a network failure of a shell", Agent::Kind::shell, "network error: ECONNRESET",
         "Se cortó la conexión a internet.", ""},
        {"a network failure of a deep agent", Agent::Kind::claude, "network error: ECONNRESET",
         "Se cortó la conexión a internet.", "retry"},
        {"an overloaded codex agent", Agent::Kind::codex, "529 overloaded_error",
         "Los servidores de OpenAI están saturados. Reinténtalo en un momento.", "retry"},
        {"an overloaded shell", Agent::Kind::shell, "529 overloaded_error",
         "Los servidores de Claude están saturados. Reinténtalo en un momento.", ""},
    };
    for (const Case &c : cases) {
        Agent failing = agent(c.kind);
        failing.detail = QString::fromUtf8(c.detail);
        const NoticeContent content = NoticeTexts::failed(failing, QStringLiteral("Web"));
        EXPECT_EQ(content.title, QStringLiteral("Ana se detuvo")) << c.name;
        EXPECT_EQ(content.subtitle, QStringLiteral("Error · Web")) << c.name;
        EXPECT_EQ(content.body, c.body) << c.name;
        // Qt treats a null and an empty QString as equal, so "" in the table also matches a
        // category that was never set.
        EXPECT_EQ(content.category, QString::fromLatin1(c.category)) << c.name;
        EXPECT_EQ(content.info.value(QStringLiteral("agent")), QStringLiteral("a1")) << c.name;
    }
}

TEST(NoticeTexts, AFinishedTurnLinksOnlyArtifactsOfTheArtifactHost)
{
    Agent done = agent();
    done.status = Status::ready;
    // The message is nothing but a fenced block, so there is no prose to quote and the body
    // becomes a fixed sentence.
    done.lastMessage = QStringLiteral("```\nint x;\n```");
    NoticeContent content = NoticeTexts::finished(done, std::nullopt, std::nullopt);
    EXPECT_EQ(content.body, QStringLiteral("Respondió con código."));
    EXPECT_EQ(content.subtitle, QStringLiteral("Terminó")) << "no project, no length: the label alone";
    EXPECT_EQ(content.category, QStringLiteral("done"));
    EXPECT_EQ(keys(buttonsOf(content.category, content.info)),
              (QStringList{QStringLiteral("text:reply"), QStringLiteral("go-to-agent")}));

    // With the message cleared, the artifact is the one thing left for the body to speak of.
    done.lastMessage.reset();
    done.artifactUrl = QStringLiteral("https://claude.ai/public/artifacts/x1");
    content = NoticeTexts::finished(done, QStringLiteral("Web"), 90);
    EXPECT_EQ(content.body, QStringLiteral("Publicó un artifact."));
    EXPECT_EQ(content.category, QStringLiteral("artifact"));
    EXPECT_EQ(content.info.value(QStringLiteral("link")), *done.artifactUrl);
    // The expected length comes from the same duration function the notice text relies on, so this
    // fixes the order and the separators of the three parts without tying the test to how 90
    // seconds are written.
    EXPECT_EQ(content.subtitle,
              QStringLiteral("Terminó · Web · ") + QString::fromStdString(boardkit::NoticeText::duration(90)));
    EXPECT_EQ(keys(buttonsOf(content.category, content.info)),
              (QStringList{QStringLiteral("text:reply"), QStringLiteral("open-link"), QStringLiteral("go-to-agent")}));

    // Another host, or a link the button could not open: no link, the ordinary buttons.
    for (const char *url : {"https://example.com/a", "http://claude.ai/public/artifacts/x1", "javascript:alert(1)"}) {
        // The three addresses fail for different reasons: the first has another host, the second
        // the right host and path but plain http, the third a scheme that is not a web address.
        // The host alone is therefore not enough for a link.
        done.artifactUrl = QString::fromLatin1(url);
        content = NoticeTexts::finished(done, std::nullopt, std::nullopt);
        // "done" is the category whose two buttons were checked above, so its keys are not
        // compared again.
        EXPECT_EQ(content.category, QStringLiteral("done")) << url;
        EXPECT_FALSE(content.info.contains(QStringLiteral("link"))) << url;
    }
    // Shells and other command-line tools get no buttons.
    Agent shell = agent(Agent::Kind::shell);
    EXPECT_EQ(NoticeTexts::finished(shell, std::nullopt, std::nullopt).category, QString());
}

TEST(NoticeTexts, AWaitingAgentSaysWhatItAsksFor)
{
    Question::Input edit;
    edit.filePath = QStringLiteral("/src/main.cpp");
    Question::Input command;
    // Two lines on purpose: the body keeps the first and marks the cut, giving "rm -rf build …",
    // so "make" is not shown.
    command.command = QStringLiteral("rm -rf build\nmake");
    Question::Input plan;
    plan.planText = Lenient<QString>{QStringLiteral("Leer el código y escribir la prueba.")};
    struct Case {
        const char *name;
        Agent agent;
        QString title;
        QString body;
        QString category;
    };
    // The check after the loop picks the five-option case by its index, 6, so a case added or
    // moved before it means changing that index too. An empty category stands for a question that
    // the notice's own buttons cannot answer, or for no question at all. With four questions the
    // body shows the first and counts the other 4 - 1 = 3.
    const Case cases[] = {
        {"no question",
         [] {
             Agent a = agent();
             a.status = Status::needsYou;
             a.detail = QStringLiteral("Esperando");
             return a;
         }(),
         QStringLiteral("Ana"), QStringLiteral("Esperando"), QString()},
        {"an edit", asking(QStringLiteral("Edit"), edit), QStringLiteral("Ana quiere editar main.cpp"),
         QStringLiteral("/src/main.cpp"), QStringLiteral("permission")},
        {"a command", asking(QStringLiteral("Bash"), command), QStringLiteral("Ana quiere correr un comando"),
         QStringLiteral("rm -rf build …"), QStringLiteral("permission")},
        {"a tool without input", asking(QStringLiteral("WebSearch"), std::nullopt),
         QStringLiteral("Ana quiere buscar en internet"), QString(), QStringLiteral("permission")},
        {"a plan", asking(QStringLiteral("ExitPlanMode"), plan), QStringLiteral("Ana tiene un plan listo"),
         QStringLiteral("Leer el código y escribir la prueba."), QStringLiteral("plan")},
        {"four questions",
         asking(
             QStringLiteral("AskUserQuestion"),
             askedInput({question(QStringLiteral("¿Cuál?"), {QStringLiteral("a")}), question(QStringLiteral("b"), {}),
                         question(QStringLiteral("c"), {}), question(QStringLiteral("d"), {})})),
         QStringLiteral("Ana te pregunta"), QStringLiteral("¿Cuál? (y 3 preguntas más)"), QString()},
        {"five options",
         asking(QStringLiteral("AskUserQuestion"),
                askedInput({question(QStringLiteral("¿Cuál?"),
                                     {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                      QStringLiteral("4"), QStringLiteral("5")})})),
         QStringLiteral("Ana te pregunta"), QStringLiteral("¿Cuál?"), QString()},
    };
    for (const Case &c : cases) {
        const NoticeContent content = NoticeTexts::waiting(c.agent, std::nullopt);
        EXPECT_EQ(content.title, c.title) << c.name;
        EXPECT_EQ(content.body, c.body) << c.name;
        EXPECT_EQ(content.category, c.category) << c.name;
        // Urgency holds for all waiting notices, even the one that has only a detail text and no
        // question.
        EXPECT_TRUE(content.urgent) << c.name;
        EXPECT_EQ(content.subtitle, QStringLiteral("Te espera")) << c.name;
    }
    // Five options are too many for buttons, so the labels must stay out of info as well;
    // otherwise buttonsOf would receive options for a category that has none.
    EXPECT_FALSE(NoticeTexts::waiting(cases[6].agent, std::nullopt).info.contains(QStringLiteral("options")));
}

TEST(NoticeTexts, ASingleChoiceQuestionIsAnsweredFromItsButtons)
{
    const QStringList options{QStringLiteral("Sí"), QStringLiteral("No")};
    const NoticeContent content = NoticeTexts::waiting(
        asking(QStringLiteral("AskUserQuestion"), askedInput({question(QStringLiteral("¿Sigo?"), options)})),
        std::nullopt);
    // These three entries tie a later answer to its question: the request id, the exact text asked
    // and the labels in their order.
    EXPECT_EQ(content.info.value(QStringLiteral("question")), QStringLiteral("q1"));
    EXPECT_EQ(content.info.value(QStringLiteral("asked")), QStringLiteral("¿Sigo?"));
    EXPECT_EQ(content.info.value(QStringLiteral("options")).toStringList(), options);
    // Option keys carry a zero-based index into the labels, so option.0 is "Sí" and option.1 is
    // "No". The typed answer comes last, after the choices.
    EXPECT_EQ(keys(buttonsOf(content.category, content.info)),
              (QStringList{QStringLiteral("option.0"), QStringLiteral("option.1"), QStringLiteral("text:answer")}));

    // One category per list of labels, in its order.
    EXPECT_EQ(NoticeTexts::questionCategory(options), content.category);
    // The same two labels swapped must give another category: with a shared one, option.0 would
    // show "Sí" for a question whose first option is "No".
    EXPECT_NE(NoticeTexts::questionCategory({options[1], options[0]}), content.category);
    // 64-bit FNV-1a of the empty string, in base 36.
    EXPECT_EQ(NoticeTexts::questionCategory({}),
              QStringLiteral("question.") + QString::number(0xcbf29ce484222325ULL, 36));
}

TEST(NoticeTexts, ADigestNamesTheAgentsAndTheirProjects)
{
    Agent a = agent();
    Agent b = agent();
    b.name = QStringLiteral("Beto");
    // The projects arrive as Web, Api and are expected as Api, Web, so the subtitle is sorted by
    // name and does not follow the order of the turns.
    const QList<FinishedTurn> two{{a, QStringLiteral("Web"), 10}, {b, QStringLiteral("Api"), std::nullopt}};
    NoticeContent content = NoticeTexts::digest(two);
    EXPECT_EQ(content.title, QStringLiteral("2 agentes terminaron"));
    // Joining through QLocale makes the expected text follow the locale the test runs in, as the
    // separators and the word for "and" differ between languages.
    EXPECT_EQ(content.subtitle, QLocale().createSeparatedList({QStringLiteral("Api"), QStringLiteral("Web")}));
    EXPECT_EQ(content.body, QLocale().createSeparatedList({QStringLiteral("Ana"), QStringLiteral("Beto")}) + u'.');
    // The whole map is compared, so a digest leads to the inbox page and carries no agent id,
    // since it speaks for several.
    EXPECT_EQ(content.info, (QVariantMap{{QStringLiteral("page"), QStringLiteral("inbox")}}));
    EXPECT_EQ(content.category, QString());

    // Two projects are listed by name, three are only counted. The first agent appears twice here,
    // which shows that the count is of projects and not of agents.
    const QList<FinishedTurn> three{
        {a, QStringLiteral("A"), {}}, {b, QStringLiteral("B"), {}}, {a, QStringLiteral("C"), {}}};
    EXPECT_EQ(NoticeTexts::digest(three).subtitle, QStringLiteral("3 proyectos"));
}
