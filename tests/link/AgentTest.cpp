/*
 * Checks the words shown for an agent: its status and how long it has lasted, its name, what it is
 * doing, a short form of what it last said, the program and model it uses, and when its limit
 * ends. Most tests build an agent in place and set only the fields that the rule reads; lookups of
 * programs and models also need a snapshot with its lists. Times are passed in, so no result
 * depends on the clock. Expected texts are in Spanish and are converted from UTF-8 where they come
 * from plain C strings.
 */
#include "ModelFixtures.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

TEST(Status, WireStringsLabelsAndLiveness)
{
    struct Row {
        const char *wire;
        Status status;
        const char *label;
        bool live;
    };
    // Wire strings must match exactly. "paused" is not a known status and "Ready" differs in case,
    // so both become unknown, which does not count as live.
    const Row rows[] = {
        {"starting", Status::starting, "Iniciando", true},
        {"working", Status::working, "Trabajando", true},
        {"ready", Status::ready, "Listo", true},
        {"error", Status::error, "Error", false},
        {"exited", Status::exited, "Terminó", false},
        {"stopped", Status::stopped, "Detenido", false},
        {"running", Status::running, "Terminal", true},
        {"unknown", Status::unknown, "Sin estado", false},
        {"needs_you", Status::needsYou, "Te espera", true},
        {"paused", Status::unknown, "Sin estado", false},
        {"Ready", Status::unknown, "Sin estado", false},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(statusFromWire(row.wire), row.status) << row.wire;
        EXPECT_EQ(label(row.status), QString::fromUtf8(row.label)) << row.wire;
        EXPECT_EQ(isLive(row.status), row.live) << row.wire;
    }
}

