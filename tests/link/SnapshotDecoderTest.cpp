/*
 * Checks that a JSON snapshot either decodes into typed values or fails with the path of the field
 * at fault. Most tests take the minimal documents of the fixtures, change one part and hand over
 * the JSON: failure() answers with the failing path or "decodes", while decode() and decodeAgent()
 * give values to compare. A table of cases covers the paths, and the tests after it cover routines
 * that are skipped instead of failing, key conversion, numbers, broken escapes and every field of
 * an agent.
 */
#include "ModelFixtures.h"

#include "link/Json.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace {

// One row of the table. The name also becomes part of the test's name, so rows must keep distinct
// names: GoogleTest refuses duplicates.
struct Case {
    const char *name;
    std::function<void(QJsonObject &)> change; // applied to minimalSnapshot()
    std::string fails; // the failing path, or "decodes"
};

// Replaces the whole list with one changed agent, which is why the failures it provokes are
// reported under agents[0].
void inAgent(QJsonObject &document, const Change &change)
{
    document["agents"] = QJsonArray{changedAgent(change)};
}

// The change has to run before the account goes into the array, because the array keeps its own
// copy and later edits to the local object would not reach it.
void inAccount(QJsonObject &document, const Change &change)
{
    QJsonObject account = minimalAccount();
    change(account);
    document["accounts"] = QJsonArray{account};
}

// Starts from a fresh minimal project each time, so one case cannot leave its damage to another.
void inProject(QJsonObject &document, const Change &change)
{
    QJsonObject project = minimalProject();
    change(project);
    document["projects"] = QJsonArray{project};
}

// All three counts are whole numbers, so a case that removes ahead or gives changes a fraction has
// just that one thing wrong.
QJsonObject repo()
{
    return {{"ahead", 1}, {"behind", 2}, {"changes", 3}};
}

// Decodes as it stands, with a schedule that holds nothing but its kind. It serves both as the
// whole entries and as the base of the spoiled one in the test of skipped routines.
QJsonObject routine()
{
    return {{"id", "r1"},          {"name", "Noche"},
            {"project_id", "p1"},  {"agent_kind", "claude"},
            {"prompt", "…"},       {"schedule", QJsonObject{{"kind", "daily"}}},
            {"into", "new_agent"}, {"enabled", true}};
}

// Complete without a tool input; two of the cases add one in a wrong form.
QJsonObject question()
{
    return {{"id", "q1"}, {"tool_name", "Bash"}};
}

