/*
 * Checks the JSON that launching an agent sends, from a filled-in sheet and from quick launch, and
 * which choices are kept for the next time. A model is built on the fixture's defaults, opened
 * through appear(), changed by setters and then asked for a body against the snapshot. The
 * defaults are the shared state: what one model stores, the next one built on them reads, which is
 * how remembering is tested and why the table of bodies renews them for each row. Those bodies are
 * compared whole, so a key too many fails just as a missing one does.
 */
#include "SheetFixture.h"

#include "sheets/NewAgentLaunch.h"
#include "sheets/NewAgentSheetModel.h"

#include <QJsonDocument>

#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace {

// Text that is not valid JSON gives an empty object and no error, so a mistake in a literal shows
// only if the caller checks for emptiness.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Compact JSON, its keys sorted: what a failure prints.
std::string shown(const QJsonObject &body)
{
    // Sorted keys let the literals below list their keys in any order and still compare equal as
    // text.
    return QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString();
}

class LaunchTest : public SheetFixture {
protected:
    // A sheet opened on "web" for `kind`, as the board above gives it.
    NewAgentSheetModel sheet(Agent::Kind kind)
    {
        // Remembered choices come in through defaults, so a test that plants one has to store it
        // before this call.
        NewAgentSheetModel model(defaults);
        NewAgentRequest request;
        request.kind = kind;
        request.projectID = QStringLiteral("web");
        model.appear(request, snapshot, {});
        return model;
    }
};

// One launch. edit may be empty, which leaves the model as appear() set it, and body is the full
// object expected, not a part of it.
struct BodyCase {
    const char *what;
    Agent::Kind kind;
    std::function<void(NewAgentSheetModel &, const Snapshot &)> edit;
    const char *body;
};

TEST_F(LaunchTest, BodiesCarryOnlyTheKeysOfTheirKind)
{
    // Sets choices without regard to the kind, so a row shows which of them its kind lets through.
    // A Claude body carries all but the command, the body of a registered tool only the prompt and
    // the copy, and a terminal's none of them.
    const auto everything = [](NewAgentSheetModel &model, const Snapshot &) {
        model.setPrompt(QStringLiteral("arregla"));
        model.setModel(QStringLiteral("opus"));
        model.setEffort(QStringLiteral("high"));
        model.setPermissions(QStringLiteral("plan"));
        model.setResuming(QStringLiteral("s1"));
        model.setCommand(QStringLiteral("kimi"));
        model.setWorktree(true);
    };
    // Automatic names end in 3 whatever the word before it, even for words like "kimi" that are
    // new here, so the number does not count earlier uses of that word.
    const BodyCase cases[] = {
        {"automatic Claude name",
         Agent::Kind::claude,
         {},
         R"({"kind":"claude","name":"agente-3","auto_name":true,"keep_branch":true,"project_id":"web",
             "account_id":"c1","worktree":false})"},
        {"every choice of a Claude agent", Agent::Kind::claude, everything,
         R"({"kind":"claude","name":"agente-3","auto_name":true,"keep_branch":true,"project_id":"web",
             "account_id":"c1","prompt":"arregla","model":"opus","effort":"high","permission_mode":"plan",
             "worktree":true,"session":"s1"})"},
        {"a terminal drops what was typed", Agent::Kind::shell, everything,
         R"({"kind":"shell","name":"terminal-3","auto_name":true,"keep_branch":true,"project_id":"web",
             "worktree":false})"},
        {"a registered tool", Agent::Kind::cli,
         [&](NewAgentSheetModel &model, const Snapshot &board) {
             // This also types the command "kimi", yet the expected body has no command: in these
             // rows that key goes only with the custom tool.
             everything(model, board);
             model.setCliID(QStringLiteral("gemini"));
         },
         R"({"kind":"cli","name":"gemini-3","auto_name":true,"keep_branch":true,"project_id":"web",
             "prompt":"arregla","worktree":true,"cli":"gemini"})"},
        {"a custom command, trimmed", Agent::Kind::cli,
         [](NewAgentSheetModel &model, const Snapshot &) {
             model.setCliID(QStringLiteral("custom"));
             // Blanks go from the two ends only, and the double space before --tui has to survive.
             // The automatic name takes the last part of the path in the first word, so
             // /opt/tools/kimi gives "kimi".
             model.setCommand(QStringLiteral(" \t/opt/tools/kimi  --tui\t "));
         },
         R"({"kind":"cli","name":"kimi-3","auto_name":true,"keep_branch":true,"project_id":"web",
             "worktree":false,"cli":"custom","command":"/opt/tools/kimi  --tui"})"},
        {"a custom command of spaces", Agent::Kind::cli,
         [](NewAgentSheetModel &model, const Snapshot &) {
             model.setCliID(QStringLiteral("custom"));
             // The command trims to nothing but its key is still sent, as "", and the name falls
             // back to "agente". body() does not hold such a launch back; ready() is what reports
             // it as blocked.
             model.setCommand(QStringLiteral("   "));
         },
         R"({"kind":"cli","name":"agente-3","auto_name":true,"keep_branch":true,"project_id":"web",
             "worktree":false,"cli":"custom","command":""})"},
        {"a typed name is trimmed", Agent::Kind::claude,
         [](NewAgentSheetModel &model, const Snapshot &) { model.setName(QStringLiteral(" \tMi agente \t")); },
         R"({"kind":"claude","name":"Mi agente","auto_name":false,"keep_branch":true,"project_id":"web",
             "account_id":"c1","worktree":false})"},
        {"a name of blanks counts as none; a blank prompt goes as typed", Agent::Kind::claude,
         [](NewAgentSheetModel &model, const Snapshot &) {
             // auto_name follows the trimmed name, so a field with only blanks in it must not send
             // an empty name.
             model.setName(QStringLiteral(" \t "));
             model.setPrompt(QStringLiteral("  "));
         },
         R"({"kind":"claude","name":"agente-3","auto_name":true,"keep_branch":true,"project_id":"web",
             "account_id":"c1","prompt":"  ","worktree":false})"},
        {"a folder that is no repository gets no isolated copy", Agent::Kind::claude,
         [](NewAgentSheetModel &model, const Snapshot &) {
             model.setFolder(QStringLiteral("docs"));
             // Asked for, yet the body says false. setWorktree() is given no snapshot, so whether
             // the folder is a repository is decided when body() receives one.
             model.setWorktree(true);
             model.setKeepBranch(false);
         },
         R"({"kind":"claude","name":"agente-3","auto_name":true,"keep_branch":false,"project_id":"web",
             "folder":"docs","account_id":"c1","worktree":false})"},
        {"Codex sends its own remembered effort, listed by its model or not", Agent::Kind::codex,
         [](NewAgentSheetModel &model, const Snapshot &) {
             model.setModel(QStringLiteral("gpt-5"));
             // "minimal" is an effort that Claude does not offer, so this row also shows that
             // Codex's choice is not held to Claude's list.
             model.setEffort(QStringLiteral("minimal"));
             model.setPermissions(QStringLiteral("bypassPermissions"));
         },
         R"({"kind":"codex","name":"agente-3","auto_name":true,"keep_branch":true,"project_id":"web",
             "account_id":"x1","model":"gpt-5","effort":"minimal","permission_mode":"bypassPermissions",
             "worktree":false})"},
    };
    for (const BodyCase &test : cases) {
        // The setters store choices such as the model as they are made. Without new defaults,
        // "opus" from one row would turn up in the next, so this must come before the model is
        // built.
        freshDefaults();
        NewAgentSheetModel model = sheet(test.kind);
        // Calling an empty std::function throws, and the first row has no edit.
        if (test.edit)
            test.edit(model, snapshot);
        const QJsonObject expected = json(test.body);
        // Stops at a literal that does not parse, so that the comparison is never made against an
        // empty object.
        ASSERT_FALSE(expected.isEmpty()) << test.what;
        EXPECT_EQ(shown(model.body(snapshot)), shown(expected)) << test.what;
    }
}

