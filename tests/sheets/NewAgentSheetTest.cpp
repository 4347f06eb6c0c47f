#include "Render.h"
#include "StoreFixture.h"

#include "platform/Defaults.h"
#include "sheets/NewAgentSections.h"
#include "sheets/NewAgentSheet.h"
#include "sheets/StartersSection.h"
#include "support/AnimationClock.h"
#include "support/FakeRunner.h"
#include "support/TextCheck.h"
#include "support/Wait.h"
#include "ui/Arrival.h"
#include "ui/ChipPicker.h"
#include "ui/Motion.h"
#include "ui/PillButton.h"
#include "ui/PillPicker.h"
#include "ui/PillToggle.h"
#include "ui/SheetScaffold.h"
#include "ui/ToneLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

Account account(const char *id, std::optional<Account::Provider> provider, bool signedIn, const char *label)
{
    Account value;
    value.id = QString::fromLatin1(id);
    value.label = QString::fromUtf8(label);
    value.provider = provider;
    if (signedIn)
        value.auth = Account::Auth{true, std::nullopt, std::nullopt};
    return value;
}

// A runner with a git project and a plain one, a Claude account signed in and two agents.
Snapshot board(QList<Account> accounts)
{
    Project web = project(u"web"_qs, {u"api"_qs});
    web.name = u"tienda-web"_qs;
    web.isGit = true;
    web.repo = RepoStatus{};
    web.repo->branch = u"main"_qs;
    Project notes = project(u"notes"_qs);
    notes.name = u"notas"_qs;
    Snapshot snapshot = snapshotOf(
        {agent(u"a1"_qs, Status::ready, u"web"_qs), agent(u"a2"_qs, Status::ready, u"web"_qs)}, {web, notes});
    snapshot.accounts = std::move(accounts);
    return snapshot;
}

class NewAgentSheetTest : public StoreTest {
protected:
    NewAgentSheetTest()
    {
        store->setEndpoint(runner.endpoint());
        store->setPhase(Phase::ready());
        store->apply(board({account("c1", std::nullopt, true, "Trabajo")}));
        runner.reply("POST", u"api/agents"_qs, FakeReply::json(QJsonObject{{u"id"_qs, u"new"_qs}}));
    }

    std::unique_ptr<NewAgentSheet> open(Agent::Kind kind, std::optional<QString> project = u"web"_qs)
    {
        NewAgentRequest request;
        request.kind = kind;
        request.projectID = std::move(project);
        auto sheet = std::make_unique<NewAgentSheet>(*store, request);
        sheet->show();
        QApplication::processEvents();
        return sheet;
    }

    // The body of the one create request the runner got.
    QJsonObject created()
    {
        EXPECT_TRUE(waitUntil([&] { return !runner.requestsTo("POST", u"api/agents"_qs).isEmpty(); }));
        const auto posted = runner.requestsTo("POST", u"api/agents"_qs);
        return posted.isEmpty() ? QJsonObject() : posted.first().json();
    }

    FakeRunner runner;
};

TEST_F(NewAgentSheetTest, ATerminalOpensFromItsSheetAndTheSheetClosesAtOnce)
{
    auto sheet = open(Agent::Kind::shell);
    EXPECT_EQ(sheet->title(), u"Nueva terminal"_qs);
    EXPECT_TRUE(sheet->orderBox()->isHidden());
    EXPECT_FALSE(sheet->placeRow()->showsBranch());
    EXPECT_EQ(sheet->launchButton()->text(), u"Abrir terminal"_qs);
    ASSERT_TRUE(sheet->launchButton()->isEnabled());

    sheet->launchButton()->click();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_FALSE(sheet->isVisible());
    const QJsonObject body = created();
    EXPECT_EQ(body.value(u"kind"_qs), u"shell"_qs);
    EXPECT_EQ(body.value(u"name"_qs), u"terminal-3"_qs);
    EXPECT_EQ(body.value(u"project_id"_qs), u"web"_qs);
    EXPECT_EQ(body.value(u"worktree"_qs), false);
    for (const char *key : {"x", "y", "w", "h"})
        EXPECT_TRUE(body.value(QLatin1String(key)).isDouble()) << key;
    for (const char *key : {"prompt", "account_id", "model", "effort", "permission_mode", "session", "cli"})
        EXPECT_FALSE(body.contains(QLatin1String(key))) << key;
}

