/*
 * Checks the state behind the new-agent sheet: what it starts with, how one choice affects the
 * others, and when it can launch. appear() fills the model from a request, a snapshot and a board
 * context; setters then change single choices and follow() brings the model in line with a later
 * snapshot. Queries such as ready(), blocker() and branchNote() take the snapshot to judge by as
 * an argument, so a test can keep the model still and change only the board. The last tests cover
 * the free functions for branch slugs and for the height of the sections.
 */
#include "SheetFixture.h"

#include "sheets/NewAgentLaunch.h"
#include "sheets/NewAgentSheetModel.h"

#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace {

using Model = NewAgentSheetModel;

// Keeps null apart from "": in the tables a null pointer means not given, while "" is an empty
// value that was given. QString::fromUtf8() alone would turn both into an empty string.
std::optional<QString> text(const char *value)
{
    return value ? std::optional(QString::fromUtf8(value)) : std::nullopt;
}

// Keeps the ids in their order and drops the labels, so the effort tests do not depend on wording.
QStringList ids(const QList<std::pair<QString, QString>> &options)
{
    QStringList list;
    for (const auto &[id, label] : options)
        list << id;
    return list;
}

// Joins value and label, as in "cli=Otro CLI", and keeps the order, so one comparison covers all
// three.
QStringList labels(const std::vector<ChoiceOption> &options)
{
    QStringList list;
    for (const ChoiceOption &option : options)
        list << option.value.toString() + u'=' + option.label;
    return list;
}

class SheetModelTest : public SheetFixture {
protected:
    // Opens on the fixture's snapshot as it stands at the call. A test that goes on with an edited
    // copy has to pass that copy to the model's methods itself.
    Model opened(Agent::Kind kind, const char *project = "web")
    {
        Model model(defaults);
        NewAgentRequest request;
        request.kind = kind;
        request.projectID = text(project);
        model.appear(request, snapshot, {});
        return model;
    }
};

TEST_F(SheetModelTest, AppearingTakesTheRequestThenTheBoard)
{
    struct Case {
        const char *what;
        const char *requestProject;
        const char *requestFolder;
        // As the rows fill it: the board's project and folder filters, the recent project, and the
        // id of the selected agent.
        BoardContext board;
        const char *project;
        // Set only when the project was a fallback and nobody asked for it. Such a project may
        // still move later, as the test of the newest conversation shows.
        const char *guessed;
        const char *folder;
    };
    const QString web = QStringLiteral("web");
    const QString notes = QStringLiteral("notes");
    const QString api = QStringLiteral("api");
    // In the first row the board filters on "web" and "api", but the request names "notes", so the
    // folder is not taken from the board either. The two rows with a selected agent both end in
    // "web", and only guessed tells a choice made through the agent from the fallback to the
    // recent project.
    const Case cases[] = {
        {"the request's project, its root", "notes", nullptr, {web, api, web, {}}, "notes", nullptr, ""},
        {"the request's folder", "web", "api", {notes, {}, {}, {}}, "web", nullptr, "api"},
        {"the board's filters", nullptr, nullptr, {notes, api, web, {}}, "notes", nullptr, "api"},
        {"the recent project, guessed", nullptr, nullptr, {{}, {}, notes, {}}, "notes", "notes", ""},
        {"the first project, guessed", nullptr, nullptr, {}, "web", "web", ""},
        {"through a live selected agent", nullptr, nullptr, {{}, {}, web, QStringLiteral("a1")}, "web", nullptr, ""},
        {"a selected agent gone is no choice",
         nullptr,
         nullptr,
         {{}, {}, web, QStringLiteral("gone")},
         "web",
         "web",
         ""},
    };
    for (const Case &test : cases) {
        Model model(defaults);
        NewAgentRequest request;
        request.projectID = text(test.requestProject);
        request.folder = text(test.requestFolder);
        model.appear(request, snapshot, test.board);
        EXPECT_EQ(model.projectID(), QString::fromUtf8(test.project)) << test.what;
        EXPECT_EQ(model.guessedProject(), text(test.guessed)) << test.what;
        EXPECT_EQ(model.folder(), QString::fromUtf8(test.folder)) << test.what;
    }

    // An empty board is no error on opening: the project stays empty and blocker() gives the
    // reason.
    Model empty(defaults);
    empty.appear({}, Snapshot(), {});
    EXPECT_EQ(empty.projectID(), QString());
    EXPECT_EQ(empty.blocker(Snapshot()), QStringLiteral("Agrega un proyecto primero."));
}