TEST(Status, ElapsedIsAClockWhileBusyElseAnAge)
{
    struct Row {
        Status status;
        qint64 seconds;
        const char *label;
    };
    // The starting and working rows show a clock, which gains an hours field at 3600 s and never
    // turns into days: 360000 s is 100:00:00. The ready, needsYou and exited rows show an age in
    // its largest whole unit, so 200000 s, about 2.3 days, is "hace 2 d". Negative times count as
    // zero in both forms.
    const Row rows[] = {
        {Status::ready, 0, "ahora"},          {Status::ready, 59, "ahora"},
        {Status::ready, -5, "ahora"},         {Status::ready, 60, "hace 1 min"},
        {Status::ready, 3599, "hace 59 min"}, {Status::ready, 3600, "hace 1 h"},
        {Status::ready, 86399, "hace 23 h"},  {Status::needsYou, 86400, "hace 1 d"},
        {Status::exited, 200000, "hace 2 d"}, {Status::working, 0, "0:00"},
        {Status::working, 59, "0:59"},        {Status::working, 3599, "59:59"},
        {Status::starting, 3600, "1:00:00"},  {Status::working, 3725, "1:02:05"},
        {Status::working, -5, "0:00"},        {Status::working, 360000, "100:00:00"},
    };
    // Fixed and in UTC, so adding seconds meets no clock change.
    const QDateTime since(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    for (const Row &row : rows)
        EXPECT_EQ(elapsed(row.status, since, since.addSecs(row.seconds)), QString::fromUtf8(row.label))
            << label(row.status).toStdString() << ' ' << row.seconds;
    // Part of a second never counts: 59.9 s is still under a minute, -0.9 s is none.
    EXPECT_EQ(elapsed(Status::ready, since, since.addMSecs(59'900)), QStringLiteral("ahora"));
    EXPECT_EQ(elapsed(Status::working, since, since.addMSecs(61'900)), QStringLiteral("1:01"));
    EXPECT_EQ(elapsed(Status::working, since, since.addMSecs(-900)), QStringLiteral("0:00"));
}

TEST(AgentLabels, StateLabelWaitsForTheLimitOnlyWhenReady)
{
    Agent agent;
    agent.status = Status::ready;
    agent.atLimit = true;
    EXPECT_EQ(agent.stateLabel(), "Espera el límite");
    // The limit flag is still set here; the working status takes precedence over it.
    agent.status = Status::working;
    EXPECT_EQ(agent.stateLabel(), "Trabajando");
    agent.status = Status::ready;
    // Empties the optional, so this covers a flag that is absent, not one that is false.
    agent.atLimit.reset();
    EXPECT_EQ(agent.stateLabel(), "Listo");
}

TEST(AgentLabels, PlaceholderNamesShowOnlyForConversationAgents)
{
    Agent agent;
    agent.name = QStringLiteral("tmp-1234");
    agent.nameSource = QStringLiteral("placeholder");
    for (const auto &[kind, shown] :
         {std::pair{Agent::Kind::claude, "Conversación nueva"}, std::pair{Agent::Kind::codex, "Conversación nueva"},
          std::pair{Agent::Kind::shell, "tmp-1234"}, std::pair{Agent::Kind::cli, "tmp-1234"}}) {
        // Only the kind changes between rounds; the name and its source stay the same. Claude and
        // codex agents hide the placeholder, while shell and cli agents show it.
        agent.kind = kind;
        EXPECT_EQ(agent.shownName(), QString::fromUtf8(shown));
    }
    // A name from another source is shown even for a conversation agent.
    agent.kind = Agent::Kind::claude;
    agent.nameSource = QStringLiteral("user");
    EXPECT_EQ(agent.shownName(), "tmp-1234");
}

TEST(AgentLabels, StepPhrases)
{
    struct Row {
        const char *kind;
        std::optional<QString> subject;
        const char *phrase;
    };
    // Where a phrase has room for the subject, an empty subject is treated like an absent one,
    // except for commands. "find" and "plan" have fixed phrases that leave the given subject out.
    // Kinds are case-sensitive, so "Read" gets the general phrase, as the unlisted "think" does.
    const Row rows[] = {
        {"command", "npm test", "npm test"},
        {"command", "", ""}, // a present subject counts for commands even when empty
        {"command", std::nullopt, "Corriendo un comando"},
        {"read", "main.cpp", "Leyendo main.cpp"},
        {"read", "", "Leyendo archivos"},
        {"edit", "a.h", "Editando a.h"},
        {"edit", std::nullopt, "Editando"},
        {"write", "b.h", "Escribiendo b.h"},
        {"write", std::nullopt, "Escribiendo un archivo"},
        {"search", "main", "Buscando «main»"},
        {"search", "", "Buscando en el código"},
        {"find", "*.cpp", "Buscando archivos"},
        {"web", "qt 6", "Buscando en la web: qt 6"},
        {"web", std::nullopt, "Buscando en la web"},
        {"fetch", "https://x", "Abriendo https://x"},
        {"fetch", std::nullopt, "Abriendo una página"},
        {"delegate", "tests", "Delegando: tests"},
        {"delegate", std::nullopt, "Delegando una tarea"},
        {"plan", "x", "Actualizando su lista de pasos"},
        {"browser", std::nullopt, "Usando el navegador"},
        {"Read", "a", "Trabajando…"},
        {"think", std::nullopt, "Trabajando…"},
    };
    // The extra parentheses are needed: without them the preprocessor would split the macro's
    // arguments at the comma inside the braces.
    for (const Row &row : rows)
        EXPECT_EQ((Agent::Step{row.kind, row.subject}.phrase()), QString::fromUtf8(row.phrase)) << row.kind;
}

// Every view says the same of a working agent: its step, else that a conversation tool thinks
// and that any other program works.
TEST(AgentLabels, WhatAWorkingAgentDoes)
{
    const std::pair<Agent::Kind, const char *> kinds[] = {
        {Agent::Kind::claude, "Pensando…"},
        {Agent::Kind::codex, "Pensando…"},
        {Agent::Kind::cli, "Trabajando…"},
        {Agent::Kind::shell, "Trabajando…"},
    };
    for (const auto &[kind, idle] : kinds) {
        Agent agent;
        agent.kind = kind;
        agent.status = Status::working;
        EXPECT_EQ(agent.workPhrase(), QString::fromUtf8(idle)) << rawText(kind).toStdString();
        // Once there is a step, its phrase replaces the general one, whatever the kind.
        agent.step = Agent::Step{QStringLiteral("read"), QStringLiteral("main.cpp")};
        EXPECT_EQ(agent.workPhrase(), QStringLiteral("Leyendo main.cpp"));
    }
}

// Runs the fixture's `said` over a last message (and optional detail and artifact address).
std::optional<QString> said(std::optional<QString> lastMessage, std::optional<QString> detail = {},
                            std::optional<QString> artifact = {}, int limit = 200)
{
    Agent agent;
    agent.lastMessage = std::move(lastMessage);
    agent.detail = std::move(detail);
    agent.artifactUrl = std::move(artifact);
    return agent.said(limit);
}

TEST(AgentSaid, TakesTheLastMessageElseTheDetail)
{
    // The detail is used only when there is no last message; with neither there is no text at all.
    EXPECT_EQ(said("Hecho.", "Pensando"), "Hecho.");
    EXPECT_EQ(said(std::nullopt, "Pensando"), "Pensando");
    EXPECT_EQ(said(std::nullopt), std::nullopt);
}

TEST(AgentSaid, DropsTheArtifactAddress)
{
    const QString url = QStringLiteral("https://files.local/r.html");
    // The angle brackets go with the address, and the blanks left on both sides of it shrink to
    // one.
    EXPECT_EQ(said("Informe listo <" + url + "> revisado", {}, url), "Informe listo revisado");
    EXPECT_EQ(said("Ver " + url + " ya", {}, url), "Ver ya");
    // Case matters: a differently written address stays.
    EXPECT_EQ(said("Ver HTTPS://FILES.LOCAL/R.HTML", {}, url), "Ver HTTPS://FILES.LOCAL/R.HTML");
}

TEST(AgentSaid, HeadingLinesAreSkippedUnlessNothingElseIsThere)
{
    EXPECT_EQ(said("# Resumen\nTodo pasa."), "Todo pasa.");
    // Spaces and tabs before the mark do not stop a line from being a heading.
    EXPECT_EQ(said("  \t## Resumen\nTodo pasa."), "Todo pasa.");
    // Only headings: the whole message is summarised.
    EXPECT_EQ(said("# Resumen final"), "Resumen final");
    // With nothing but headings and blank lines, the marks are dropped and the headings are joined
    // as sentences.
    EXPECT_EQ(said("# Uno\n\n## Dos\n   "), "Uno. Dos");
}

TEST(AgentSaid, ATrailingColonBecomesAFullStop)
{
    EXPECT_EQ(said("Cambié estos archivos:"), "Cambié estos archivos.");
    // Nothing is left once the colon is taken away, so the result is no text and not a lone full
    // stop.
    EXPECT_EQ(said(":"), std::nullopt);
}

TEST(AgentSaid, MessagesOfOnlyABlockNameTheBlock)
{
    // The word after the opening fence decides the name: "chart" and "mermaid" have their own,
    // while "cpp" is simply code. A table is known by its rows, without a fence.
    EXPECT_EQ(said("```cpp\nint x;\n```"), "Respondió con código");
    EXPECT_EQ(said("| a | b |\n|---|---|\n| 1 | 2 |"), "Respondió con una tabla");
    EXPECT_EQ(said("```chart\n{}\n```"), "Respondió con una gráfica");
    EXPECT_EQ(said("```mermaid\ngraph TD\n```"), "Respondió con un diagrama");
    EXPECT_EQ(said(""), std::nullopt);
}

TEST(AgentCliName, NamesTheProgramAnAgentRuns)
{
    Snapshot snapshot;
    snapshot.clis = QList<CliInfo>{{"aider", "Aider", "/usr/bin/aider", true, "pip", "docs"}};
    // Captures the snapshot by reference, so clearing its list further down changes what later
    // calls see.
    const auto name = [&](Agent::Kind kind, std::optional<Agent::CliRun> cli) {
        Agent agent;
        agent.kind = kind;
        agent.cli = std::move(cli);
        return agent.cliName(snapshot);
    };
    EXPECT_EQ(name(Agent::Kind::claude, {}), "Claude Code");
    EXPECT_EQ(name(Agent::Kind::codex, {}), "Codex");
    EXPECT_EQ(name(Agent::Kind::shell, {}), "Terminal");
    EXPECT_EQ(name(Agent::Kind::cli, {}), "CLI");
    // The program's id is in the list, so the listed name is used and the command text is ignored.
    EXPECT_EQ(name(Agent::Kind::cli, Agent::CliRun{"aider", "whatever", {}}), "Aider");
    // An id that is not listed falls back to the command: leading blanks are skipped, the first
    // word is taken and its directories are dropped, which leaves "goose". A blank or absent
    // command gives "CLI".
    EXPECT_EQ(name(Agent::Kind::cli, Agent::CliRun{"goose", "  /opt/tools/goose --fast x", {}}), "goose");
    EXPECT_EQ(name(Agent::Kind::cli, Agent::CliRun{"goose", "   ", {}}), "CLI");
    EXPECT_EQ(name(Agent::Kind::cli, Agent::CliRun{"goose", {}, {}}), "CLI");
    // Without a list the same id is named after its command, hence "aider" in lower case and not
    // "Aider".
    snapshot.clis.reset();
    EXPECT_EQ(name(Agent::Kind::cli, Agent::CliRun{"aider", "/usr/local/bin/aider --yes", {}}), "aider");
}

TEST(AgentClaudeModel, LooksUpTheModelThenItsDisplayName)
{
    Snapshot snapshot;
    Agent agent;
    agent.model = QStringLiteral("sonnet");
    EXPECT_EQ(snapshot.claudeModel(agent)->displayName, "Sonnet"); // built-in list

    snapshot.claudeModels = QList<ClaudeModel>{{"opus-4", {}, "Opus 4", {}, {}}};
    EXPECT_EQ(snapshot.claudeModel(agent), std::nullopt); // the runner's list replaces the built-in one
    // The model "sonnet" is still set and still not found, so the match comes from the label,
    // which equals the display name "Opus 4".
    agent.modelLabel = QStringLiteral("Opus 4");
    EXPECT_EQ(snapshot.claudeModel(agent)->id, "opus-4");

    // An agent with neither a model nor a label matches nothing.
    EXPECT_EQ(snapshot.claudeModel(Agent()), std::nullopt);
}

// The expected texts hold Spanish weekday names and UTC times, so the locale and time zone have to
// be fixed while they are made.
class LimitResetText : public SpanishLocaleInUtc {
protected:
    static std::optional<QString> text(std::optional<double> until, const QDateTime &now)
    {
        Agent agent;
        agent.limitUntil = until;
        return agent.limitResetText(now);
    }
};

TEST_F(LimitResetText, TimeAloneWithinTwentyHoursWeekdayBeyond)
{
    // Saturday 12 December 2026, 10:00 UTC.
    const QDateTime now = QDateTime(QDate(2026, 12, 12), QTime(10, 0), QTimeZone::utc());
    // Limits are given in seconds and may have a fraction, hence the double.
    const double t = double(now.toSecsSinceEpoch());
    EXPECT_EQ(text(t + 3 * 3600, now), "13:00");
    EXPECT_EQ(text(t - 3600, now), "9:00");
    // 72000 s is exactly 20 hours: from 10:00 that leads to 6:00 on Sunday, still without its
    // weekday. Half a second more adds "dom".
    EXPECT_EQ(text(t + 72000, now), "6:00");
    EXPECT_EQ(text(t + 72000.5, now), "dom 6:00");
    EXPECT_EQ(text(t + 30 * 3600, now), "dom 16:00");
    EXPECT_EQ(text(std::nullopt, now), std::nullopt);
    // A number too large to be a date gives no text.
    EXPECT_EQ(text(1e300, now), std::nullopt);
}

} // namespace