TEST_F(NewAgentSheetTest, ReturnInTheOrderLaunchesAndShiftReturnBreaksTheLine)
{
    auto sheet = open(Agent::Kind::claude);
    OrderField *field = sheet->orderBox()->field();
    EXPECT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, u"Arregla"_qs);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field, u"el login"_qs);
    EXPECT_EQ(sheet->model().prompt(), u"Arregla\nel login"_qs);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    const QJsonObject body = created();
    EXPECT_EQ(body.value(u"prompt"_qs), u"Arregla\nel login"_qs);
    EXPECT_EQ(body.value(u"account_id"_qs), u"c1"_qs);
    EXPECT_EQ(body.value(u"auto_name"_qs), true);
}

// The runner removes the chosen account and the chosen project while the sheet is open: the chips
// show what the sheet now chooses, and the sheet launches with exactly that, by Return too. With
// every account gone, the sign-in prompt says what to do instead.
TEST_F(NewAgentSheetTest, AnAccountOrProjectThatLeavesGivesWayToOneTheRunnerHolds)
{
    auto sheet = open(Agent::Kind::claude);
    ASSERT_TRUE(sheet->launchButton()->isEnabled());
    EXPECT_EQ(sheet->orderBox()->accountChip()->shown(), u"Trabajo"_qs);

    Snapshot changed = board({account("c3", std::nullopt, true, "Personal")});
    changed.agents.clear();
    changed.projects.removeFirst(); // "web", the chosen one
    store->apply(changed);
    EXPECT_TRUE(waitUntil([&] { return sheet->orderBox()->accountChip()->shown() == u"Personal"; }));
    EXPECT_TRUE(waitUntil([&] { return sheet->placeRow()->projectChip()->shown() == u"notas"; }));
    EXPECT_TRUE(sheet->launchButton()->isEnabled());
    EXPECT_TRUE(sheet->blocker()->isHidden());
    sheet->orderBox()->field()->setFocus();
    QTest::keyClicks(sheet->orderBox()->field(), u"revisa"_qs);
    QTest::keyClick(sheet->orderBox()->field(), Qt::Key_Return);
    const QJsonObject body = created();
    EXPECT_EQ(body.value("account_id").toString(), "c3");
    EXPECT_EQ(body.value("project_id").toString(), "notes");

    // Every account gone: the sign-in prompt says what to do instead.
    auto again = open(Agent::Kind::claude, u"notes"_qs);
    store->apply(board({}));
    EXPECT_TRUE(waitUntil([&] { return !again->signInRow()->isHidden(); }));
    EXPECT_TRUE(again->blocker()->isHidden());
    EXPECT_FALSE(again->launchButton()->isEnabled());
}