TEST_F(SheetModelTest, AppearingFillsPromptNameAccountAndPermissions)
{
    // A stored skip must not be taken up, which is why permissions() is expected to be empty
    // below.
    defaults.setString(NewAgentKeys::permissions, QStringLiteral("bypassPermissions"));
    NewAgentRequest request;
    request.prompt = QStringLiteral("revisa");
    request.name = QStringLiteral("Revisor");
    Model model(defaults);
    model.appear(request, snapshot, {});
    EXPECT_EQ(model.prompt(), QStringLiteral("revisa"));
    EXPECT_EQ(model.name(), QStringLiteral("Revisor"));
    // True because the request brought a name. The second model gets the same prompt without a
    // name and stays false.
    EXPECT_TRUE(model.more());
    EXPECT_EQ(model.accountID(), QStringLiteral("c1"));
    EXPECT_EQ(model.permissions(), QString());
    EXPECT_EQ(model.launchTitle(), QStringLiteral("Lanzar agente"));
    EXPECT_EQ(model.focus(), Model::Focus::order);

    request.name = QString();
    Model unnamed(defaults);
    unnamed.appear(request, snapshot, {});
    EXPECT_FALSE(unnamed.more());
}

// A chosen account or project the runner removes gives way to what the sheet would choose now,
// so that its chip never shows as chosen one that is not and the sheet can still launch; with
// nothing left to choose, launching says why.
TEST_F(SheetModelTest, AVanishedAccountOrProjectGivesWayToWhatTheRunnerHolds)
{
    Model model = opened(Agent::Kind::claude);
    // Added once the model is open, so c1 was its own pick and c3 is a deliberate one. Taking c3
    // out of the later snapshot then plays the runner removing it.
    snapshot.accounts.append(account("c3", std::nullopt, true));
    model.setAccountID(QStringLiteral("c3"));
    model.setFolder(QStringLiteral("api"));
    Snapshot later = snapshot;
    later.accounts.removeLast();
    later.projects.removeFirst(); // "web", the chosen one
    // One call has to repair three things: the account goes back to c1, the project to the first
    // one left, and the folder "api", chosen under "web", to the root.
    model.follow(later);
    EXPECT_EQ(model.accountID(), QStringLiteral("c1"));
    EXPECT_EQ(model.projectID(), later.projects.first().id);
    EXPECT_EQ(model.folder(), QString());
    EXPECT_TRUE(model.ready(later));

    // A signed-out account that is still there stays chosen.
    model.setAccountID(QStringLiteral("c2"));
    model.follow(later);
    EXPECT_EQ(model.accountID(), QStringLiteral("c2"));

    // Nothing left: nothing chosen, and launching says why.
    Snapshot bare = later;
    bare.accounts.clear();
    bare.projects.clear();
    model.follow(bare);
    EXPECT_EQ(model.accountID(), QString());
    EXPECT_EQ(model.projectID(), QString());
    EXPECT_FALSE(model.ready(bare));
    EXPECT_TRUE(model.blocker(bare).has_value());
}

// Signing in from the sheet's own prompt: the account the runner then reports signed in is the
// one chosen, as the picker that appears with it shows, and the sheet can launch.
TEST_F(SheetModelTest, AnAccountSignedInWhileTheSheetIsOpenIsChosen)
{
    snapshot.accounts = {account("c2", Account::Provider::claude, false)};
    Model model = opened(Agent::Kind::claude);
    // A signed-out account is not picked by the sheet itself, although one that the user picked
    // stays chosen, as c2 does in the test above.
    EXPECT_EQ(model.accountID(), QString());
    EXPECT_TRUE(model.showsSignIn(snapshot));

    Snapshot later = snapshot;
    later.accounts = {account("c2", Account::Provider::claude, true)};
    model.follow(later);
    EXPECT_EQ(model.accountID(), QStringLiteral("c2"));
    EXPECT_FALSE(model.showsSignIn(later));
    EXPECT_TRUE(model.ready(later));
}