// A path leads to the innermost value at fault. List positions count from 0, and names are spelled
// as the camel-case fields even where the JSON key is in snake case: a missing tool_name is
// reported as toolName. The first row shows that the unchanged document decodes, without which a
// failure in the other rows could not be blamed on their change.
const Case cases[] = {
    {"minimal", [](QJsonObject &) {}, "decodes"},
    {"no agents", [](QJsonObject &d) { d.remove("agents"); }, "agents"},
    {"null agents", [](QJsonObject &d) { d["agents"] = QJsonValue::Null; }, "agents"},
    {"agents not a list", [](QJsonObject &d) { d["agents"] = QJsonObject{}; }, "agents"},
    {"no projects", [](QJsonObject &d) { d.remove("projects"); }, "projects"},
    {"unknown kind", [](QJsonObject &d) { inAgent(d, [](QJsonObject &a) { a["kind"] = "gemini"; }); },
     "agents[0].kind"},
    {"kind not text", [](QJsonObject &d) { inAgent(d, [](QJsonObject &a) { a["kind"] = 1; }); }, "agents[0].kind"},
    {"status not text", [](QJsonObject &d) { inAgent(d, [](QJsonObject &a) { a["status"] = true; }); },
     "agents[0].status"},
    {"missing cwd", [](QJsonObject &d) { inAgent(d, [](QJsonObject &a) { a.remove("cwd"); }); }, "agents[0].cwd"},
    {"null id", [](QJsonObject &d) { inAgent(d, [](QJsonObject &a) { a["id"] = QJsonValue::Null; }); }, "agents[0].id"},
    {"frame as text", [](QJsonObject &d) { inAgent(d, [](QJsonObject &a) { a["x"] = "12"; }); }, "agents[0].x"},
    {"optional of wrong type", [](QJsonObject &d) { inAgent(d, [](QJsonObject &a) { a["archived"] = "yes"; }); },
     "agents[0].archived"},
    {"worktree without branch",
     [](QJsonObject &d) { inAgent(d, [](QJsonObject &a) {
                              // A worktree may be null, as the next row shows, but one that is
                              // given needs its branch.
                              a["worktree"] = QJsonObject{{"path", "/t"}};
                          }); },
     "agents[0].worktree.branch"},
    {"null worktree", [](QJsonObject &d) { inAgent(d, [](QJsonObject &a) { a["worktree"] = QJsonValue::Null; }); },
     "decodes"},
    {"contact not text",
     [](QJsonObject &d) { inAgent(d, [](QJsonObject &a) {
                              // The first contact is good, so the path has to carry the position
                              // of the second, 1.
                              a["contacts"] = QJsonArray{"a2", 3};
                          }); },
     "agents[0].contacts[1]"},
    {"second agent bad",
     [](QJsonObject &d) {
         // The agent in front is whole and must not hide the one behind it, whose position 1
         // appears in the path.
         d["agents"] = QJsonArray{minimalAgent("a1"), changedAgent([](QJsonObject &a) { a.remove("h"); })};
     },
     "agents[1].h"},
    {"question without tool name",
     [](QJsonObject &d) {
         inAgent(d, [](QJsonObject &a) { a["permissions"] = QJsonArray{QJsonObject{{"id", "q1"}}}; });
     },
     "agents[0].permissions[0].toolName"},
    {"tool input not an object",
     [](QJsonObject &d) {
         QJsonObject q = question();
         // Text in place of the object fails at toolInput itself. In the next case the object is
         // there and the failure moves on to the field inside it.
         q["tool_input"] = "ls";
         inAgent(d, [&](QJsonObject &a) { a["permissions"] = QJsonArray{q}; });
     },
     "agents[0].permissions[0].toolInput"},
    {"tool input text field not text",
     [](QJsonObject &d) {
         QJsonObject q = question();
         q["tool_input"] = QJsonObject{{"file_path", 7}};
         inAgent(d, [&](QJsonObject &a) { a["permissions"] = QJsonArray{q}; });
     },
     "agents[0].permissions[0].toolInput.filePath"},
    {"account without limits", [](QJsonObject &d) { inAccount(d, [](QJsonObject &c) { c.remove("limits"); }); },
     "accounts[0].limits"},
    {"account with null limits",
     [](QJsonObject &d) { inAccount(d, [](QJsonObject &c) { c["limits"] = QJsonValue::Null; }); },
     "accounts[0].limits"},
    {"token count as text",
     [](QJsonObject &d) {
         // Only h5 is text; the other counts are numbers, so the path must single it out.
         inAccount(d, [](QJsonObject &c) { c["tokens"] = QJsonObject{{"h5", "1"}, {"d1", 2}, {"d7", 3}, {"d30", 4}}; });
     },
     "accounts[0].tokens.h5"},
    {"unknown provider", [](QJsonObject &d) { inAccount(d, [](QJsonObject &c) { c["provider"] = "gemini"; }); },
     "accounts[0].provider"},
    {"window without share",
     [](QJsonObject &d) {
         // Limits may hold just some of its windows, but a window that is there needs its share; a
         // reset time alone is not enough.
         inAccount(d, [](QJsonObject &c) { c["limits"] = QJsonObject{{"seven_day", QJsonObject{{"resets_at", 5}}}}; });
     },
     "accounts[0].limits.sevenDay.usedPct"},
    {"git state without ahead",
     [](QJsonObject &d) {
         inProject(d, [](QJsonObject &p) {
             QJsonObject r = repo();
             r.remove("ahead");
             p["repo"] = r;
         });
     },
     "projects[0].repo.ahead"},
    {"git count with a fraction",
     [](QJsonObject &d) {
         inProject(d, [](QJsonObject &p) {
             QJsonObject r = repo();
             // A count of 1.5 fails instead of being rounded or cut to 1.
             r["changes"] = 1.5;
             p["repo"] = r;
         });
     },
     "projects[0].repo.changes"},
    {"is_git as number", [](QJsonObject &d) { inProject(d, [](QJsonObject &p) { p["is_git"] = 1; }); },
     "projects[0].isGit"},
    {"folder without name",
     [](QJsonObject &d) {
         // The repo inside the folder is whole, so the missing name is the one thing to report.
         inProject(d, [](QJsonObject &p) { p["folders"] = QJsonArray{QJsonObject{{"repo", repo()}}}; });
     },
     "projects[0].folders[0].name"},
    {"tool without docs",
     [](QJsonObject &d) {
         // The path is missing here too, but a tool may lack it, so the failure names docs.
         d["clis"] = QJsonArray{QJsonObject{{"id", "aider"}, {"name", "Aider"}, {"resume", false}, {"install", "pip"}}};
     },
     "clis[0].docs"},
    {"codex model without efforts",
     [](QJsonObject &d) {
         // Claude models decode without efforts, Codex models do not.
         d["codex_models"] = QJsonArray{QJsonObject{{"id", "g"}, {"display_name", "G"}}};
     },
     "codexModels[0].efforts"},
    {"browser settings without search",
     [](QJsonObject &d) {
         // The settings may be null as a whole, as the next row shows, but an object must name its
         // search.
         d["browser_settings"] = QJsonObject{{"enabled", true}, {"visible", false}};
     },
     "browserSettings.search"},
    {"null browser settings", [](QJsonObject &d) { d["browser_settings"] = QJsonValue::Null; }, "decodes"},
};