TEST_F(NewAgentSheetTest, SwitchingKindsShowsTheirSectionsAndChoices)
{
    auto sheet = open(Agent::Kind::claude);
    OptionsSection *options = sheet->options();
    options->disclosure()->click();
    EXPECT_FALSE(options->box()->isHidden());
    EXPECT_EQ(options->shownRows(),
              (QStringList{u"Nombre"_qs, u"Copia aislada con rama propia"_qs,
                           u"Pedir permiso antes de crear o cambiar ramas"_qs, u"Permisos"_qs}));
    options->worktreeSwitch()->click();
    EXPECT_TRUE(sheet->model().worktree());
    EXPECT_EQ(options->shownRows(), (QStringList{u"Nombre"_qs, u"Copia aislada con rama propia"_qs, u"Permisos"_qs}));
    EXPECT_EQ(sheet->placeRow()->branchText(), u"Copia aislada con rama propia"_qs);

    // Skipping permissions turns the launch into a warning.
    emit options->permissionChip()->chosen(u"bypassPermissions"_qs);
    EXPECT_EQ(sheet->launchButton()->text(), u"Lanzar sin permisos"_qs);
    EXPECT_EQ(sheet->launchButton()->kind(), PillButton::Kind::danger);
    EXPECT_FALSE(sheet->warning()->isHidden());

    // Another tool, with none installed: the user's own command, focused.
    const QRectF cli = sheet->kindPicker()->segmentRect(1);
    QTest::mouseClick(sheet->kindPicker(), Qt::LeftButton, {}, cli.center().toPoint());
    EXPECT_EQ(sheet->model().kind(), Agent::Kind::cli);
    EXPECT_EQ(sheet->launchButton()->text(), u"Lanzar agente"_qs);
    EXPECT_TRUE(sheet->warning()->isHidden());
    EXPECT_FALSE(sheet->otherCli()->isHidden());
    EXPECT_TRUE(waitUntil([&] { return sheet->otherCli()->commandField()->hasFocus(); }));
    EXPECT_EQ(sheet->blocker()->text(), u"Escribe el comando que va a correr."_qs);
    QTest::keyClicks(sheet->otherCli()->commandField(), u"   "_qs);
    EXPECT_FALSE(sheet->launchButton()->isEnabled());
    QTest::keyClicks(sheet->otherCli()->commandField(), u"/opt/kimi --tui"_qs);
    EXPECT_TRUE(sheet->launchButton()->isEnabled());
    EXPECT_EQ(options->shownRows(), (QStringList{u"Nombre"_qs, u"Copia aislada con rama propia"_qs}));

    // Return is the launch's alone: no chip that once had focus takes it over.
    for (QPushButton *button : sheet->findChildren<QPushButton *>())
        EXPECT_TRUE(button == sheet->launchButton() || !button->autoDefault()) << button->text().toStdString();
    QTest::keyClick(sheet->options()->nameField(), Qt::Key_Return);
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    const QJsonObject body = created();
    EXPECT_EQ(body.value(u"cli"_qs), u"custom"_qs);
    EXPECT_EQ(body.value(u"command"_qs), u"/opt/kimi --tui"_qs);
    EXPECT_EQ(body.value(u"name"_qs), u"kimi-3"_qs);
    EXPECT_EQ(body.value(u"worktree"_qs), true);
    EXPECT_FALSE(body.contains(u"permission_mode"_qs));
}

// The command field's hint is read whole, and typing in the field leaves the sheet as wide as
// it was: only what is typed changes.
TEST_F(NewAgentSheetTest, TheCommandHintShowsWholeAndTypingKeepsTheSheetsWidth)
{
    auto sheet = open(Agent::Kind::cli);
    QLineEdit *field = sheet->otherCli()->commandField();
    ASSERT_TRUE(waitUntil([&] { return field->isVisible() && field->hasFocus(); }));
    runQueued();
    const int width = sheet->width();
    EXPECT_EQ(width, 560);
    // A line edit cuts a hint longer than its line (2 points of margin on each side) with "…".
    EXPECT_LE(field->fontMetrics().horizontalAdvance(field->placeholderText()), field->width() - 4)
        << "the field is " << field->width() << " wide";
    shot(sheet.get(), false, u"new-cli-empty"_qs);

    QTest::keyClicks(field, u"kimi"_qs);
    runQueued();
    EXPECT_EQ(sheet->width(), width);
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(field, Qt::Key_Backspace);
    runQueued();
    EXPECT_EQ(sheet->width(), width);
}

QJsonObject conversation(const char *id, double at, const char *project, const char *title)
{
    return {{u"id"_qs, QString::fromLatin1(id)},
            {u"title"_qs, QString::fromUtf8(title)},
            {u"updated_at"_qs, at},
            {u"project_id"_qs, QString::fromLatin1(project)},
            {u"kind"_qs, u"claude"_qs},
            {u"prompts"_qs, 1}};
}