TEST_F(SheetModelTest, OnlyAGuessedProjectMovesToTheNewestConversation)
{
    struct Case {
        const char *what;
        const char *requestProject;
        bool userChanged;
        // Handed on to newestConversationIn(). Once a status change has been seen, even a guessed
        // project stays where it is.
        bool statusSeen;
        const char *newest;
        const char *project;
    };
    // In the last row the newest conversation is in "web" while the user moved to "notes", so
    // ending in "notes" shows that the user's choice held.
    const Case cases[] = {
        {"guessed", nullptr, false, false, "notes", "notes"},
        {"after a status change", nullptr, false, true, "notes", "web"},
        {"to a project not on the board", nullptr, false, false, "gone", "web"},
        {"named by the request", "web", false, false, "notes", "web"},
        {"changed by the user", nullptr, true, false, "web", "notes"},
    };
    for (const Case &test : cases) {
        NewAgentRequest request;
        request.projectID = text(test.requestProject);
        Model model(defaults);
        model.appear(request, snapshot, {});
        // Set before the move so that its loss can be seen. The two rows that end in "notes", by
        // the guess and by the user's own change, must both come out with the root.
        model.setFolder(QStringLiteral("api"));
        if (test.userChanged)
            model.setProjectID(QStringLiteral("notes"), snapshot);
        model.newestConversationIn(QString::fromUtf8(test.newest), test.statusSeen, snapshot);
        EXPECT_EQ(model.projectID(), QString::fromUtf8(test.project)) << test.what;
        if (model.projectID() == u"notes") {
            EXPECT_EQ(model.folder(), QString()) << test.what;
        }
    }
}

TEST_F(SheetModelTest, ChangingKindKeepsOnlyWhatFitsTheNewKind)
{
    Model model = opened(Agent::Kind::claude);
    model.setPermissions(QStringLiteral("plan"));
    // Codex does not offer "plan", so the mode is dropped on the way there. "acceptEdits" below is
    // offered by both kinds and survives the way back.
    model.setKind(Agent::Kind::codex, snapshot);
    EXPECT_EQ(model.accountID(), QStringLiteral("x1"));
    EXPECT_EQ(model.permissions(), QString());

    model.setPermissions(QStringLiteral("acceptEdits"));
    model.setKind(Agent::Kind::claude, snapshot);
    EXPECT_EQ(model.accountID(), QStringLiteral("c1"));
    EXPECT_EQ(model.permissions(), QStringLiteral("acceptEdits"));

    // A terminal has no accounts: the choice is lost there, and the first account comes back.
    snapshot.accounts.append(account("c3", std::nullopt, true));
    model.setAccountID(QStringLiteral("c3"));
    // Setting the kind it already has must not reset the account to c1.
    model.setKind(Agent::Kind::claude, snapshot);
    EXPECT_EQ(model.accountID(), QStringLiteral("c3"));
    model.setKind(Agent::Kind::shell, snapshot);
    EXPECT_EQ(model.accountID(), QString());
    model.setKind(Agent::Kind::claude, snapshot);
    EXPECT_EQ(model.accountID(), QStringLiteral("c1"));
}

TEST_F(SheetModelTest, PickingAToolKeepsAValidOneAndRemembersIt)
{
    struct Case {
        const char *remembered;
        bool anyInstalled;
        const char *picked;
    };
    // A remembered tool that this board cannot run gives way: "aider" becomes "gemini", or
    // "custom" when the board has no list of tools. A remembered "custom" stands even though
    // "gemini" could be picked.
    const Case cases[] = {
        {"", true, "gemini"},       {"aider", true, "gemini"},  {"gemini", true, "gemini"},
        {"custom", true, "custom"}, {"aider", false, "custom"},
    };
    for (const Case &test : cases) {
        freshDefaults();
        defaults.setString(NewAgentKeys::cli, QString::fromUtf8(test.remembered));
        Snapshot board = snapshot;
        if (!test.anyInstalled)
            board.clis.reset();
        NewAgentRequest request;
        request.kind = Agent::Kind::cli;
        Model model(defaults);
        model.appear(request, board, {});
        EXPECT_EQ(model.cliID(), QString::fromUtf8(test.picked)) << test.remembered;
        // The replacement is stored as well, so opening the sheet is enough to correct a tool in
        // the defaults that no longer applies.
        EXPECT_EQ(defaults.string(NewAgentKeys::cli), QString::fromUtf8(test.picked)) << test.remembered;
        // string_view makes this compare the characters. Comparing the two char pointers directly
        // would compare addresses.
        EXPECT_EQ(model.focus(),
                  test.picked == std::string_view("custom") ? Model::Focus::command : Model::Focus::order);
    }

    freshDefaults();
    // Opened for a terminal the model holds no tool, so the change of kind has to make the pick
    // that appear() makes for a cli.
    Model switching = opened(Agent::Kind::shell);
    EXPECT_EQ(switching.cliID(), QString());
    switching.setKind(Agent::Kind::cli, snapshot);
    EXPECT_EQ(switching.cliID(), QStringLiteral("gemini"));
}