class DecodeRules : public testing::TestWithParam<Case> {};

TEST_P(DecodeRules, FailureNamesTheFieldPath)
{
    QJsonObject document = minimalSnapshot();
    GetParam().change(document);
    // Since failure() answers "decodes" when nothing goes wrong, rows that must succeed and rows
    // that must fail share this one comparison.
    EXPECT_EQ(failure(toJson(document)), GetParam().fails);
}

// The prefix makes these tests run as Snapshot/DecodeRules, a suite apart from the plain
// DecodeRules tests below, which do not use the fixture class. GoogleTest takes only letters,
// digits and underscores in a parameter's name, so the row's words go through caseName first.
INSTANTIATE_TEST_SUITE_P(Snapshot, DecodeRules, testing::ValuesIn(cases),
                         [](const auto &info) { return caseName(info.param.name); });

// One bad routine must not cost the user the whole document: it is dropped and counted, and the
// routines after it are still read.
TEST(DecodeRules, ARoutineThatDoesNotDecodeIsLeftOutAndCounted)
{
    const std::pair<const char *, std::function<void(QJsonObject &)>> breaks[] = {
        {"unknown kind", [](QJsonObject &r) { r["agent_kind"] = "gemini"; }},
        {"no schedule", [](QJsonObject &r) { r.remove("schedule"); }},
        {"a day with a fraction",
         [](QJsonObject &r) {
             r["schedule"] = QJsonObject{{"kind", "daily"}, {"days", QJsonArray{1, 2.5}}};
         }},
        {"not an object",
         [](QJsonObject &r) {
             // The reference stands for the whole routine, so this leaves an object with a numeric
             // id and nothing else, and the r2 set before is gone as well.
             r = QJsonObject{{"id", 3}};
         }},
    };
    for (const auto &[what, breakIt] : breaks) {
        QJsonObject document = minimalSnapshot();
        QJsonObject bad = routine();
        bad["id"] = "r2";
        breakIt(bad);
        QJsonObject last = routine();
        last["id"] = "r3";
        // The spoiled routine stands between two whole ones, so a reader that gave up at the first
        // error would lose r3. Of three sent, two remain, with r3 at position 1, and one is
        // counted as unreadable.
        document["routines"] = QJsonArray{routine(), bad, last};
        const Snapshot snapshot = decode(toJson(document));
        ASSERT_TRUE(snapshot.routines) << what;
        ASSERT_EQ(snapshot.routines->size(), 2) << what;
        EXPECT_EQ(snapshot.routines->at(1).id, "r3") << what;
        EXPECT_EQ(snapshot.unreadableRoutines, 1) << what;
    }
    QJsonObject document = minimalSnapshot();
    // Only entries are forgiven. An object where the list belongs fails the document.
    document["routines"] = QJsonObject{};
    EXPECT_EQ(failure(toJson(document)), "routines") << "a list that is no list still fails";
}

TEST(DecodeRules, DocumentsThatAreNoObjectFailAtTheRoot)
{
    // Text that is not valid JSON has no field to blame, so the path is empty even for the second
    // document, which breaks off inside agents.
    for (const QByteArray &json : {QByteArray("[]"), QByteArray("{\"agents\": ["), QByteArray("")})
        EXPECT_EQ(failure(json), "") << json.constData();
}

