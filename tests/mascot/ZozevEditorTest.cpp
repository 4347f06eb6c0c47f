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

#include <functional>

using namespace corvane;
using namespace corvane::test;

namespace {

class ZozevEditorTest : public StoreTest {
protected:
    ZozevEditorTest()
    {
        store->setEndpoint(runner.endpoint());
        store->setPhase(Phase::ready());
    }

    Agent shown(Agent::Kind kind = Agent::Kind::claude)
    {
        Agent a = test::agent(QStringLiteral("a1"), Status::ready);
        a.kind = kind;
        a.name = QStringLiteral("Ana");
        a.role = QStringLiteral("revisor");
        a.color = QStringLiteral("#5fe0b5");
        store->apply(snapshotOf({a}));
        return a;
    }

    // "METHOD path body" of what the runner got, once every request sent so far is answered.
    QStringList sent()
    {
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
    for (const auto &each : fields) {
        ZozevEditor editor(*store, a.id);
        editor.show();
        QApplication::processEvents();
        QWidget *field = each.field(editor);
        if (auto *line = qobject_cast<QLineEdit *>(field))
            line->setText(QStringLiteral("Bea"));
        else
            qobject_cast<QPlainTextEdit *>(field)->setPlainText(QStringLiteral("Bea"));
        field->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &press);
        EXPECT_EQ(sent(), QStringList({each.request}));
        EXPECT_TRUE(editor.isVisible()) << each.request.toStdString();
        // Closing with the runner's values back sends nothing more.
        editor.nameField()->setText(a.name);
        editor.roleField()->setText(a.role.value_or(QString()));
        editor.instructionsField()->setPlainText(a.instructions.value_or(QString()));
        runner.clearRequests();
        editor.reject();
        EXPECT_TRUE(sent().isEmpty());
    }
}

TEST_F(ZozevEditorTest, ClosingAfterReturnSendsTheRenameAgainUntilTheSnapshotHasIt)
{
    const Agent a = shown();
    ZozevEditor editor(*store, a.id);
    editor.nameField()->setText(QStringLiteral("Bea"));
    emit editor.nameField()->returnPressed();
    EXPECT_EQ(sent(), QStringList({u"PATCH api/agents/a1 {\"name\":\"Bea\"}"_qs}));
    runner.clearRequests();
    editor.accept();
    EXPECT_EQ(sent(), QStringList({u"PATCH api/agents/a1 {\"name\":\"Bea\"}"_qs}));

    Agent renamed = a;
    renamed.name = QStringLiteral("Bea");
    store->apply(snapshotOf({renamed}));
    ZozevEditor again(*store, a.id);
    runner.clearRequests();
    again.accept();
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(ZozevEditorTest, ClearingTheRoleSendsAnEmptyRoleAndNoInstructions)
{
    shown();
    ZozevEditor editor(*store, QStringLiteral("a1"));
    editor.roleField()->clear();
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
    EXPECT_TRUE(mint->isChecked());
    EXPECT_FALSE(blue->isChecked());
    EXPECT_EQ(blue->toolTip(), u"Azul"_qs);
    mint->click(); // already the agent's: sent all the same
    EXPECT_EQ(sent(), QStringList({u"PATCH api/agents/a1 {\"color\":\"#5FE0B5\"}"_qs}));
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
        EXPECT_EQ(editor.roleField() != nullptr, row.role) << int(row.kind);
        EXPECT_EQ(editor.instructionsField() != nullptr, row.instructions) << int(row.kind);
        EXPECT_EQ(editor.findChild<AgentWork *>() != nullptr, row.work) << int(row.kind);
        runner.clearRequests();
    }
}

TEST_F(ZozevEditorTest, AnAgentThatVanishesEmptiesThePanelAndStillSavesAgainstItsLastValues)
{
    shown();
    ZozevEditor editor(*store, QStringLiteral("a1"));
    editor.instructionsField()->setPlainText(QStringLiteral("responde en español"));
    store->apply(snapshotOf({}));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor.findChild<AgentWork *>()->parentWidget()->isHidden());
    editor.reject();
    EXPECT_EQ(sent(), QStringList({u"PATCH api/agents/a1 {\"instructions\":\"responde en español\"}"_qs}));
}

TEST_F(ZozevEditorTest, RunSettingsChoicesAreRequests)
{
    Agent a = test::agent(QStringLiteral("a1"), Status::working);
    a.model = QStringLiteral("opus");
    Snapshot snapshot = snapshotOf({a});
    store->apply(snapshot);
    AgentWork work(*store, a.id);
    const QList<SelectMenu *> menus = work.menus();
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
        editor.instructionsField()->setPlainText(
            QStringLiteral("Responde en español.\nNo toques la base de producción."));
        editor.adjustSize();
        shot(&editor, dark, QStringLiteral("profile-editor"));
        runner.clearRequests();
    }
}

} // namespace
