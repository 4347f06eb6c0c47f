/*
 * Checks how a permission request is read from JSON and told in one line of text. The decoding
 * tests put a tool input into a snapshot with one agent and one request, and look at what was
 * parsed. The text tests build the question by hand, or decode one and rename its tool, and
 * compare the summary. Input of the wrong type must not fail the decoding: an empty Lenient stands
 * for a part that was there but unreadable, nullopt for one that was missing or null.
 */
#include "ModelFixtures.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Decodes one question whose "tool_input" is the given JSON text.
Question questionWithInput(const char *input)
{
    // The input is spliced in as text, so it has to be valid JSON by itself; the brackets after it
    // close the request, its list, the agent, the agents and the document.
    const QByteArray json = QByteArray(R"({"projects": [], "accounts": [], "agents": [{"id": "a", "name": "n",
        "kind": "claude", "project_id": "p", "cwd": "/", "status": "ready", "x": 0, "y": 0, "w": 1, "h": 1,
        "permissions": [{"id": "q1", "tool_name": "Ask", "tool_input": )")
        + input + "}]}]}";
    return decode(json).agents.at(0).permissions->at(0);
}

TEST(QuestionDecoding, AskedQuestionsAreForgiving)
{
    struct Row {
        const char *input;
        std::optional<Lenient<QList<Question::Asked>>> asked;
    };
    using Asked = Question::Asked;
    using List = QList<Asked>;
    // Inside a list of objects, a bad field falls back alone: question 3 becomes "", options 5
    // becomes no options and multiSelect "yes" becomes false. Options are either all objects with
    // a label or all strings, and a mix of both leaves none. Both multiSelect and multi_select are
    // read. A single entry that is no object, like "b", makes the whole list unreadable.
    const Row rows[] = {
        {R"({"questions": [{"question": "¿Sigo?", "options": [{"label": "Sí", "x": 1}, {"label": "No"}]}]})",
         Lenient<List>{List{{"¿Sigo?", {"Sí", "No"}, false}}}},
        {R"({"questions": [{"options": ["Sí", "No"], "multiSelect": true}]})",
         Lenient<List>{List{{"", {"Sí", "No"}, true}}}},
        {R"({"questions": [{"options": ["Sí", "No"], "multiSelect": false}]})",
         Lenient<List>{List{{"", {"Sí", "No"}, false}}}},
        {R"({"questions": [{"question": "¿?", "options": [{"label": "Sí"}, "No"], "multi_select": true}]})",
         Lenient<List>{List{{"¿?", {}, true}}}},
        {R"({"questions": [{"question": 3, "options": 5, "multiSelect": "yes"}]})",
         Lenient<List>{List{{"", {}, false}}}},
        {R"({"questions": [{"options": []}]})", Lenient<List>{List{{"", {}, false}}}},
        {R"({"questions": "¿Sigo?"})", Lenient<List>{}},
        {R"({"questions": [{"question": "a"}, "b"]})", Lenient<List>{}},
        {R"({"questions": null})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(questionWithInput(row.input).toolInput->asked, row.asked) << row.input;
}

TEST(QuestionDecoding, PlanIsLenient)
{
    EXPECT_EQ(questionWithInput(R"({"plan": "1. Leer"})").toolInput->planText, Lenient<QString>{"1. Leer"});
    EXPECT_EQ(questionWithInput(R"({"plan": 3})").toolInput->planText, Lenient<QString>{});
    EXPECT_EQ(questionWithInput(R"({"plan": null})").toolInput->planText, std::nullopt);
}

TEST(QuestionText, SummaryAndSubject)
{
    using Input = Question::Input;
    struct Row {
        const char *name;
        std::optional<Input> input;
        const char *summary;
        std::optional<QString> subject;
    };
    const auto input = [](auto fill) {
        Input in;
        fill(in);
        return std::optional(in);
    };
    // The summary is the tool's name, then the subject, or else the description, which never
    // counts as a subject. A command comes before a url, a url before a path, and a file path
    // before a text. Being set is what counts, not having content: an empty command beats the url
    // and gives "Bash: " with nothing after it.
    const Row rows[] = {
        {"command", input([](Input &i) {
             i.command = "ls";
             i.description = "List";
         }),
         "Bash: ls", "ls"},
        {"description only", input([](Input &i) { i.description = "List files"; }), "Bash: List files", std::nullopt},
        {"empty input", input([](Input &) {}), "Bash", std::nullopt},
        {"no input", std::nullopt, "Bash", std::nullopt},
        {"empty command", input([](Input &i) {
             i.command = "";
             i.url = "https://x";
         }),
         "Bash: ", ""},
        {"url before path", input([](Input &i) {
             i.path = "/p";
             i.url = "https://x";
         }),
         "Bash: https://x", "https://x"},
        {"file before text", input([](Input &i) {
             i.text = "t";
             i.filePath = "/f";
         }),
         "Bash: /f", "/f"},
        {"edits never show", input([](Input &i) {
             i.oldString = "a";
             i.newString = "b";
             i.content = "c";
         }),
         "Bash", std::nullopt},
    };
    for (const Row &row : rows) {
        const Question question{"q1", "Bash", row.input};
        EXPECT_EQ(question.summary(), QString::fromUtf8(row.summary)) << row.name;
        // Without an input there is no object to ask for a subject, so only the summary is
        // checked.
        if (row.input) {
            EXPECT_EQ(row.input->subject(), row.subject) << row.name;
        }
    }
}

// Questions, plans and requests for a value are not permissions: their one line says what the
// agent asks, never the tool's own name.
TEST(QuestionText, QuestionsAndPlansSayWhatTheyAsk)
{
    struct Row {
        const char *tool;
        const char *input;
        const char *summary;
    };
    // Only the first question is told, with its line break read as a space, and a fixed phrase
    // stands in when its text is empty or unreadable. A plan loses its heading marks and list
    // numbers, and its lines are joined as sentences, so "## Plan" becomes "Plan." A plan that is
    // only a code block leaves nothing to quote, so the phrase ends before the colon.
    const Row rows[] = {
        {"AskUserQuestion",
         R"({"questions": [{"question": "¿Qué base\nusamos?", "options": ["A", "B"]}, {"question": "¿Y?"}]})",
         "¿Qué base usamos?"},
        {"AskUserQuestion", R"({"questions": [{"options": ["A"]}]})", "Te pregunta algo"},
        {"AskUserQuestion", R"({"questions": "¿Sigo?"})", "Te pregunta algo"},
        {"AskUserQuestion", R"({})", "Te pregunta algo"},
        {"ExitPlanMode", R"({"plan": "## Plan\n\n1. Separar el cobro.\n2. Probar."})",
         "Tiene un plan listo: Plan. Separar el cobro. Probar."},
        {"ExitPlanMode", R"({"plan": "```\ncode\n```"})", "Tiene un plan listo"},
        {"ExitPlanMode", R"({"plan": 3})", "Tiene un plan listo"},
        {"mcp__tracker__elicitation", R"({"description": "Tu token", "text": "t"})", "Tu token"},
        {"mcp__tracker__elicitation", R"({})", "Necesita un dato"},
    };
    for (const Row &row : rows) {
        Question question = questionWithInput(row.input);
        // The decoded question always has the tool name "Ask". The summary is worked out when it
        // is called, so setting the name afterwards is enough.
        question.toolName = QString::fromUtf8(row.tool);
        EXPECT_EQ(question.summary(), QString::fromUtf8(row.summary)) << row.tool << " " << row.input;
    }
    // No input at all must read the same as the empty one in the table.
    EXPECT_EQ((Question{"q1", "AskUserQuestion", std::nullopt}).summary(), QStringLiteral("Te pregunta algo"));
}

} // namespace