TEST_F(NewAgentSheetTest, SavedConversationsOfferAResumeAndMoveAGuessedProject)
{
    runner.reply("GET", u"api/sessions"_qs,
                 FakeReply::json(QJsonObject{
                     {u"sessions"_qs,
                      QJsonArray{conversation("old", 5, "web", "Antes"), conversation("s9", 9, "notes", "Notas nuevas"),
                                 conversation("w9", 9, "web", "Arreglar el pago")}}}));
    // No project asked for, no filter, no selection: the newest conversation's project wins.
    auto sheet = open(Agent::Kind::claude, std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return sheet->model().projectID() == u"notes"_qs; }));
    EXPECT_EQ(sheet->starters()->rowLabels(), QStringList{u"Retomar «Notas nuevas»"_qs});
    EXPECT_FALSE(sheet->starters()->isHidden());
    EXPECT_TRUE(waitUntilStill());
    shot(sheet.get(), false, u"new-agent-starters"_qs);

    sheet->starters()->choose(u"Retomar «Notas nuevas»"_qs);
    EXPECT_FALSE(sheet->starters()->banner()->isHidden());
    // The banner stays whatever the order says.
    const int emptyHeight = sheet->orderBox()->field()->height();
    QTest::keyClicks(sheet->orderBox()->field(), u"y sigue"_qs);
    EXPECT_FALSE(sheet->starters()->isHidden());
    // The field keeps its three lines for a short order.
    EXPECT_EQ(sheet->orderBox()->field()->height(), emptyHeight);
    EXPECT_TRUE(waitUntilStill());
    shot(sheet.get(), false, u"new-agent-resuming"_qs);
    sheet->launchButton()->click();
    EXPECT_EQ(created().value(u"session"_qs), u"s9"_qs);
}

// Everything in the sheet stays inside its 560 points, within the margins of 20.
void expectInside(QWidget *sheet, QWidget *part)
{
    const QRect area(part->mapTo(sheet, QPoint()), part->size());
    EXPECT_GE(area.left(), 20) << part->metaObject()->className();
    EXPECT_LE(area.right() + 1, 540) << part->metaObject()->className();
}

// Every widget the sheet shows lies within its 560 points, and every one in the scrolling
// sections within their column: a part wider than that is cut by the sheet's edge.
void expectNothingWider(NewAgentSheet *sheet, const QString &what)
{
    EXPECT_EQ(sheet->width(), 560) << what.toStdString();
    QWidget *viewport = sheet->body()->viewport();
    EXPECT_LE(sheet->body()->widget()->width(), viewport->width()) << what.toStdString();
    for (QWidget *part : sheet->findChildren<QWidget *>()) {
        if (!part->isVisibleTo(sheet) || part->isWindow())
            continue;
        const bool scrolled = viewport->isAncestorOf(part);
        QWidget *within = scrolled ? viewport : sheet;
        const QRect area(part->mapTo(within, QPoint()), part->size());
        EXPECT_GE(area.left(), 0) << what.toStdString() << " " << part->metaObject()->className();
        EXPECT_LE(area.right(), within->width() - 1) << what.toStdString() << " " << part->metaObject()->className()
                                                     << " " << part->accessibleName().toStdString();
    }
}

// A long account label, the model and the effort do not fit one line of the order's box: the
// model and effort go down a line, each chip at its own width inside the box.
TEST_F(NewAgentSheetTest, LongChipsKeepTheirWidthInsideTheSheetsWidth)
{
    // One label of exactly the 22 characters the chip shows whole, and one it cuts.
    for (const char *label : {"Cuenta de Ana Martínez", "Cuenta personal de trabajo larga"}) {
        SCOPED_TRACE(label);
        store->apply(board({account("c1", std::nullopt, true, label)}));
        auto sheet = open(Agent::Kind::claude);
        EXPECT_TRUE(waitUntilStill());
        expectNothingWider(sheet.get(), QString::fromUtf8(label));
        EXPECT_TRUE(textsWhole(sheet.get()));
        OrderBox *box = sheet->orderBox();
        expectInside(sheet.get(), box);
        int shown = 0;
        int lowest = 0;
        for (ChipPicker *chip : box->findChildren<ChipPicker *>()) {
            if (!chip->isVisible())
                continue;
            ++shown;
            lowest = std::max(lowest, chip->mapTo(box, QPoint(0, chip->height())).y());
            EXPECT_EQ(chip->size(), chip->sizeHint()) << chip->shown().toStdString();
            expectInside(sheet.get(), chip);
            EXPECT_TRUE(box->rect().contains(QRect(chip->mapTo(box, QPoint()), chip->size())))
                << chip->shown().toStdString();
        }
        EXPECT_EQ(shown, 3);
        EXPECT_EQ(lowest + 6, box->height()) << "the box ends 6 below its last line of chips";
        const QPoint account = box->accountChip()->mapTo(box, QPoint());
        EXPECT_GT(box->modelChip()->mapTo(box, QPoint()).y(), account.y()) << "the model goes down a line";
        EXPECT_EQ(box->effortChip()->mapTo(box, QPoint()).y(), box->modelChip()->mapTo(box, QPoint()).y());
        for (const QScrollArea *body : sheet->findChildren<FittedScroll *>())
            EXPECT_FALSE(body->verticalScrollBar()->isVisible()) << "the sections fit without scrolling";
        shot(sheet.get(), false, u"new-agent-account-%1"_qs.arg(QString::fromUtf8(label).size()));
    }
}