TEST_F(SheetModelTest, AnotherProjectKeepsOnlyAFolderItAlsoHas)
{
    Snapshot board = snapshot;
    // Gives "notes" an "api" but no "docs", the one difference the moves below depend on.
    board.projects[1].folders = QList<Folder>{{QStringLiteral("api"), std::nullopt}};
    Model model = opened(Agent::Kind::claude);
    model.setFolder(QStringLiteral("api"));
    model.setProjectID(QStringLiteral("notes"), board);
    EXPECT_EQ(model.folder(), QStringLiteral("api"));
    // Accepted although "notes" has no such folder. The check belongs to setProjectID(), against
    // the project being moved to, so "docs" stays on the way to "web" and is lost on the way back.
    model.setFolder(QStringLiteral("docs"));
    model.setProjectID(QStringLiteral("web"), board);
    EXPECT_EQ(model.folder(), QStringLiteral("docs"));
    model.setProjectID(QStringLiteral("notes"), board);
    EXPECT_EQ(model.folder(), QString());
}

TEST_F(SheetModelTest, ReadinessAndItsBlocker)
{
    struct Case {
        const char *what;
        Agent::Kind kind;
        std::function<void(Model &, Snapshot &)> edit;
        const char *blocker; // null: ready, "-": blocked without a text
    };
    const Case cases[] = {
        {"a signed-in Claude account", Agent::Kind::claude, {}, nullptr},
        {"no project, even for a terminal", Agent::Kind::shell,
         [](Model &model, Snapshot &board) { model.setProjectID(QStringLiteral("gone"), board); },
         "Agrega un proyecto primero."},
        {"the project disappeared", Agent::Kind::claude, [](Model &, Snapshot &board) { board.projects.removeFirst(); },
         "Agrega un proyecto primero."},
        {"a terminal needs only a project", Agent::Kind::shell, {}, nullptr},
        {"no account chosen", Agent::Kind::claude, [](Model &model, Snapshot &) { model.setAccountID({}); },
         "Elige una cuenta."},
        {"nobody signed in", Agent::Kind::codex,
         [](Model &model, Snapshot &board) {
             // Takes away x1, the only Codex account. The kind is set again afterwards so that the
             // model looks for an account and finds none. blocker() has no text for this;
             // showsSignIn() is the query that reports it.
             board.accounts.removeLast();
             model.setKind(Agent::Kind::codex, board);
         },
         "-"},
        {"an installed tool", Agent::Kind::cli, {}, nullptr},
        {"the tool was uninstalled", Agent::Kind::cli, [](Model &, Snapshot &board) { board.clis.reset(); },
         "Elige un CLI instalado."},
        {"a custom command of blanks", Agent::Kind::cli,
         [](Model &model, Snapshot &) {
             model.setCliID(NewAgentLaunch::custom);
             model.setCommand(QStringLiteral(" \t "));
         },
         "Escribe el comando que va a correr."},
        {"a custom command", Agent::Kind::cli,
         [](Model &model, Snapshot &) {
             model.setCliID(NewAgentLaunch::custom);
             // A line break alone is enough to be ready, while the spaces and tab of the row above
             // are not: the blanks that count as nothing here are spaces and tabs.
             model.setCommand(QStringLiteral("\n"));
         },
         nullptr},
    };
    for (const Case &test : cases) {
        freshDefaults();
        // A row edits its own copy, so an account or project removed in one is still there for the
        // next, whose model opens on the fixture's snapshot.
        Snapshot board = snapshot;
        Model model = opened(test.kind);
        if (test.edit)
            test.edit(model, board);
        EXPECT_EQ(model.ready(board), test.blocker == nullptr) << test.what;
        // Both null and "-" expect no text from blocker(). The check of ready() above is what
        // tells the two apart.
        const bool silent = !test.blocker || test.blocker == std::string_view("-");
        EXPECT_EQ(model.blocker(board), silent ? std::nullopt : text(test.blocker)) << test.what;
    }
}

