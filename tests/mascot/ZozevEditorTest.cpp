/*
 * Drives the agent editor and its run settings on a store connected to a fake runner, and compares
 * the exact requests that come out. A test puts an agent in the store through a snapshot, opens
 * the editor on its id, types or clicks, then reads what the runner got. Closing sends only the
 * texts that differ from the store's agent, and a newer snapshot refreshes the texts the user left
 * alone. Recorded requests pile up, so tests with several steps clear them in between.
 */
#include "Render.h"
#include "StoreFixture.h"

#include "mascot/AgentWork.h"
#include "mascot/ZozevEditor.h"
#include "support/FakeRunner.h"
#include "ui/FormTextField.h"
#include "ui/SelectMenu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace {

// Replaces a field's text as a user does: everything selected, then typed over (ASCII keys only).
void typeOver(QWidget *field, const QString &text)
{
    field->setFocus();
    // The field must be one of these two types, since the second cast is used without a check.
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->selectAll();
    else
        qobject_cast<QPlainTextEdit *>(field)->selectAll();
    // Typing an empty text presses no key and would leave the selected text in place, so clearing
    // needs Delete.
    if (text.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, text);
}

class ZozevEditorTest : public StoreTest {
protected:
    ZozevEditorTest()
    {
        // Done before any test body runs, so that what the store sends reaches the fake runner.
        store->setEndpoint(runner.endpoint());
        store->setPhase(Phase::ready());
    }

    Agent shown(Agent::Kind kind = Agent::Kind::claude)
    {
        Agent a = test::agent(QStringLiteral("a1"), Status::ready);
        a.kind = kind;
        a.name = QStringLiteral("Ana");
        a.role = QStringLiteral("revisor");
        // In lower case, while the swatches are named in upper case: the swatch test needs the
        // difference.
        a.color = QStringLiteral("#5fe0b5");
        store->apply(snapshotOf({a}));
        return a;
    }

    // "METHOD path body" of what the runner got, once every request sent so far is answered.
    QStringList sent()
    {
        // A failed wait marks the test as failed but does not stop it, so the list still shows
        // what had arrived.
        EXPECT_TRUE(runner.waitForAnswers());
        QStringList list;
        for (const RecordedRequest &request : runner.requests())
            list << QString::fromLatin1(request.method) + u' ' + request.path + u' ' + QString::fromUtf8(request.body);
        return list;
    }

    FakeRunner runner;
};

TEST(ZozevEditorChanges, OnlyWhatDiffersIsSent)
{
    Agent a;
    a.name = QStringLiteral("Ana");
    a.role = QStringLiteral("revisor");
    using Changes = ZozevEditor::Changes;
    struct Row {
        const char *name, *role, *instructions;
        Changes changes;
    };
    // In the expected changes an unset field means "leave it" and an empty string means "clear
    // it". So an emptied role is sent as "", while blank instructions equal the agent's unset ones
    // and send nothing. Names lose spaces and tabs at the ends but keep line breaks; roles and
    // instructions lose both.
    const Row table[] = {
        {"Ana", "revisor", "", {}},
        {" Ana\t", " revisor\n", " \n", {}},
        {"", "revisor", "", {}}, // a cleared name is never sent
        {"Bea ", "revisor", "", {u"Bea"_qs, {}, {}}},
        {"Ana\n", "revisor", "", {u"Ana\n"_qs, {}, {}}}, // line breaks stay in a name
        {"Ana", "", "", {{}, u""_qs, {}}},
        {"Ana", "revisor", " usa español ", {{}, {}, u"usa español"_qs}},
    };
    for (const Row &row : table)
        EXPECT_EQ(ZozevEditor::changes(a, QString::fromUtf8(row.name), QString::fromUtf8(row.role),
                                       QString::fromUtf8(row.instructions)),
                  row.changes)
            << row.name << "|" << row.role << "|" << row.instructions;
}

TEST_F(ZozevEditorTest, OpeningAndClosingWithoutEditsSendsNothing)
{
    shown();
    ZozevEditor editor(*store, QStringLiteral("a1"));
    // reject() sends pending edits too, as the test that clears the role shows, so silence here
    // means that no difference was found.
    editor.reject();
    EXPECT_TRUE(sent().isEmpty());
}