// A long project name does not widen the sheet: the project chip gives way, the folder chip and
// the branch label stay inside the place row, and the order's box keeps its border.
TEST_F(NewAgentSheetTest, ALongProjectNameKeepsTheSheetsWidth)
{
    Snapshot snapshot = board({account("c1", std::nullopt, true, "Trabajo")});
    snapshot.projects[0].name = u"tienda-en-línea-de-productos-artesanales-del-norte"_qs;
    store->apply(snapshot);
    auto sheet = open(Agent::Kind::claude);
    EXPECT_TRUE(waitUntilStill());
    EXPECT_EQ(sheet->width(), 560);
    expectInside(sheet.get(), sheet->orderBox());
    expectInside(sheet.get(), sheet->placeRow());
    for (ChipPicker *chip : sheet->placeRow()->findChildren<ChipPicker *>())
        if (chip->isVisible())
            expectInside(sheet.get(), chip);
    EXPECT_TRUE(sheet->placeRow()->showsBranch());
    shot(sheet.get(), false, u"new-agent-long-project"_qs);
}

// However long the folder's name, its chip gives way as the project's does: the order's box,
// its chips, the branch, the starters and the tool's note all stay inside the sheet.
TEST_F(NewAgentSheetTest, AFolderNameOfAnyLengthKeepsTheSheetsWidth)
{
    const QDateTime twoHoursAgo = QDateTime::currentDateTime().addSecs(-2 * 3600);
    runner.reply("GET", u"api/sessions"_qs,
                 FakeReply::json(QJsonObject{{u"sessions"_qs,
                                              QJsonArray{conversation("w1", twoHoursAgo.toSecsSinceEpoch(), "web",
                                                                      "Arreglar el formulario de pago")}}}));
    const QString folders[] = {
        u"api"_qs,
        u"paquetes/servicios/facturación-electrón"_qs,
        u"paquetes/servicios/facturación-electrónica-internacional/adaptadores/bancos-del-sur"_qs,
    };
    for (const QString &folder : folders) {
        Snapshot snapshot = board({account("c1", std::nullopt, true, "Trabajo")});
        snapshot.projects[0].folders = QList<Folder>{{folder, RepoStatus{}}};
        snapshot.projects[0].folders->first().repo->branch = u"feature/pagos-con-tarjeta-guardada"_qs;
        store->apply(snapshot);
        for (const Agent::Kind kind : {Agent::Kind::claude, Agent::Kind::cli}) {
            NewAgentRequest request;
            request.kind = kind;
            request.projectID = u"web"_qs;
            request.folder = folder;
            auto sheet = std::make_unique<NewAgentSheet>(*store, request);
            sheet->show();
            // The conversation is the starters' row of a Claude Code agent ("hace 2 horas").
            if (kind == Agent::Kind::claude) {
                EXPECT_TRUE(waitUntil([&] { return !sheet->starters()->rowLabels().isEmpty(); }));
            }
            runQueued();
            EXPECT_TRUE(waitUntilStill());
            const QString what = u"%1 characters, %2"_qs.arg(folder.size()).arg(rawText(kind));
            expectNothingWider(sheet.get(), what);
            EXPECT_TRUE(textsWhole(sheet.get())) << what.toStdString();
            ChipPicker *chip = sheet->placeRow()->folderChip();
            EXPECT_EQ(chip->shown(), folder);
            // Each chip that gives way keeps its first 9 characters at least.
            for (ChipPicker *place : {sheet->placeRow()->projectChip(), chip})
                EXPECT_GE(place->width(), place->minimumSizeHint().width()) << what.toStdString();
            if (folder.size() < 10) {
                EXPECT_EQ(chip->width(), chip->sizeHint().width()) << "a short folder shows whole";
            }
            if (folder.size() > 60)
                shot(sheet.get(), false, u"new-agent-folder-%1-%2"_qs.arg(folder.size()).arg(rawText(kind)));
        }
    }
}