TEST(DecodeRules, TheMessageStartsWithThePath)
{
    try {
        decode(snapshotWithAgent(changedAgent([](QJsonObject &a) { a["kind"] = "gemini"; })));
        // Reached only if nothing was thrown; without it the test would pass when the bad kind is
        // accepted.
        FAIL() << "decoded";
    } catch (const DecodeError &error) {
        EXPECT_STREQ(error.what(), "agents[0].kind: unknown agent kind \"gemini\"");
    }
}

TEST(KeyConversion, SnakeCaseKeysMatchCamelCaseFields)
{
    // A key with an underscore is put in lower case, its underscores are removed and the letter
    // after them becomes a capital, so PROJECT_ID gives projectId. Two underscores in a row act as
    // one, a leading one still raises the next letter, and a trailing one just disappears. A key
    // without underscores is left alone, which is why ProjectId keeps its capital and does not
    // match projectId.
    const std::pair<std::string_view, std::string_view> keys[] = {
        {"project_id", "projectId"},
        {"projectId", "projectId"},
        {"PROJECT_ID", "projectId"},
        {"multi_select", "multiSelect"},
        {"Project_Id", "projectId"},
        {"ProjectId", "ProjectId"},
        {"a__b", "aB"},
        {"_id", "Id"},
        {"x_", "x"},
    };
    // Every call is handed the same buffer, so each result is compared before the next call can
    // write there again.
    json::NameBuffer buffer;
    for (const auto &[key, name] : keys)
        EXPECT_EQ(json::fieldName(key, buffer), name) << key;
    // This key has 102 characters. Too long a key gives an empty name and not a shortened one,
    // which might match some field by accident.
    EXPECT_EQ(json::fieldName(std::string(100, 'a') + "_b", buffer), "");
}

TEST(KeyConversion, BothSpellingsOfAKeyDecodeTheSame)
{
    const Agent snake = decodeAgent([](QJsonObject &) {});
    // Taking the value also removes the old key, so the agent carries the camel-case spelling
    // alone.
    const Agent camel = decodeAgent([](QJsonObject &a) { a["projectId"] = a.take("project_id"); });
    // Checked by itself because the two agents would also be equal if neither spelling were read.
    EXPECT_EQ(camel.projectId, "p1");
    EXPECT_EQ(snake, camel);
}

TEST(SnapshotValues, EmptyListsGiveTheEmptySnapshot)
{
    // Comparing with a default Snapshot shows any member that the decoder sets without being told
    // to.
    EXPECT_EQ(decode(QByteArray(R"({"projects": [], "accounts": [], "agents": []})")), Snapshot());
}

TEST(SnapshotValues, OptionalsAreAbsentWhenMissingOrNull)
{
    EXPECT_FALSE(decodeAgent([](QJsonObject &) {}).archived);
    EXPECT_FALSE(decodeAgent([](QJsonObject &a) { a["archived"] = QJsonValue::Null; }).archived);
    // A false that was sent is not the same as no value. Comparing with false tells them apart,
    // since an empty optional is not equal to it.
    EXPECT_EQ(decodeAgent([](QJsonObject &a) { a["archived"] = false; }).archived, false);

    // The id is all that a cli object needs; command and ran stay empty.
    const Agent cli = decodeAgent([](QJsonObject &a) {
        a["kind"] = "cli";
        a["cli"] = QJsonObject{{"id", "aider"}};
    });
    ASSERT_TRUE(cli.cli);
    EXPECT_EQ(cli.cli->id, "aider");
    EXPECT_FALSE(cli.cli->command);
    EXPECT_FALSE(cli.cli->ran);
}

TEST(SnapshotValues, UnknownStatusesReadAsUnknown)
{
    // A status the client does not know is tolerated, unlike an unknown kind, which fails the
    // document.
    EXPECT_EQ(decodeAgent([](QJsonObject &a) { a["status"] = "paused"; }).status, Status::unknown);
    EXPECT_EQ(decodeAgent([](QJsonObject &a) { a["status"] = "needs_you"; }).status, Status::needsYou);
    // Enumeration values are never converted like keys.
    EXPECT_EQ(decodeAgent([](QJsonObject &a) { a["status"] = "needsYou"; }).status, Status::unknown);
}

