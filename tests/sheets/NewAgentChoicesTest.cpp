/*
 * Checks the option lists and Spanish texts that the new-agent sheet derives from a snapshot and
 * its model. A test opens a model on one of the fixture's projects, sets choices on it or edits
 * the snapshot, then compares what NewAgentChoices returns. Option lists are flattened to strings
 * so that a whole picker is compared in one step. The tables pair kinds of agent with folders that
 * are or are not repositories, because the texts on copies and branches depend on both.
 */
#include "SheetFixture.h"
#include "link/Names.h"

#include "sheets/NewAgentChoices.h"
#include "sheets/NewAgentSheetModel.h"

using namespace corvane;
using namespace corvane::test;

namespace {

// Writes an option as value=label, so an entry with an empty value shows as a leading "=", as in
// "=Los de la cuenta". The order is kept, so a list in another order fails too.
QStringList pairs(const std::vector<ChoiceOption> &options)
{
    QStringList list;
    for (const ChoiceOption &option : options)
        list << option.value.toString() + u'=' + option.label;
    return list;
}

class NewAgentChoicesTest : public SheetFixture {
protected:
    // Sends a request through appear() with an empty board context. It reads the snapshot at the
    // time of the call, so edits that should affect the opening must come first. A null folder
    // leaves the request's folder unset, which is not the same as an empty one.
    NewAgentSheetModel opened(Agent::Kind kind, const char *project = "web", const char *folder = nullptr)
    {
        NewAgentSheetModel model(defaults);
        NewAgentRequest request;
        request.kind = kind;
        request.projectID = QString::fromLatin1(project);
        if (folder)
            request.folder = QString::fromLatin1(folder);
        model.appear(request, snapshot, {});
        return model;
    }
};

TEST_F(NewAgentChoicesTest, PermissionModesLeavePlanningOutForCodex)
{
    const QStringList claude{u"=Los de la cuenta"_qs, u"default=Preguntar"_qs, u"acceptEdits=Aceptar ediciones"_qs,
                             u"plan=Planear"_qs,      u"auto=Automático"_qs,   u"bypassPermissions=Omitir permisos"_qs};
    EXPECT_EQ(pairs(NewAgentChoices::permissionModes(Agent::Kind::claude)), claude);
    QStringList codex = claude;
    // Index 3 is "plan". The Codex list is Claude's without that entry, the rest in the same
    // order.
    codex.removeAt(3);
    EXPECT_EQ(pairs(NewAgentChoices::permissionModes(Agent::Kind::codex)), codex);

    EXPECT_EQ(NewAgentChoices::permissionsName(u"bypassPermissions"_qs), u"Omitir permisos"_qs);
    EXPECT_EQ(NewAgentChoices::permissionsName(QString()), u"Los de la cuenta"_qs);
    // An unknown mode reads like an empty one, as the account's own, and its raw word is not
    // shown.
    EXPECT_EQ(NewAgentChoices::permissionsName(u"yolo"_qs), u"Los de la cuenta"_qs);
}

TEST_F(NewAgentChoicesTest, TheSummaryNamesWhatTheClosedOptionsHold)
{
    struct Case {
        Agent::Kind kind;
        const char *project;
        const char *folder;
        const char *name;
        bool worktree;
        const char *permissions;
        QString summary;
    };
    // The parts come in a fixed order, name, copy or branch, then permissions, joined by " · ". A
    // shell shows only its name even with the copy asked for, and a cli leaves permissions out
    // even with "plan" set.
    const Case cases[] = {
        {Agent::Kind::shell, "web", nullptr, "", false, "", QString()},
        {Agent::Kind::shell, "web", nullptr, "caja", true, "", Names::inLine(u"caja"_qs)},
        {Agent::Kind::cli, "web", nullptr, "", false, "plan", u"Rama actual"_qs},
        {Agent::Kind::claude, "web", nullptr, "", false, "", u"Rama actual · Permisos: Los de la cuenta"_qs},
        {Agent::Kind::claude, "web", nullptr, "fix", true, "plan",
         Names::inLine(u"fix"_qs) + u" · Copia aislada · Permisos: Planear"_qs},
        // Not a repository: no copy and no branch to speak of.
        {Agent::Kind::codex, "notes", nullptr, "", true, "bypassPermissions", u"Permisos: Omitir permisos"_qs},
        {Agent::Kind::claude, "web", "docs", "", true, "auto", u"Permisos: Automático"_qs},
    };
    for (const Case &c : cases) {
        NewAgentSheetModel model = opened(c.kind, c.project, c.folder);
        model.setName(QString::fromUtf8(c.name));
        // Set as the row says even where no copy can be made, so the rows on "notes" and "docs"
        // show that the summary goes by the repository and not by the bare setting.
        model.setWorktree(c.worktree);
        model.setPermissions(QString::fromLatin1(c.permissions));
        EXPECT_EQ(NewAgentChoices::optionsSummary(model, snapshot), c.summary) << c.name << " " << c.project;
    }
}

TEST_F(NewAgentChoicesTest, TheBranchLabelFollowsTheCopyAndTheRepository)
{
    struct Case {
        Agent::Kind kind;
        const char *project;
        const char *folder;
        bool worktree;
        // nullopt expects no label at all, which is different from an empty one.
        std::optional<QString> label;
    };
    // A status without a branch is not the same as no status. "bare" counts as a repository and
    // gets the general sentence, while "docs" gets no label.
    snapshot.projects[0].folders->append({u"bare"_qs, RepoStatus{}});
    const Case cases[] = {
        {Agent::Kind::claude, "web", nullptr, false, u"Trabajará en "_qs + Names::inLine(u"main"_qs)},
        {Agent::Kind::claude, "web", "api", false, u"Trabajará en "_qs + Names::inLine(u"dev"_qs)},
        {Agent::Kind::cli, "web", nullptr, true, u"Copia aislada con rama propia"_qs},
        {Agent::Kind::claude, "web", "bare", false, u"Trabajará en la rama actual."_qs},
        {Agent::Kind::shell, "web", nullptr, false, std::nullopt},
        {Agent::Kind::claude, "web", "docs", false, std::nullopt},
        {Agent::Kind::claude, "notes", nullptr, false, std::nullopt},
    };
    for (const Case &c : cases) {
        NewAgentSheetModel model = opened(c.kind, c.project, c.folder);
        model.setWorktree(c.worktree);
        // Streaming a null char pointer is undefined behaviour, hence the empty string for rows
        // without a folder.
        EXPECT_EQ(NewAgentChoices::branchLabel(model, snapshot), c.label)
            << c.project << " " << (c.folder ? c.folder : "");
    }
}

TEST_F(NewAgentChoicesTest, PickersOfferTheSnapshotsChoicesAfterTheirDefault)
{
    const NewAgentSheetModel claude = opened(Agent::Kind::claude);
    EXPECT_EQ(pairs(NewAgentChoices::models(Agent::Kind::claude, snapshot)),
              (QStringList{u"=Modelo por defecto"_qs, u"fable=Fable"_qs, u"opus=Opus"_qs, u"sonnet=Sonnet"_qs,
                           u"haiku=Haiku"_qs}));
    EXPECT_EQ(pairs(NewAgentChoices::models(Agent::Kind::codex, snapshot)), QStringList{u"=Modelo por defecto"_qs});
    // No default entry here, unlike the pickers around it: the list starts at a real account. The
    // Codex account of the same snapshot is left out for a Claude agent.
    EXPECT_EQ(pairs(NewAgentChoices::accounts(claude, snapshot)), QStringList{u"c1=C1"_qs});
    EXPECT_EQ(pairs(NewAgentChoices::efforts(claude, snapshot)).first(), u"=Esfuerzo por defecto"_qs);
    EXPECT_EQ(pairs(NewAgentChoices::folders(claude, snapshot)),
              (QStringList{u"=Raíz del proyecto"_qs, u"api=api"_qs, u"docs=docs"_qs}));
    // For "notes" the list is empty, without even the entry for the root.
    EXPECT_TRUE(NewAgentChoices::folders(opened(Agent::Kind::claude, "notes"), snapshot).empty());

    EXPECT_EQ(pairs(NewAgentChoices::clis(snapshot)), (QStringList{u"gemini="_qs, u"custom=Comando propio…"_qs}));
    // With the optional list gone altogether, the custom command remains, so there is still
    // something to pick.
    snapshot.clis.reset();
    EXPECT_EQ(pairs(NewAgentChoices::clis(snapshot)), QStringList{u"custom=Comando propio…"_qs});
}

TEST_F(NewAgentChoicesTest, OtherToolsAreExplainedByWhatTheRunnerKnows)
{
    NewAgentSheetModel model = opened(Agent::Kind::cli);
    const QString shorter =
        u"Corre en su terminal. Corvane ve si trabaja o te espera por lo que muestra; su cuenta, su "
        u"modelo y sus permisos se manejan en el CLI."_qs;
    // appear() picked this tool by itself. The notes below depend on it, so it is checked first.
    EXPECT_EQ(model.cliID(), u"gemini"_qs);
    EXPECT_EQ(NewAgentChoices::cliNote(model, snapshot), shorter);
    (*snapshot.clis)[1].resume = true;
    // Entry 1 of the list is the tool the model has picked, so its resume flag alone adds the
    // sentence about the last conversation.
    EXPECT_TRUE(NewAgentChoices::cliNote(model, snapshot).contains(u"retoma su última conversación"_qs));
    model.setCliID(u"custom"_qs);
    // "custom" is not the tool whose flag was set, so the note is the short one again although
    // resume is still true on entry 1.
    EXPECT_EQ(NewAgentChoices::cliNote(model, snapshot), shorter);

    // There is no text while a tool is installed. Clearing the path of entry 1 below leaves none,
    // and the text then names both registered tools, installed or not.
    EXPECT_EQ(NewAgentChoices::noCliText(snapshot), std::nullopt);
    (*snapshot.clis)[0].name = u"Aider"_qs;
    (*snapshot.clis)[1].name = u"Gemini"_qs;
    (*snapshot.clis)[1].path.reset();
    EXPECT_EQ(NewAgentChoices::noCliText(snapshot),
              u"No encontré otros CLIs instalados. Corvane reconoce Aider y Gemini; instala uno o escribe tu propio "
              u"comando."_qs);
    // With no tool registered at all there is no list to name.
    snapshot.clis = QList<CliInfo>();
    EXPECT_EQ(NewAgentChoices::noCliText(snapshot),
              u"No encontré otros CLIs instalados. Instala uno o escribe tu propio comando."_qs);
    EXPECT_EQ(spanishList({u"a"_qs, u"b"_qs, u"c"_qs}), u"a, b y c"_qs);
}

} // namespace