// The banner of a conversation with a title of 50 characters shows all of it, on a second line
// where one does not hold it, and "Empezar de cero" shows whole.
TEST_F(NewAgentSheetTest, ALongResumedTitleGivesWayToStartingAfresh)
{
    runner.reply(
        "GET", u"api/sessions"_qs,
        FakeReply::json(QJsonObject{
            {u"sessions"_qs,
             QJsonArray{conversation("w9", 9, "web", "Refactor del módulo de pagos con pruebas nuevas ok")}}}));
    auto sheet = open(Agent::Kind::claude);
    ASSERT_TRUE(waitUntil([&] { return !sheet->starters()->rowLabels().isEmpty(); }));
    sheet->starters()->choose(sheet->starters()->rowLabels().first());
    EXPECT_TRUE(waitUntilStill());
    EXPECT_EQ(sheet->width(), 560);
    QWidget *banner = sheet->starters()->banner();
    expectInside(sheet.get(), banner);
    EXPECT_GE(banner->height(), 34);
    QStringList shown;
    for (const QLabel *label : banner->findChildren<QLabel *>())
        shown << label->text().replace(u'\n', u' ');
    EXPECT_TRUE(shown.contains(u"Retoma «Refactor del módulo de pagos con pruebas nuevas ok»"_qs))
        << shown.join(u'|').toStdString();
    QAbstractButton *fresh = nullptr;
    for (QAbstractButton *button : banner->findChildren<QAbstractButton *>())
        if (button->text() == u"Empezar de cero"_qs)
            fresh = button;
    ASSERT_TRUE(fresh);
    EXPECT_GE(fresh->width(), fresh->sizeHint().width());
    EXPECT_LE(fresh->geometry().right() + 1, banner->width() - 10);
    shot(sheet.get(), false, u"new-agent-resuming-long"_qs);
    fresh->click();
    EXPECT_TRUE(sheet->starters()->banner()->isHidden());
}

// The options box comes down 6 pt while it fades in and only fades as it goes; the starters
// come and go 4 pt above their place. Each plays on the shared curves, stepped here; with
// reduced motion only the fades play.
TEST_F(NewAgentSheetTest, OptionsAndStartersComeAndGoWithTheirOwnMotion)
{
    runner.reply("GET", u"api/sessions"_qs,
                 FakeReply::json(QJsonObject{{u"sessions"_qs, QJsonArray{conversation("w9", 9, "web", "Pago")}}}));
    auto sheet = open(Agent::Kind::claude);
    OptionsSection *options = sheet->options();
    options->disclosure()->click();
    Arrival *coming = Arrival::of(options->box());
    ASSERT_TRUE(coming);
    EXPECT_FALSE(options->box()->isHidden());
    EXPECT_TRUE(coming->moves());
    coming->motion()->setCurrentTime(Motion::arriveMs / 2);
    EXPECT_GT(coming->progress(), 0.0);
    EXPECT_LT(coming->progress(), 1.0);
    coming->motion()->setCurrentTime(Motion::arriveMs);
    EXPECT_TRUE(waitUntil([&] { return !Arrival::of(options->box()); })) << "a box at rest keeps no effect";

    options->disclosure()->click();
    Arrival *going = Arrival::of(options->box());
    ASSERT_TRUE(going && going->leaving());
    EXPECT_FALSE(options->box()->isHidden()) << "it stays while it fades";
    going->motion()->setCurrentTime(Motion::leaveMs);
    EXPECT_TRUE(options->box()->isHidden());

    // The starters of the project go when an order is typed and come back when it is cleared.
    StartersSection *starters = sheet->starters();
    ASSERT_TRUE(waitUntil([&] { return !starters->rowLabels().isEmpty(); }));
    if (Arrival *first = Arrival::of(starters))
        first->motion()->setCurrentTime(first->motion()->duration());
    ASSERT_TRUE(waitUntil([&] { return !Arrival::of(starters) && !starters->isHidden(); }));
    QTest::keyClicks(sheet->orderBox()->field(), u"x"_qs);
    ASSERT_TRUE(waitUntil([&] { return Arrival::of(starters) && Arrival::of(starters)->leaving(); }));
    Arrival::of(starters)->motion()->setCurrentTime(Motion::leaveMs);
    EXPECT_TRUE(starters->isHidden());
    defaults.setString(u"visualMotion"_qs, u"none"_qs);
    QTest::keyClick(sheet->orderBox()->field(), Qt::Key_Backspace);
    ASSERT_TRUE(waitUntil([&] { return Arrival::of(starters) && !Arrival::of(starters)->leaving(); }));
    EXPECT_FALSE(starters->isHidden());
    EXPECT_FALSE(Arrival::of(starters)->moves());
    EXPECT_EQ(Arrival::of(starters)->motion()->duration(), Motion::quickMs);
}