TEST(SnapshotValues, NumbersAndIntegers)
{
    EXPECT_EQ(decodeAgent([](QJsonObject &a) { a["x"] = 120; }).x, 120.0);
    EXPECT_EQ(decodeAgent([](QJsonObject &a) { a["x"] = -2.5; }).x, -2.5);

    // The number is written into the text by hand because a QJsonObject holds the value and not
    // its spelling, so 3.0 or 1e3 would not reach the decoder as written. A number that does not
    // decode comes back as nullopt.
    const auto ahead = [](const char *number) {
        const QByteArray json = QByteArray(R"({"projects": [{"id": "p", "name": "n", "path": "/", "is_git": true,
            "repo": {"ahead": )")
            + number + R"(, "behind": 0, "changes": 0}}], "accounts": [], "agents": []})";
        // The failure is asked for first because decode throws on a document that does not read.
        return failure(json) == "decodes" ? std::optional(decode(json).projects[0].repo->ahead) : std::nullopt;
    };
    EXPECT_EQ(ahead("3"), 3);
    EXPECT_EQ(ahead("-4"), -4);
    // The spelling does not matter as long as the value is whole and fits in 64 bits.
    EXPECT_EQ(ahead("3.0"), 3);
    EXPECT_EQ(ahead("1e3"), 1000);
    // The largest value must arrive exactly. Read through a double it would round up to
    // 9223372036854775808, one more than fits.
    EXPECT_EQ(ahead("9223372036854775807"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(ahead("3.5"), std::nullopt);
    // One above the largest value is refused, not wrapped to a negative number or held at the
    // limit.
    EXPECT_EQ(ahead("9223372036854775808"), std::nullopt);
    EXPECT_EQ(ahead("1e19"), std::nullopt);
}

TEST(SnapshotValues, UnknownKeysChangeNothing)
{
    QJsonObject document = minimalSnapshot();
    const Snapshot plain = decode(document);
    document["foo"] = 1;
    // The x inside foo is not the agent's own x and has to be skipped together with the object
    // around it.
    document["agents"] = QJsonArray{changedAgent([](QJsonObject &a) { a["foo"] = QJsonObject{{"x", 1}}; })};
    EXPECT_EQ(decode(document), plain);
}

TEST(SnapshotValues, EqualityIsFieldByFieldAndInOrder)
{
    QJsonObject document = minimalSnapshot();
    document["agents"] = QJsonArray{minimalAgent("a1"), minimalAgent("a2")};
    const Snapshot first = decode(document);
    EXPECT_EQ(decode(document), first);

    // The same two agents in the other order make a different snapshot.
    document["agents"] = QJsonArray{minimalAgent("a2"), minimalAgent("a1")};
    EXPECT_NE(decode(document), first);

    // The two documents differ in a single number deep inside an agent, and that must be enough to
    // make the snapshots unequal.
    const auto withContext = [](int percent) {
        return decode(snapshotWithAgent(changedAgent([&](QJsonObject &a) { a["context_pct"] = percent; })));
    };
    EXPECT_NE(withContext(41), withContext(42));
}

// A lone UTF-16 surrogate escape is no character: a runner that let one into a name must
// not keep the whole board from being read. It reads as U+FFFD; everything else as it is.
TEST(SnapshotValues, LoneSurrogateEscapesReadAsReplacementCharacters)
{
    const std::pair<const char *, QString> names[] = {
        {R"(x \udc00 y)", u"x \uFFFD y"_qs},
        {R"(\ud800)", u"\uFFFD"_qs},
        {R"(\ud800x)", u"\uFFFDx"_qs},
        {R"(\ude00\ud83d)", u"\uFFFD\uFFFD"_qs},
        {R"(\ud800\ud800\udc00)", u"\uFFFD\U00010000"_qs},
        {R"(\ud83d\ude00)", u"\U0001F600"_qs},
        {R"(\uD83D\uDE00 \uDBFF)", u"\U0001F600 \uFFFD"_qs},
        {R"(\\udc00)", u"\\udc00"_qs},
        {R"(\\\udc00)", u"\\\uFFFD"_qs},
    };
    for (const auto &[escaped, read] : names) {
        // The placeholder is swapped in the finished text, because writing the name through
        // QJsonObject would escape its backslashes and turn the escape into plain letters.
        QByteArray json = toJson(snapshotWithAgent(changedAgent([](QJsonObject &a) { a["name"] = "NAME"; })));
        json.replace("NAME", escaped);
        ASSERT_EQ(failure(json), "decodes") << escaped;
        EXPECT_EQ(decode(json).agents.at(0).name, read) << escaped;
    }
    // In a key, it names no field the client knows.
    QByteArray json = toJson(snapshotWithAgent(changedAgent([](QJsonObject &a) { a["KEY"] = 1; })));
    // If the escape were removed instead of replaced, the key would become name and be taken for
    // the real one.
    EXPECT_EQ(decode(json.replace("KEY", R"(na\udc00me)")).agents.at(0).name, "Uno");
    // Other broken escapes still make no document.
    for (const char *broken : {R"(\x41)", R"(\u12)", R"(\udc0)"}) {
        json = toJson(snapshotWithAgent(changedAgent([](QJsonObject &a) { a["name"] = "NAME"; })));
        EXPECT_EQ(failure(json.replace("NAME", broken)), "") << broken;
    }
}

TEST(SnapshotValues, ADecoderReadsOneDocumentAfterAnother)
{
    SnapshotDecoder decoder;
    const Snapshot first = decoder.decode(toJson(minimalSnapshot()));
    // The failure in between must leave nothing behind: the same decoder then reads the first
    // document again with the same result.
    EXPECT_THROW(decoder.decode("{"), DecodeError);
    EXPECT_EQ(decoder.decode(toJson(minimalSnapshot())), first);
}

// The names of the agent fields on which `a` and `b` are equal (or differ), for readable failures.
std::string fieldsWhere(bool equal, const Agent &a, const Agent &b)
{
    std::string names;
    // The member is a pointer to a data member, so the generic lambda compares fields of different
    // types. The flag chooses which outcome is collected: the equal fields or the differing ones.
    const auto compare = [&](const char *name, const auto member) {
        if ((a.*member == b.*member) == equal)
            names += std::string(names.empty() ? "" : ", ") + name;
    };
    // A field added to Agent needs a line here as well, or it will be named neither when the
    // fixture forgets it nor when it decodes wrongly.
    compare("id", &Agent::id);
    compare("name", &Agent::name);
    compare("archived", &Agent::archived);
    compare("kind", &Agent::kind);
    compare("cli", &Agent::cli);
    compare("projectId", &Agent::projectId);
    compare("accountId", &Agent::accountId);
    compare("cwd", &Agent::cwd);
    compare("worktree", &Agent::worktree);
    compare("folder", &Agent::folder);
    compare("pullRequest", &Agent::pullRequest);
    compare("model", &Agent::model);
    compare("status", &Agent::status);
    compare("detail", &Agent::detail);
    compare("lastMessage", &Agent::lastMessage);
    compare("contextPct", &Agent::contextPct);
    compare("x", &Agent::x);
    compare("y", &Agent::y);
    compare("w", &Agent::w);
    compare("h", &Agent::h);
    compare("modelLabel", &Agent::modelLabel);
    compare("effort", &Agent::effort);
    compare("effortLabel", &Agent::effortLabel);
    compare("permissionMode", &Agent::permissionMode);
    compare("artifactUrl", &Agent::artifactUrl);
    compare("permissions", &Agent::permissions);
    compare("color", &Agent::color);
    compare("parentId", &Agent::parentId);
    compare("contacts", &Agent::contacts);
    compare("role", &Agent::role);
    compare("instructions", &Agent::instructions);
    compare("pendingAccount", &Agent::pendingAccount);
    compare("atLimit", &Agent::atLimit);
    compare("limitUntil", &Agent::limitUntil);
    compare("step", &Agent::step);
    compare("contextTokens", &Agent::contextTokens);
    compare("contextWindow", &Agent::contextWindow);
    compare("contextBase", &Agent::contextBase);
    compare("nameSource", &Agent::nameSource);
    compare("sessionId", &Agent::sessionId);
    return names;
}

// Every field carries a value unlike its default and unlike its neighbours', so a field that is
// dropped, read into the wrong member or read as a constant shows.
TEST(SnapshotValues, EveryAgentFieldDecodes)
{
    // This text and the expected agent below must be changed together, value for value.
    const QByteArray json = R"({"projects": [], "accounts": [], "agents": [{
        "id": "a1", "name": "Uno", "archived": true, "kind": "cli",
        "cli": {"id": "aider", "command": "aider --yes", "ran": true},
        "project_id": "p1", "account_id": "c1", "cwd": "/w",
        "worktree": {"path": "/t", "branch": "feat"}, "folder": "web",
        "pull_request": {"number": 7, "title": "T", "url": "https://x/7", "state": "open", "review": "approved",
                         "checks": "passing"},
        "model": "opus", "status": "working", "detail": "d", "last_message": "m", "context_pct": 41.5,
        "x": 1, "y": 2, "w": 3, "h": 4, "model_label": "Opus", "effort": "high", "effort_label": "Alto",
        "permission_mode": "plan", "artifact_url": "https://a",
        "permissions": [{"id": "q", "tool_name": "Bash", "tool_input": {"command": "ls"}}],
        "color": "#fff", "parent_id": "a0", "contacts": ["a2"], "role": "r", "instructions": "i",
        "pending_account": "c2", "at_limit": true, "limit_until": 1700000000, "step": {"kind": "read", "subject": "f"},
        "context_tokens": 10, "context_window": 20, "context_base": 5, "name_source": "user",
        "session_id": "s1"}]})";
    Agent expected;
    expected.id = "a1";
    expected.name = "Uno";
    expected.archived = true;
    expected.kind = Agent::Kind::cli;
    expected.cli = Agent::CliRun{"aider", "aider --yes", true};
    expected.projectId = "p1";
    expected.accountId = "c1";
    expected.cwd = "/w";
    expected.worktree = Agent::Worktree{"/t", "feat"};
    expected.folder = "web";
    expected.pullRequest = PullRequest{7, "T", "https://x/7", "open", "approved", "passing"};
    expected.model = "opus";
    expected.status = Status::working;
    expected.detail = "d";
    expected.lastMessage = "m";
    expected.contextPct = 41.5;
    expected.x = 1;
    expected.y = 2;
    expected.w = 3;
    expected.h = 4;
    expected.modelLabel = "Opus";
    expected.effort = "high";
    expected.effortLabel = "Alto";
    expected.permissionMode = "plan";
    expected.artifactUrl = "https://a";
    // The JSON gives the tool input only a command, so the other members keep their empty
    // defaults.
    Question::Input input;
    input.command = "ls";
    expected.permissions = QList<Question>{{"q", "Bash", input}};
    expected.color = "#fff";
    expected.parentId = "a0";
    expected.contacts = QList<QString>{"a2"};
    expected.role = "r";
    expected.instructions = "i";
    expected.pendingAccount = "c2";
    expected.atLimit = true;
    // The JSON writes this moment as a whole number, and it is read into a floating-point field.
    expected.limitUntil = 1700000000.0;
    expected.step = Agent::Step{"read", "f"};
    expected.contextTokens = 10;
    expected.contextWindow = 20;
    expected.contextBase = 5;
    expected.nameSource = "user";
    expected.sessionId = "s1";

    // Looks for fields that still equal those of a default Agent. Such a field would match the
    // expected value even if the decoder skipped it, so the comparison below would prove nothing
    // about it.
    ASSERT_EQ(fieldsWhere(true, expected, Agent()), "") << "the fixture must set every field";

    const Agent decoded = decode(json).agents.at(0);
    // Comes before the plain comparison because it names the fields that differ, where the next
    // line can only say that something does.
    EXPECT_EQ(fieldsWhere(false, decoded, expected), "");
    EXPECT_TRUE(decoded == expected);
}

// The test of all fields uses only cli, so a decoder that gave every agent that kind would pass
// it; going through the kinds one by one rules that out.
TEST(SnapshotValues, EveryKindDecodesAsItself)
{
    const std::pair<const char *, Agent::Kind> kinds[] = {
        {"claude", Agent::Kind::claude},
        {"shell", Agent::Kind::shell},
        {"codex", Agent::Kind::codex},
        {"cli", Agent::Kind::cli},
    };
    for (const auto &[wire, kind] : kinds) {
        const QString name = QString::fromLatin1(wire);
        EXPECT_EQ(decodeAgent([&name](QJsonObject &a) { a["kind"] = name; }).kind, kind) << wire;
    }
}

} // namespace