TEST_F(SheetModelTest, TheSignInPromptAndTheSkipFollowTheKind)
{
    Snapshot nobody = snapshot;
    nobody.accounts.clear();
    Model model = opened(Agent::Kind::codex);
    // The answer goes by the snapshot passed in and not by the one the model opened on, so one
    // model answers for both boards.
    EXPECT_TRUE(model.showsSignIn(nobody));
    EXPECT_FALSE(model.showsSignIn(snapshot));
    EXPECT_EQ(model.signInText(), QStringLiteral("Inicia sesión en Codex primero."));

    model.setPermissions(QStringLiteral("bypassPermissions"));
    EXPECT_TRUE(model.skipping());
    EXPECT_EQ(model.launchTitle(), QStringLiteral("Lanzar sin permisos"));
    EXPECT_TRUE(model.permissionWarning().startsWith(QStringLiteral("Codex va a editar")));
    // The mode was set to skip, but a cli agent sends no permission mode, so neither skipping()
    // nor the launch title may speak of it any more.
    model.setKind(Agent::Kind::cli, snapshot);
    EXPECT_FALSE(model.skipping());
    EXPECT_FALSE(model.showsSignIn(nobody));
    EXPECT_EQ(model.launchTitle(), QStringLiteral("Lanzar agente"));
    model.setKind(Agent::Kind::shell, snapshot);
    EXPECT_EQ(model.title(), QStringLiteral("Nueva terminal"));
    EXPECT_EQ(model.launchTitle(), QStringLiteral("Abrir terminal"));
    EXPECT_FALSE(model.showsOrder());
}

TEST_F(SheetModelTest, KindsOfferCodexOnceAnyCodexAccountExists)
{
    Snapshot claudeOnly = snapshot;
    // Removes x1, which leaves no Codex account. Claude is then simply "Agente" and is called
    // "Claude Code" only when Codex stands beside it.
    claudeOnly.accounts.removeLast();
    EXPECT_EQ(labels(Model::kinds(claudeOnly)),
              (QStringList{QStringLiteral("claude=Agente"), QStringLiteral("cli=Otro CLI"),
                           QStringLiteral("shell=Terminal")}));
    // Signed out on purpose: the account only has to exist for Codex to be offered.
    claudeOnly.accounts.append(account("x2", Account::Provider::codex, false));
    EXPECT_EQ(labels(Model::kinds(claudeOnly)),
              (QStringList{QStringLiteral("claude=Claude Code"), QStringLiteral("codex=Codex"),
                           QStringLiteral("cli=Otro CLI"), QStringLiteral("shell=Terminal")}));
}

TEST_F(SheetModelTest, EffortsFollowTheCodexModelInTableOrder)
{
    const QStringList all{QStringLiteral("minimal"), QStringLiteral("low"),   QStringLiteral("medium"),
                          QStringLiteral("high"),    QStringLiteral("xhigh"), QStringLiteral("max")};
    Model model = opened(Agent::Kind::codex);
    // No Codex model narrows the choice yet, so the whole table is offered.
    EXPECT_EQ(ids(model.efforts(snapshot)), all);
    model.setKind(Agent::Kind::claude, snapshot);
    // mid(1) drops "minimal", the one effort of the table that Claude lacks.
    EXPECT_EQ(ids(model.efforts(snapshot)), all.mid(1));

    CodexModel fast;
    fast.id = QStringLiteral("fast");
    // Given in the reverse of the table's order, so the last check shows that the result is sorted
    // by the table and not by the model's own list.
    fast.efforts = {QStringLiteral("high"), QStringLiteral("minimal")};
    CodexModel usual;
    usual.id = QStringLiteral("usual");
    usual.efforts = {QStringLiteral("medium")};
    // While no model is chosen, the one marked as default decides the efforts, here "usual" with
    // only "medium", although "fast" comes first in the list.
    usual.isDefault = true;
    snapshot.codexModels = QList<CodexModel>{fast, usual};
    model.setKind(Agent::Kind::codex, snapshot);
    EXPECT_EQ(ids(model.efforts(snapshot)), QStringList{QStringLiteral("medium")});
    model.setModel(QStringLiteral("fast"));
    EXPECT_EQ(ids(model.efforts(snapshot)), (QStringList{QStringLiteral("minimal"), QStringLiteral("high")}));
}