// The sheet takes its new height on the sections' curve when the options open or close and
// when the order fills or empties (its starters then go or come back): a section that goes
// fades first and gives up its room after. With reduced motion the change takes the quick
// ease-out. Stepped here frame by frame.
TEST_F(NewAgentSheetTest, TheSheetGlidesToItsNewHeightAsSectionsComeAndGo)
{
    AnimationClock clock;
    runner.reply("GET", u"api/sessions"_qs,
                 FakeReply::json(QJsonObject{{u"sessions"_qs, QJsonArray{conversation("w9", 9, "web", "Pago")}}}));
    auto sheet = open(Agent::Kind::claude);
    FittedScroll *body = sheet->body();
    StartersSection *starters = sheet->starters();
    ASSERT_TRUE(waitUntil([&] { return !starters->rowLabels().isEmpty() && !starters->isHidden(); }));
    clock.step(Motion::arriveMs);
    runQueued();
    EXPECT_EQ(body->heightMotion()->state(), QAbstractAnimation::Stopped) << "the list came in with no glide";
    EXPECT_FALSE(body->glidesChanges());

    // Steps the clock through a glide that has started, checking it halfway: it eases out. A
    // picture of the sheet halfway may be kept.
    const auto glides = [&](int ms, const QString &picture = {}) {
        runQueued();
        if (body->heightMotion()->state() != QAbstractAnimation::Running)
            return ::testing::AssertionFailure() << "no glide";
        const int from = body->height();
        const int to = body->heightMotion()->property("endValue").toInt();
        if (body->heightMotion()->duration() != ms)
            return ::testing::AssertionFailure() << "a glide of " << body->heightMotion()->duration() << " ms";
        clock.step(ms / 2);
        runQueued();
        const int half = body->height();
        if (!picture.isEmpty())
            shot(sheet.get(), false, picture);
        const bool eased = to > from ? half > from + (to - from) / 2 && half < to
                                     : half < from - (from - to) / 2 && half > to;
        clock.step(ms);
        runQueued();
        if (!eased || body->height() != to)
            return ::testing::AssertionFailure() << from << " → " << half << " → " << body->height() << ", not " << to;
        return ::testing::AssertionSuccess();
    };

    const int closed = sheet->height();
    sheet->options()->disclosure()->click();
    EXPECT_TRUE(glides(Motion::arriveMs, u"new-agent-options-opening"_qs));
    const int open = sheet->height();
    EXPECT_GT(open, closed);
    EXPECT_FALSE(body->glidesChanges()) << "a still sheet keeps no timer";
    EXPECT_EQ(body->heightMotion()->state(), QAbstractAnimation::Stopped);

    // The options close: the box fades out first.
    sheet->options()->disclosure()->click();
    runQueued();
    EXPECT_EQ(sheet->height(), open);
    clock.step(Motion::leaveMs);
    EXPECT_TRUE(glides(Motion::arriveMs));
    EXPECT_EQ(sheet->height(), closed);

    // An order sends the starters away; emptying it brings them back.
    QTest::keyClicks(sheet->orderBox()->field(), u"x"_qs);
    runQueued();
    clock.step(Motion::leaveMs);
    ASSERT_TRUE(starters->isHidden());
    EXPECT_TRUE(glides(Motion::arriveMs));
    EXPECT_LT(sheet->height(), closed);
    defaults.setString(u"visualMotion"_qs, u"none"_qs);
    QTest::keyClick(sheet->orderBox()->field(), Qt::Key_Backspace);
    EXPECT_TRUE(glides(Motion::quickMs));
    EXPECT_EQ(sheet->height(), closed);
}