TEST_F(LaunchTest, TheModelAndEffortOfEachFamilyAreRememberedApart)
{
    NewAgentSheetModel model = sheet(Agent::Kind::claude);
    model.setModel(QStringLiteral("opus"));
    // Changing the kind swaps model and effort together: "opus" goes out and Codex's own, still
    // unset, come in. Changing back restores Claude's pair.
    model.setKind(Agent::Kind::codex, snapshot);
    EXPECT_EQ(model.model(), QString());
    model.setModel(QStringLiteral("gpt-5"));
    model.setEffort(QStringLiteral("low"));
    model.setKind(Agent::Kind::claude, snapshot);
    EXPECT_EQ(model.model(), QStringLiteral("opus"));
    EXPECT_EQ(model.effort(), QString());

    // A second model on the same defaults starts with "opus" although nothing was launched, so the
    // setters alone did the storing.
    const NewAgentSheetModel next(defaults);
    EXPECT_EQ(next.model(), QStringLiteral("opus"));
    EXPECT_EQ(defaults.string(NewAgentKeys::codexModel), QStringLiteral("gpt-5"));
    EXPECT_EQ(defaults.string(NewAgentKeys::codexEffort), QStringLiteral("low"));
}

TEST_F(LaunchTest, LaunchingRemembersThePermissionModeButNeverASkip)
{
    // Stored first, so that the checks below can tell a value that was kept from one that was
    // never written.
    defaults.setString(NewAgentKeys::permissions, QStringLiteral("acceptEdits"));
    NewAgentSheetModel skipping = sheet(Agent::Kind::claude);
    EXPECT_EQ(skipping.permissions(), QStringLiteral("acceptEdits"));
    skipping.setPermissions(QStringLiteral("bypassPermissions"));
    EXPECT_EQ(skipping.launch(snapshot).value(QStringLiteral("permission_mode")), QStringLiteral("bypassPermissions"));
    // The skip goes out in this one body but does not replace "acceptEdits", so the next sheet
    // opens without it and skipping has to be chosen again.
    EXPECT_EQ(defaults.string(NewAgentKeys::permissions), QStringLiteral("acceptEdits"));

    NewAgentSheetModel own = sheet(Agent::Kind::claude);
    own.setPermissions(QString());
    EXPECT_FALSE(own.launch(snapshot).contains(QStringLiteral("permission_mode")));
    EXPECT_TRUE(defaults.contains(NewAgentKeys::permissions));
    // An empty mode is stored as an empty string and not removed. If the key were missing, the
    // fallback "unset" would come back here.
    EXPECT_EQ(defaults.string(NewAgentKeys::permissions, QStringLiteral("unset")), QString());
}