TEST_F(SheetModelTest, TheBranchNoteNamesWhereTheAgentWorks)
{
    Model model = opened(Agent::Kind::claude);
    EXPECT_EQ(model.branchNote(snapshot), QStringLiteral("Trabajará en main, la rama actual."));
    model.setFolder(QStringLiteral("api"));
    EXPECT_EQ(model.branchNote(snapshot), QStringLiteral("Trabajará en dev, la rama actual."));
    EXPECT_TRUE(model.isRepo(snapshot));
    model.setFolder(QStringLiteral("docs"));
    // Not a repository, yet the note is still its general sentence. isRepo() is what tells this
    // folder from one whose branch is unknown.
    EXPECT_EQ(model.branchNote(snapshot), QStringLiteral("Trabajará en la rama actual."));
    EXPECT_FALSE(model.isRepo(snapshot));
    // A folder the project does not have counts as no repository and has no branch. It must not
    // fall back to the project's own "main".
    model.setFolder(QStringLiteral("gone"));
    EXPECT_FALSE(model.isRepo(snapshot));
    EXPECT_EQ(model.currentBranch(snapshot), std::nullopt);

    model.setWorktree(true);
    // Letters are lowered, each run of other signs becomes one dash and none is left at the ends,
    // which gives "fix-login-beta".
    model.setName(QStringLiteral("Fix: login (beta)!"));
    EXPECT_EQ(model.branchNote(snapshot), QStringLiteral("Creará la rama corvane/fix-login-beta en una copia aparte."));
    // Without a name the note shows "nombre" in its place, so the sentence still reads as a
    // branch.
    model.setName(QString());
    EXPECT_EQ(model.branchNote(snapshot), QStringLiteral("Creará la rama corvane/nombre en una copia aparte."));
    // setWorktree() stored the choice, so a new model on the same defaults starts with it, with no
    // launch in between.
    EXPECT_TRUE(Model(defaults).worktree());
}

// The runner gives a copy the branch the note names, adding "-2", "-3"… only when that branch
// exists: the note names the branch it will really be, as far as the project's agents show.
TEST_F(SheetModelTest, TheBranchNoteNamesTheBranchTheRunnerWillMake)
{
    Model model = opened(Agent::Kind::claude);
    model.setWorktree(true);
    model.setName(QStringLiteral("Impresor añadido"));
    // Reads the snapshot anew at each call, so the edits to the agents below change the answer
    // while the model stays untouched.
    const auto note = [&] { return model.branchNote(snapshot).toStdString(); };
    EXPECT_EQ(note(), "Creará la rama corvane/impresor-añadido en una copia aparte.");

    // The bare name is now taken and the note moves to "-2"; with "-2" taken as well, it moves to
    // "-3".
    snapshot.agents[0].worktree = Agent::Worktree{QStringLiteral("/w/1"), QStringLiteral("corvane/impresor-añadido")};
    EXPECT_EQ(note(), "Creará la rama corvane/impresor-añadido-2 en una copia aparte.");
    snapshot.agents[1].worktree = Agent::Worktree{QStringLiteral("/w/2"), QStringLiteral("corvane/impresor-añadido-2")};
    EXPECT_EQ(note(), "Creará la rama corvane/impresor-añadido-3 en una copia aparte.");
    // Another project's branches live in another repository.
    snapshot.agents[0].projectId = QStringLiteral("notes");
    EXPECT_EQ(note(), "Creará la rama corvane/impresor-añadido en una copia aparte.");
}

TEST_F(SheetModelTest, SlugsKeepLettersAndNumbersOfAnyScript)
{
    // An empty name gives the placeholder, but a name made only of signs gives an empty slug: the
    // fallback goes by the name and not by the result. Lowering reaches past ASCII, as from Ü to
    // ü. The letter in the last row takes two UTF-16 units in a QString, and neither is a letter
    // by itself, so the text has to be read by code points.
    const std::pair<const char *, const char *> cases[] = {
        {"Fix: login (beta)!", "fix-login-beta"},
        {"", "nombre"},
        {" !! ", ""},
        {"Añadir ÜBER v2", "añadir-über-v2"},
        {"日本 語", "日本-語"},
        {"𝐀b--c", "𝐀b-c"}, // a letter outside the basic plane stays whole
    };
    for (const auto &[name, slug] : cases)
        EXPECT_EQ(branchSlug(QString::fromUtf8(name)), QString::fromUtf8(slug)) << name;
}

TEST(SheetLayout, SectionsFitTheScreen)
{
    // The height grows more slowly than the screen: from 700 to 1000 the screen gains 300 and the
    // sections 180. nullopt stands for a screen of unknown height, which still gets a usable 540.
    const std::pair<std::optional<int>, int> cases[] = {{700, 440}, {400, 240}, {1000, 620}, {std::nullopt, 540}};
    // A failure on the row without a screen prints -1.
    for (const auto &[screen, height] : cases)
        EXPECT_EQ(sectionsMaxHeight(screen), height) << screen.value_or(-1);
}

} // namespace