// Return in the name, role or instructions field sends what changed once and leaves the sheet
// open: it does not also press "Listo", whose closing would send the same again before the runner
// could answer.
TEST_F(ZozevEditorTest, ReturnInAnyTextSendsOnceAndKeepsTheSheetOpen)
{
    const Agent a = shown();
    const struct {
        std::function<QWidget *(ZozevEditor &)> field;
        QString request;
    } fields[] = {
        {[](ZozevEditor &e) -> QWidget * { return e.nameField(); }, u"PATCH api/agents/a1 {\"name\":\"Bea\"}"_qs},
        {[](ZozevEditor &e) -> QWidget * { return e.roleField(); }, u"PATCH api/agents/a1 {\"role\":\"Bea\"}"_qs},
        {[](ZozevEditor &e) -> QWidget * { return e.instructionsField(); },
         u"PATCH api/agents/a1 {\"instructions\":\"Bea\"}"_qs}};
    // No snapshot is applied in the loop, so the store's agent keeps its first values and each
    // field starts from the same state.
    for (const auto &each : fields) {
        ZozevEditor editor(*store, a.id);
        // The sheet has to be on screen, or isVisible() below could not tell whether Return closed
        // it.
        editor.show();
        QApplication::processEvents();
        QWidget *field = each.field(editor);
        typeOver(field, QStringLiteral("Bea"));
        // Qt passes a key press that the field ignores on to its parents, up to the dialog, where
        // Return would press the default button. The field has to accept the press for the sheet
        // to stay open.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &press);
        EXPECT_EQ(sent(), QStringList({each.request}));
        EXPECT_TRUE(editor.isVisible()) << each.request.toStdString();
        // Closing with the runner's values back sends nothing more.
        typeOver(editor.nameField(), a.name);
        typeOver(editor.roleField(), a.role.value_or(QString()));
        typeOver(editor.instructionsField(), a.instructions.value_or(QString()));
        // Drops the request that Return sent, so that only what closing sends is counted.
        runner.clearRequests();
        editor.reject();
        EXPECT_TRUE(sent().isEmpty());
    }
}

