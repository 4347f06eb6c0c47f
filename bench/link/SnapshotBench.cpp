// Decoding a large runner snapshot: 1,000 agents with pending questions, 50 projects and
// 10 accounts. Reports bytes per second for the JSON parse alone and for parse plus models,
// and the cost of a stream's next message when one agent of 20, 200 or 1,000 was renamed.

#include "link/SnapshotDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>
#include <simdjson.h>

namespace {

// The counts cycle with different periods, so neighbouring repos differ: i = 5 gives ahead 1,
// behind 2, changes 5 and pull request 105. The result depends on `i` alone, so equal calls give
// equal JSON.
QJsonObject repo(int i)
{
    return {{"branch", QStringLiteral("feature/%1").arg(i)},
            {"upstream", QStringLiteral("origin/feature/%1").arg(i)},
            {"ahead", i % 4},
            {"behind", i % 3},
            {"changes", i % 7},
            {"remote", "git@example.org:team/app.git"},
            {"github", "team/app"},
            {"compare_url", "https://example.org/team/app/compare/main...feature"},
            {"pull_request",
             QJsonObject{{"number", 100 + i},
                         {"title", "Arreglar el arranque"},
                         {"url", "https://example.org/team/app/pull/1"},
                         {"state", "open"},
                         {"review", "review_required"},
                         {"checks", "pending"}}}};
}

// One pending request for agent `i`. Every fourth one also carries a question with two options, so
// 1,000 agents hold 250 of the nested kind and 750 plain commands.
QJsonObject question(int i)
{
    QJsonObject input{{"command", QStringLiteral("npm run test -- --filter case%1").arg(i)},
                      {"description", "Ejecuta las pruebas del módulo de pagos"}};
    // The same test picks `tool_name` below; change both together, or the tool's name and the
    // shape of its input no longer agree.
    if (i % 4 == 0) {
        input["questions"] = QJsonArray{
            QJsonObject{{"question", "¿Qué base de datos uso para las pruebas?"},
                        {"options",
                         QJsonArray{QJsonObject{{"label", "SQLite"}, {"description", "Local y rápida"}},
                                    QJsonObject{{"label", "Postgres"}, {"description", "Igual que producción"}}}},
                        {"multiSelect", false}}};
    }
    return {{"id", QStringLiteral("q-%1").arg(i)},
            {"tool_name", i % 4 == 0 ? "AskUserQuestion" : "Bash"},
            {"tool_input", input}};
}

// Every varying field comes from `i` by a remainder, with no random values, so two calls build the
// same agent and documents can be compared across runs. Agent 57, for example, is not archived, is
// of kind codex (57 % 3 = 0), has status needs_you (57 % 5 = 2) and belongs to project-7 and
// account-7.
QJsonObject agent(int i)
{
    static const char *statuses[] = {"working", "ready", "needs_you", "running", "exited"};
    return {{"id", QStringLiteral("agent-%1").arg(i)},
            {"name", QStringLiteral("Agente de pagos %1").arg(i)},
            {"archived", i % 10 == 0},
            {"kind", i % 3 == 0 ? "codex" : "claude"},
            {"project_id", QStringLiteral("project-%1").arg(i % 50)},
            {"account_id", QStringLiteral("account-%1").arg(i % 10)},
            {"cwd", QStringLiteral("/home/dev/src/project-%1").arg(i % 50)},
            {"worktree",
             QJsonObject{{"path", QStringLiteral("/home/dev/.corvane/wt/%1").arg(i)},
                         {"branch", QStringLiteral("agent/%1").arg(i)}}},
            {"model", "opus"},
            {"status", statuses[i % 5]},
            {"detail", "Ejecutando las pruebas"},
            {"last_message",
             "## Resumen\nHe corregido el cálculo de impuestos en `billing/tax.ts` y añadido "
             "pruebas para los redondeos.\n\n- Ajusté el redondeo bancario\n- Quité código muerto\n"
             "\n¿Quieres que abra el pull request?"},
            {"context_pct", 41.5},
            {"x", 120 + i * 10},
            {"y", 80.5 + i},
            {"w", 420},
            {"h", 300},
            {"model_label", "Opus"},
            {"effort", "high"},
            {"effort_label", "Alto"},
            {"permission_mode", "default"},
            {"permissions", QJsonArray{question(i)}},
            {"color", "#5b8def"},
            {"contacts", QJsonArray{QStringLiteral("agent-%1").arg(i + 1)}},
            {"at_limit", false},
            {"step", QJsonObject{{"kind", "command"}, {"subject", "npm run test"}}},
            {"context_tokens", 81234},
            {"context_window", 200000},
            {"name_source", "user"},
            {"session_id", QStringLiteral("session-%1").arg(i)}};
}

// The project's own repo and its first folder's are equal, while the second folder has none, so
// the document holds entries both with and without the key.
QJsonObject project(int i)
{
    return {
        {"id", QStringLiteral("project-%1").arg(i)},
        {"name", QStringLiteral("Proyecto %1").arg(i)},
        {"path", QStringLiteral("/home/dev/src/project-%1").arg(i)},
        {"is_git", true},
        {"repo", repo(i)},
        {"folders",
         QJsonArray{QJsonObject{{"name", "packages/web"}, {"repo", repo(i)}}, QJsonObject{{"name", "packages/api"}}}},
        {"color", "#e0a030"},
        {"icon", "sf:folder"}};
}

// Both windows share one object's values, and the provider alternates: account 3 is codex, account
// 4 is claude.
QJsonObject account(int i)
{
    const QJsonObject window{{"used_pct", 42.5}, {"resets_at", 1.8e9}};
    return {{"id", QStringLiteral("account-%1").arg(i)},
            {"label", QStringLiteral("Cuenta %1").arg(i)},
            {"color", "#22aa88"},
            {"auth", QJsonObject{{"logged_in", true}, {"email", "dev@example.org"}, {"plan", "max"}}},
            {"limits",
             QJsonObject{{"five_hour", window},
                         {"seven_day", window},
                         {"scoped", QJsonArray{QJsonObject{{"name", "Opus"}, {"used_pct", 12}}}},
                         {"updated_at", 1.79e9}}},
            {"tokens", QJsonObject{{"h5", 120000}, {"d1", 900000}, {"d7", 4500000}, {"d30", 12000000}}},
            {"provider", i % 2 ? "codex" : "claude"}};
}

// The state with `agentCount` agents; `renamed` gives the middle one another name.
QByteArray document(int agentCount, bool renamed)
{
    // Everything is built as Qt JSON and then written out as text, so the decoders start from
    // bytes, as with a real message.
    QJsonArray agents, projects, accounts;
    for (int i = 0; i < agentCount; ++i) {
        QJsonObject one = agent(i);
        // The index rounds down: agent-10 of 20, agent-100 of 200, agent-500 of 1,000. Assigning
        // to an existing key replaces its value, so the two variants differ in this name alone.
        if (renamed && i == agentCount / 2)
            one["name"] = QStringLiteral("Agente renombrado");
        agents.append(one);
    }
    // These totals match the `i % 50` and `i % 10` in agent(), so each project and account an
    // agent refers to is present. They stay the same for smaller agent counts, so a document of 20
    // agents still carries all 50 projects.
    for (int i = 0; i < 50; ++i)
        projects.append(project(i));
    for (int i = 0; i < 10; ++i)
        accounts.append(account(i));
    // Compact output puts no space after a colon; everyAgentChanged() searches for exactly that
    // spelling.
    return QJsonDocument(QJsonObject{{"projects", projects},
                                     {"accounts", accounts},
                                     {"agents", agents},
                                     {"runner_version", "1.4.0"},
                                     {"auto_switch", true}})
        .toJson(QJsonDocument::Compact);
}

// Every agent's status changes from one message to the next.
void everyAgentChanged(benchmark::State &state)
{
    const QByteArray before = document(1000, false);
    QByteArray after = before;
    // Puts an x before each status value, so "working" becomes "xworking". Only agents have a
    // "status" key, so this touches each agent once and makes the text 1,000 bytes longer.
    after.replace("\"status\":\"", "\"status\":\"x");
    corvane::SnapshotDecoder decoder;
    bool changed = false;
    for (auto _ : state) {
        // The flag flips before each decode, so one decoder gets after, before, after and so on,
        // and never the same text twice running.
        changed = !changed;
        // The snapshot lives inside the loop, so the time of destroying it is counted along with
        // the decode.
        corvane::Snapshot snapshot = decoder.decode(changed ? after : before);
        benchmark::DoNotOptimize(snapshot);
    }
    state.SetBytesProcessed(state.iterations() * before.size());
}

const QByteArray &document()
{
    // Built on the first call and kept until the program ends, so the three benchmarks that use it
    // read the same bytes. They call it ahead of their timed loops, which keeps the building out
    // of the results.
    static const QByteArray json = document(1000, false);
    return json;
}

void oneAgentRenamed(benchmark::State &state)
{
    // The argument given at registration is the number of agents. The library may call this
    // function several times while it settles on an iteration count, and both documents are built
    // anew each time, outside the timing.
    const QByteArray before = document(int(state.range(0)), false);
    const QByteArray after = document(int(state.range(0)), true);
    corvane::SnapshotDecoder decoder;
    // Decodes the unrenamed document once before timing, so that even the first timed message
    // differs from its predecessor by one agent only.
    benchmark::DoNotOptimize(decoder.decode(before));
    bool renamed = false;
    for (auto _ : state) {
        renamed = !renamed;
        corvane::Snapshot snapshot = decoder.decode(renamed ? after : before);
        benchmark::DoNotOptimize(snapshot);
    }
    // Counts the unrenamed size for both texts; the renamed one is only a byte or two shorter.
    state.SetBytesProcessed(state.iterations() * before.size());
}

void parseOnly(benchmark::State &state)
{
    const QByteArray &json = document();
    // One parser serves all iterations and can reuse its buffers. It owns the memory behind
    // `root`, so an element is valid only until the next parse.
    simdjson::dom::parser parser;
    for (auto _ : state) {
        simdjson::dom::element root;
        // simdjson reads a little past the end of its input. By default this overload copies the
        // text to a padded buffer when needed, so the QByteArray needs no padding of its own, and
        // the time includes any such copy.
        if (parser.parse(json.constData(), size_t(json.size())).get(root) != simdjson::SUCCESS)
            state.SkipWithError("the generated document does not parse");
        benchmark::DoNotOptimize(root);
    }
    state.SetBytesProcessed(state.iterations() * json.size());
    state.counters["document_bytes"] = double(json.size());
}

// The same message again and again, as a stream's decoder reads it: nothing changed.
void parseAndModels(benchmark::State &state)
{
    const QByteArray &json = document();
    corvane::SnapshotDecoder decoder;
    for (auto _ : state) {
        corvane::Snapshot snapshot = decoder.decode(json);
        benchmark::DoNotOptimize(snapshot);
    }
    state.SetBytesProcessed(state.iterations() * json.size());
}

// Every agent read afresh, as a reply read once is.
void parseAndModelsWhole(benchmark::State &state)
{
    // Same input and loop as parseAndModels(), with only the decoder call differing, so the gap
    // between the two results is the gap between the two calls.
    const QByteArray &json = document();
    corvane::SnapshotDecoder decoder;
    for (auto _ : state) {
        corvane::Snapshot snapshot = decoder.decodeWhole(json);
        benchmark::DoNotOptimize(snapshot);
    }
    state.SetBytesProcessed(state.iterations() * json.size());
}

} // namespace

BENCHMARK(parseOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(parseAndModels)->Unit(benchmark::kMicrosecond);
BENCHMARK(parseAndModelsWhole)->Unit(benchmark::kMicrosecond);
BENCHMARK(everyAgentChanged)->Unit(benchmark::kMicrosecond);
// Registers three separate runs, one for each agent count.
BENCHMARK(oneAgentRenamed)->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