TEST_F(LaunchTest, AutomaticNamesStartWithTheToolTheyRun)
{
    struct Case {
        Agent::Kind kind;
        const char *cli;
        const char *command;
        const char *base;
    };
    // The Codex row passes a tool and a command that must have no effect, since only the cli kind
    // looks at them. A custom command of blanks has no word to offer and falls back to "agente".
    const Case cases[] = {
        {Agent::Kind::claude, "", "", "agente"},
        {Agent::Kind::codex, "gemini", "x", "agente"},
        {Agent::Kind::shell, "", "", "terminal"},
        {Agent::Kind::cli, "gemini", "", "gemini"},
        {Agent::Kind::cli, "custom", "  /opt/tools/kimi --tui", "kimi"},
        {Agent::Kind::cli, "custom", "aider", "aider"},
        {Agent::Kind::cli, "custom", "   ", "agente"},
    };
    for (const Case &test : cases)
        EXPECT_EQ(NewAgentLaunch::baseWord(test.kind, QString::fromUtf8(test.cli), QString::fromUtf8(test.command)),
                  QString::fromUtf8(test.base))
            << test.command;
    // With no agents on the board the count starts at 1, where the fixture's snapshot gives 3.
    EXPECT_EQ(NewAgentLaunch::automaticName(QStringLiteral("agente"), Snapshot()), QStringLiteral("agente-1"));
}

TEST_F(LaunchTest, QuickLaunchTakesTheRememberedClaudeChoices)
{
    // These refer into the fixture's snapshot, so its list of projects must not change while they
    // are in use. The edits further down are made to a copy.
    const Project &web = snapshot.projects[0];
    const Project &notes = snapshot.projects[1];
    // Quick launch sends the prompt key even when it is empty, where the sheet's body leaves it
    // out.
    EXPECT_EQ(shown(NewAgentLaunch::quickBody(QString(), web, snapshot, defaults)),
              shown(json(R"({"kind":"claude","name":"agente-3","auto_name":true,"keep_branch":true,
                             "project_id":"web","account_id":"c1","prompt":"","worktree":false})")));

    defaults.setString(NewAgentKeys::claudeModel, QStringLiteral("opus"));
    defaults.setString(NewAgentKeys::claudeEffort, QStringLiteral("max"));
    // Planted to be ignored: the body below must carry Claude's "opus" and not this.
    defaults.setString(NewAgentKeys::codexModel, QStringLiteral("gpt-5"));
    defaults.setString(NewAgentKeys::permissions, QStringLiteral("auto"));
    defaults.setBoolean(NewAgentKeys::keepBranch, false);
    defaults.setBoolean(NewAgentKeys::worktree, true);
    EXPECT_EQ(shown(NewAgentLaunch::quickBody(QStringLiteral("hola"), web, snapshot, defaults)),
              shown(json(R"({"kind":"claude","name":"agente-3","auto_name":true,"keep_branch":false,
                             "project_id":"web","account_id":"c1","prompt":"hola","model":"opus",
                             "effort":"max","permission_mode":"auto","worktree":true})")));

    // Not git: no isolated copy. A remembered skip is dropped. Only signed-in Claude accounts count.
    defaults.setString(NewAgentKeys::permissions, QStringLiteral("bypassPermissions"));
    Snapshot codexOnly = snapshot;
    // c2 is signed out and x1 belongs to Codex, so c3 is the one that fits although it comes last.
    codexOnly.accounts = {account("c2", std::nullopt, false), account("x1", Account::Provider::codex, true),
                          account("c3", Account::Provider::claude, true)};
    const QJsonObject body = NewAgentLaunch::quickBody(QStringLiteral("hola"), notes, codexOnly, defaults);
    EXPECT_FALSE(body.contains(QStringLiteral("permission_mode")));
    // Compared with false and not read through toBool(), so a body without the key would fail here
    // too.
    EXPECT_EQ(body.value(QStringLiteral("worktree")), false);
    EXPECT_EQ(body.value(QStringLiteral("account_id")), QStringLiteral("c3"));
    // Without c3 no account fits, and the key is left out instead of being sent empty.
    codexOnly.accounts.removeLast();
    EXPECT_FALSE(NewAgentLaunch::quickBody({}, notes, codexOnly, defaults).contains(QStringLiteral("account_id")));
}

} // namespace