TEST_F(NewAgentSheetTest, AProjectAskedForStaysAndAFailedListShowsNothing)
{
    runner.reply("GET", u"api/sessions"_qs,
                 FakeReply::json(QJsonObject{{u"sessions"_qs, QJsonArray{conversation("s9", 9, "notes", "Notas")}}}));
    auto sheet = open(Agent::Kind::claude, u"web"_qs);
    EXPECT_TRUE(waitUntil([&] { return !runner.requestsTo("GET", u"api/sessions"_qs).isEmpty(); }));
    ASSERT_TRUE(runner.waitForAnswers()); // and the list taken in
    EXPECT_EQ(sheet->model().projectID(), u"web"_qs);
    EXPECT_TRUE(sheet->starters()->isHidden());

    runner.reply("GET", u"api/sessions"_qs, FakeReply::error(404, u"No sé"_qs));
    auto other = open(Agent::Kind::claude, std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return runner.requestsTo("GET", u"api/sessions"_qs).size() == 2; }));
    ASSERT_TRUE(runner.waitForAnswers());
    EXPECT_TRUE(other->starters()->isHidden());
    EXPECT_FALSE(store->problem.peek().has_value());
}

TEST_F(NewAgentSheetTest, ASheetWithoutProjectsCannotLaunchEvenATerminal)
{
    store->apply(snapshotOf({}, {}));
    auto sheet = open(Agent::Kind::shell, std::nullopt);
    EXPECT_FALSE(sheet->launchButton()->isEnabled());
    EXPECT_EQ(sheet->blocker()->text(), u"Agrega un proyecto primero."_qs);
}

TEST_F(NewAgentSheetTest, PicturesOfEveryKind)
{
    Snapshot withCodex = board(
        {account("c1", std::nullopt, true, "Trabajo"), account("x1", Account::Provider::codex, true, "Codex de casa")});
    store->apply(withCodex);
    struct Shot {
        Agent::Kind kind;
        const char *name;
        std::function<void(NewAgentSheet &)> prepare;
    };
    const Shot shots[] = {
        {Agent::Kind::claude, "new-agent", nullptr},
        {Agent::Kind::claude, "new-agent-options",
         [](NewAgentSheet &sheet) {
             sheet.options()->disclosure()->click();
             emit sheet.options()->permissionChip()->chosen(u"bypassPermissions"_qs);
         }},
        {Agent::Kind::codex, "new-codex", nullptr},
        {Agent::Kind::cli, "new-cli", nullptr},
        {Agent::Kind::shell, "new-terminal", nullptr},
    };
    for (const Shot &s : shots) {
        for (const bool dark : {false, true}) {
            auto sheet = open(s.kind);
            if (s.prepare)
                s.prepare(*sheet);
            // The sections settle their height over a few turns; animations just asked for
            // start from the event loop.
            runQueued();
            EXPECT_TRUE(waitUntilStill());
            shot(sheet.get(), dark, QString::fromLatin1(s.name));
        }
    }
    store->apply(board({}));
    auto signIn = open(Agent::Kind::claude);
    EXPECT_TRUE(waitUntilStill());
    shot(signIn.get(), false, u"new-agent-sign-in"_qs);
}

} // namespace