TEST_F(ZozevEditorTest, ClosingAfterReturnSendsTheRenameAgainUntilTheSnapshotHasIt)
{
    const Agent a = shown();
    ZozevEditor editor(*store, a.id);
    typeOver(editor.nameField(), QStringLiteral("Bea"));
    emit editor.nameField()->returnPressed();
    EXPECT_EQ(sent(), QStringList({u"PATCH api/agents/a1 {\"name\":\"Bea\"}"_qs}));
    runner.clearRequests();
    // The runner's answer does not change the store's agent, only a snapshot does. The name there
    // is still "Ana", so "Bea" differs again and goes out a second time.
    editor.accept();
    EXPECT_EQ(sent(), QStringList({u"PATCH api/agents/a1 {\"name\":\"Bea\"}"_qs}));

    Agent renamed = a;
    renamed.name = QStringLiteral("Bea");
    store->apply(snapshotOf({renamed}));
    // A new editor starts from the renamed agent, so its field already holds "Bea" and closing
    // finds no difference.
    ZozevEditor again(*store, a.id);
    runner.clearRequests();
    again.accept();
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(ZozevEditorTest, ClearingTheRoleSendsAnEmptyRoleAndNoInstructions)
{
    shown();
    ZozevEditor editor(*store, QStringLiteral("a1"));
    // The agent had the role "revisor", so the empty text is a change. Its instructions were unset
    // and the field was left empty, so they stay out of the request.
    typeOver(editor.roleField(), QString());
    editor.reject();
    EXPECT_EQ(sent(), QStringList({u"PATCH api/agents/a1 {\"role\":\"\"}"_qs}));
}

TEST_F(ZozevEditorTest, ASwatchSendsItsColourAtOnceAndALowerCaseColourIsSelected)
{
    shown();
    ZozevEditor editor(*store, QStringLiteral("a1"));
    auto *mint = editor.findChild<QAbstractButton *>(QStringLiteral("#5FE0B5"));
    auto *blue = editor.findChild<QAbstractButton *>(QStringLiteral("#7EA6FF"));
    ASSERT_TRUE(mint && blue);
    // The agent's colour is "#5fe0b5" and the swatch is "#5FE0B5", so the match has to ignore
    // case.
    EXPECT_TRUE(mint->isChecked());
    EXPECT_FALSE(blue->isChecked());
    EXPECT_EQ(blue->toolTip(), u"Azul"_qs);
    mint->click(); // already the agent's: sent all the same
    EXPECT_EQ(sent(), QStringList({u"PATCH api/agents/a1 {\"color\":\"#5FE0B5\"}"_qs}));
    // A click on the checked swatch must not uncheck it, or no colour would show as selected.
    EXPECT_TRUE(mint->isChecked());
}

TEST_F(ZozevEditorTest, WhatEachKindShows)
{
    struct Row {
        Agent::Kind kind;
        bool role, instructions, work;
    };
    const Row table[] = {{Agent::Kind::shell, false, false, false},
                         {Agent::Kind::cli, true, false, false},
                         {Agent::Kind::claude, true, true, true},
                         {Agent::Kind::codex, true, true, true}};
    for (const Row &row : table) {
        shown(row.kind);
        ZozevEditor editor(*store, QStringLiteral("a1"));
        // A kind without a field gives a null pointer from its accessor, so code that handles
        // every kind must check before using it.
        EXPECT_EQ(editor.roleField() != nullptr, row.role) << int(row.kind);
        EXPECT_EQ(editor.instructionsField() != nullptr, row.instructions) << int(row.kind);
        EXPECT_EQ(editor.findChild<AgentWork *>() != nullptr, row.work) << int(row.kind);
        runner.clearRequests();
    }
}

// While the editor is open the runner renames the agent and gives it a role and instructions: the
// texts the user left show the runner's, and only what the user typed is sent, on "Listo" or on
// Escape alike.
TEST_F(ZozevEditorTest, TheRunnersChangesShowInTheTextsLeftAndOnlyTypedOnesAreSent)
{
    for (const bool done : {true, false}) {
        const Agent a = shown();
        ZozevEditor editor(*store, a.id);
        editor.show();
        Agent changed = a;
        changed.name = QStringLiteral("Clara");
        changed.role = QStringLiteral("arquitecta");
        changed.instructions = QStringLiteral("responde en español");
        store->apply(snapshotOf({changed}));
        // The test waits instead of comparing at once, so the editor is free to follow the
        // snapshot a little later.
        ASSERT_TRUE(waitUntil([&] { return editor.nameField()->text() == u"Clara"; }));
        EXPECT_EQ(editor.instructionsField()->toPlainText(), u"responde en español"_qs);
        typeOver(editor.roleField(), QStringLiteral("revisora"));
        runner.clearRequests();
        // The name and instructions now equal the store's agent and drop out; only "revisora"
        // differs, from "arquitecta". Comparing with the agent as it was on opening would send
        // "Clara" back as if the user had typed it.
        if (done)
            editor.accept();
        else
            QTest::keyClick(&editor, Qt::Key_Escape);
        EXPECT_EQ(sent(), QStringList({u"PATCH api/agents/a1 {\"role\":\"revisora\"}"_qs}))
            << (done ? "Listo" : "Escape");
    }
}

// An agent that leaves the board takes its editor with it: what was typed for it goes nowhere.
TEST_F(ZozevEditorTest, AnAgentThatGoesClosesItsEditorAndNothingIsSent)
{
    shown();
    ZozevEditor editor(*store, QStringLiteral("a1"));
    editor.show();
    typeOver(editor.instructionsField(), QStringLiteral("responde breve"));
    runner.clearRequests();
    store->apply(snapshotOf({}));
    EXPECT_TRUE(waitUntil([&] { return !editor.isVisible(); }));
    // A second close, with the typed text never sent, must stay silent as well.
    editor.reject();
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(ZozevEditorTest, RunSettingsChoicesAreRequests)
{
    Agent a = test::agent(QStringLiteral("a1"), Status::working);
    a.model = QStringLiteral("opus");
    Snapshot snapshot = snapshotOf({a});
    store->apply(snapshot);
    AgentWork work(*store, a.id);
    const QList<SelectMenu *> menus = work.menus();
    // Menus are reached by position: 1 is the model, 2 the effort and 3 the permission mode, so a
    // new order in AgentWork breaks the lines below.
    ASSERT_EQ(menus.size(), 4);
    EXPECT_EQ(menus[1]->currentLabel(), u"Opus"_qs);
    EXPECT_EQ(menus[3]->currentLabel(), u"Preguntar"_qs);
    emit menus[1]->activated(u"opus"_qs); // unchanged: nothing
    emit menus[1]->activated(u"sonnet"_qs);
    emit menus[2]->activated(u"high"_qs);
    emit menus[3]->activated(u"plan"_qs);
    EXPECT_EQ(sent(),
              QStringList({u"POST api/agents/a1/model {\"value\":\"sonnet\"}"_qs,
                           u"POST api/agents/a1/effort {\"value\":\"high\"}"_qs,
                           u"POST api/agents/a1/mode {\"value\":\"plan\"}"_qs}));
    // Until a snapshot brings the new value, the menu shows the reported one.
    EXPECT_EQ(menus[1]->currentLabel(), u"Opus"_qs);

    // Skipping permissions asks first; a refusal sends nothing.
    runner.clearRequests();
    // The request depends on the answer to the store's confirmation, so nothing may go out while
    // it is pending.
    emit menus[3]->activated(RunChoices::bypass);
    EXPECT_TRUE(store->confirming.peek().has_value());
    store->confirming.peek()->answer(false);
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(ZozevEditorTest, Pictures)
{
    for (const bool dark : {false, true}) {
        shown();
        ZozevEditor editor(*store, QStringLiteral("a1"));
        // Set directly because typeOver handles only ASCII keys and this text has accents.
        editor.instructionsField()->setPlainText(
            QStringLiteral("Responde en español.\nNo toques la base de producción."));
        // Fits the sheet to its contents before the picture is taken.
        editor.adjustSize();
        shot(&editor, dark, QStringLiteral("profile-editor"));
        runner.clearRequests();
    }
}

} // namespace
