/*
 * Drives the routine and conversation widgets as a user would, over a store tied to a fake runner
 * that records requests and serves canned replies. The fixture puts one project and three routines
 * on the board; a test alters a copy of the snapshot, applies it to the store, lets the event loop
 * turn so that widgets catch up, and then checks rows, texts, pixels or requests. Replies have to
 * be set before the widget that reads them is shown, and requests are read after the pending ones
 * are answered.
 */
#include "StoreFixture.h"
#include "link/Names.h"

#include "sessions/ConversationSwitcher.h"
#include "sessions/Fact.h"
#include "sessions/ProjectChip.h"
#include "sessions/RoutineRow.h"
#include "sessions/RoutineRules.h"
#include "sessions/RoutineSheet.h"
#include "sessions/RoutinesPage.h"
#include "sessions/SessionRow.h"
#include "sessions/SessionsPage.h"
#include "sessions/SidebarSections.h"
#include "support/FakeRunner.h"
#include "support/TextCheck.h"
#include "ui/FormTextField.h"
#include "ui/LineLimitLabel.h"
#include "ui/Look.h"
#include "ui/Painting.h"
#include "ui/ProjectBadge.h"
#include "ui/ProviderLogo.h"
#include "ui/SearchField.h"
#include "ui/StatusChip.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

// Saves what the user would see, for a person to look at.
void picture(QWidget &view, const QString &name)
{
    // Rows added to a shown view appear on the event loop's next turn.
    QApplication::processEvents();
    // Saving an image does not create its folder, so the folder is made first; when it is already
    // there this does nothing.
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
    view.grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/%1.png").arg(name));
}

// What a tooltip shows: Qt reads one that looks like markup as rich text.
QString shownTip(const QString &tip)
{
    // A plain tip comes back as it is. For one that Qt would read as rich text, the document gives
    // what remains once tags and entities are resolved, so properly escaped text comes back
    // exactly as the user wrote it and unescaped markup comes back without its tags.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// One conversation in the form the runner's list sends it, with the time in seconds since the
// epoch. Origin and message count are fixed at "vscode" and 4; a test that needs a further key,
// such as agent_id, inserts it into the result.
QJsonObject wireSession(const QString &id, const QString &title, double at, const QString &kind,
                        const QString &project = QStringLiteral("p1"))
{
    return QJsonObject{{"id", id},     {"title", title},        {"updated_at", at},  {"prompts", 4},
                       {"kind", kind}, {"project_id", project}, {"source", "vscode"}};
}

// A routine for Monday to Friday that sets no time of its own; the routines page words it as
// 09:00. Passing no next run suits a paused routine, and a fixed one such as 2e9, in 2033, keeps
// an active routine in the future.
Routine routine(QString id, QString name, bool enabled, std::optional<double> next)
{
    Routine made;
    made.id = std::move(id);
    made.name = std::move(name);
    made.projectId = QStringLiteral("p1");
    made.prompt = QStringLiteral("revisa los PRs abiertos y resume qué falta");
    made.schedule.kind = QStringLiteral("daily");
    made.schedule.days = QList<qint64>{1, 2, 3, 4, 5};
    made.into = QStringLiteral("new_agent");
    made.enabled = enabled;
    made.nextRun = next;
    return made;
}

// The order of the three routines matters to the tests that reach them by position in the
// snapshot: r1 is 0, r2 is 1 and r3 is 2. On the page they stand in another order.
class SessionsViewsTest : public StoreTest {
protected:
    SessionsViewsTest()
    {
        store->setEndpoint(runner.endpoint());
        // Without the ready phase the page's schedule button is disabled, so the phase is set
        // before a widget is built.
        store->setPhase(Phase::ready());
        Snapshot snapshot = snapshotOf({});
        snapshot.projects[0].name = QStringLiteral("corvane");
        snapshot.projects[0].isGit = true;
        const double now = double(QDateTime::currentSecsSinceEpoch());
        // Stored last but due in 26 hours, r3 has to be listed after r1, due in 3, and before the
        // paused r2. A list that kept the stored order would therefore fail.
        Routine failed = routine("r3", "Limpieza nocturna", true, now + 26 * 3600);
        failed.lastError = QStringLiteral("sin red");
        snapshot.routines = QList<Routine>{routine("r1", "Resumen diario", true, now + 3 * 3600),
                                           routine("r2", "Informe semanal", false, std::nullopt), failed};
        store->apply(snapshot);
    }

    // Once every request sent so far is answered.
    QList<RecordedRequest> sentTo(const QByteArray &method, const QString &path)
    {
        EXPECT_TRUE(runner.waitForAnswers());
        // Many tests use this to show that nothing was sent. An empty list proves that just
        // because the requests under way have been waited for.
        return runner.requestsTo(method, path);
    }

    // Replies are kept by method and path, and setting one again replaces what later reads get.
    // Recorded requests pile up until clearRequests, so a test that runs several rounds has to
    // clear them or compare counts.
    FakeRunner runner;
};

TEST_F(SessionsViewsTest, TheRoutinesPageListsByScheduleAndSchedulesOnlyWhenItCan)
{
    RoutinesPage page(*store);
    page.resize(900, 600);
    page.show();
    ASSERT_EQ(page.rows().size(), 3);
    EXPECT_EQ(page.rows()[0]->routine().id, "r1");
    EXPECT_EQ(page.rows()[2]->routine().id, "r2"); // paused last
    // The expected text holds an invisible left-to-right mark before the prompt, and the project
    // name goes through the same Names::inLine the row uses. Dropping either makes two strings
    // that look alike compare unequal.
    EXPECT_TRUE(
        page.rows()[0]->detail().startsWith(Names::inLine("corvane") + " · Lunes a viernes, 09:00 · \u200Erevisa"));
    EXPECT_EQ(page.rows()[2]->trailing(), "En pausa");
    EXPECT_TRUE(page.scheduleButton()->isEnabled());
    picture(page, "routines-page");

    // Row 1 is r3, by the order of the next runs. The click opens no window here: it leaves a
    // request in the store, which is what the test reads.
    page.rows()[1]->click();
    ASSERT_TRUE(store->routineDraft.peek());
    EXPECT_EQ(store->routineDraft.peek()->routine->id, "r3");

    // The button follows the phase on a later turn of the event loop, hence the wait.
    store->setPhase(Phase::reconnecting());
    ASSERT_TRUE(waitUntil([&] { return !page.scheduleButton()->isEnabled(); }));
}

TEST_F(SessionsViewsTest, RowsKeepTimeOnlyWhileAShownOneSaysWhenItRunsNext)
{
    // The fixture's active routines would keep the time going, so the board is cut down to a
    // single paused one first.
    Snapshot snapshot = store->snapshot.peek();
    snapshot.routines = QList<Routine>{routine("r2", "Informe semanal", false, std::nullopt)};
    store->apply(snapshot);
    RoutinesPage page(*store);
    page.show();
    ASSERT_EQ(page.rows().size(), 1);
    // keepsTime is asked of the class, not of a row: it gives one answer for the rows that exist,
    // so no other view with active rows may be shown during this test.
    EXPECT_FALSE(RoutineRow::keepsTime()) << "a paused routine says the same at any time";

    snapshot.routines->append(routine("r1", "Resumen diario", true, 2e9));
    store->apply(snapshot);
    ASSERT_TRUE(waitUntil([&] { return page.rows().size() == 2; }));
    EXPECT_TRUE(RoutineRow::keepsTime());
    // Hiding the page has to let go of the time and showing it has to take it up again, with the
    // same rows and no new snapshot in between.
    page.hide();
    EXPECT_FALSE(RoutineRow::keepsTime());
    page.show();
    EXPECT_TRUE(RoutineRow::keepsTime());
    // Here the row goes while the page stays shown. Its removal has to release the time as hiding
    // did, or the answer would stay true with just a paused row left.
    snapshot.routines->removeLast();
    store->apply(snapshot);
    ASSERT_TRUE(waitUntil([&] { return page.rows().size() == 1; }));
    EXPECT_FALSE(RoutineRow::keepsTime());
}

TEST_F(SessionsViewsTest, TheEditorSchedulesANewRoutineAndAnEditSendsNeitherFolderNorEffort)
{
    RoutineSheet sheet(*store, RoutineRequest{});
    sheet.show();
    // A new routine has no prompt yet, so the sheet opens with saving blocked and gives the reason
    // as the button's tooltip.
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    EXPECT_EQ(sheet.saveButton()->toolTip(), "Escribe qué hace.");
    sheet.promptField()->setPlainText("revisa los PRs abiertos y resume qué falta\nsegunda línea");
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    picture(sheet, "routine-editor");
    sheet.saveButton()->click();
    // The prompt has two lines, and the name sent comes from the first one, cut to six words; the
    // user typed no name.
    QList<RecordedRequest> posted = sentTo("POST", "api/routines");
    ASSERT_EQ(posted.size(), 1);
    const QJsonObject body = posted[0].json();
    EXPECT_EQ(body.value("name").toString(), "Revisa los PRs abiertos y resume");
    EXPECT_EQ(body.value("project_id").toString(), "p1");
    EXPECT_FALSE(sheet.isVisible());

    // Folder and effort are set on the copy given to the editor, so their absence from the body
    // shows that the editor leaves them out and not that they were empty.
    Routine stored = store->snapshot.peek().routines->at(0);
    stored.folder = QStringLiteral("sub");
    stored.effort = QStringLiteral("high");
    RoutineRequest editing;
    editing.routine = stored;
    RoutineSheet edit(*store, editing);
    edit.show();
    // Nothing was changed, yet saving an edit still sends one request.
    edit.saveButton()->click();
    const QList<RecordedRequest> put = sentTo("PUT", "api/routines/r1");
    ASSERT_EQ(put.size(), 1);
    EXPECT_FALSE(put[0].json().contains("folder"));
    EXPECT_FALSE(put[0].json().contains("effort"));
}

// The runner renames a routine and changes its schedule while its editor is open: the editor shows
// the runner's name and schedule, and the user's save sends their own change over the routine as
// the runner holds it. A routine that goes closes its editor, which then sends nothing.
TEST_F(SessionsViewsTest, TheEditorFollowsTheRunnersChangesAndSendsOnlyTheUsersOwn)
{
    RoutineRequest editing;
    editing.routine = store->snapshot.peek().routines->at(0);
    RoutineSheet sheet(*store, editing);
    sheet.show();
    // This is a copy, and r1 below refers into it: the board sees the new name and schedule at
    // apply, all at once.
    Snapshot changed = store->snapshot.peek();
    Routine &r1 = (*changed.routines)[0];
    r1.name = QStringLiteral("Resumen de los lunes");
    r1.schedule.days = QList<qint64>{1};
    r1.schedule.time = QStringLiteral("07:30");
    store->apply(changed);
    // The first line edit found in the sheet is taken as the name field. A line edit added ahead
    // of it in the widget tree would make this wait read the wrong one.
    QLineEdit *name = sheet.findChild<QLineEdit *>();
    ASSERT_TRUE(waitUntil([&] { return name->text() == u"Resumen de los lunes"; }));
    // The prompt is replaced through key events over a full selection, as a user would do it,
    // which makes it the one part that is the user's own change.
    sheet.promptField()->setFocus();
    sheet.promptField()->selectAll();
    QTest::keyClicks(sheet.promptField(), QStringLiteral("resume los PRs nuevos"));
    sheet.saveButton()->click();
    const QList<RecordedRequest> put = sentTo("PUT", "api/routines/r1");
    ASSERT_EQ(put.size(), 1);
    const QJsonObject body = put[0].json();
    // The name and the schedule come from the runner's change and the prompt from the user's. A
    // body built from the routine the sheet was opened with would carry the old name and five
    // days.
    EXPECT_EQ(body.value("name").toString(), "Resumen de los lunes");
    EXPECT_EQ(body.value("prompt").toString(), "resume los PRs nuevos");
    EXPECT_EQ(body.value("schedule").toObject().value("days").toArray(), QJsonArray{1});
    EXPECT_EQ(body.value("schedule").toObject().value("time").toString(), "07:30");

    // The save above already sent a PUT to the same path; without clearing it the final check for
    // emptiness could not hold.
    runner.clearRequests();
    RoutineSheet gone(*store, editing);
    gone.show();
    Snapshot without = store->snapshot.peek();
    without.routines->removeFirst();
    store->apply(without);
    EXPECT_TRUE(waitUntil([&] { return !gone.isVisible(); })) << "the editor stayed open";
    // click() does not need the button to be visible, so this covers a save that arrives after the
    // sheet has closed.
    gone.saveButton()->click();
    EXPECT_TRUE(sentTo("PUT", "api/routines/r1").isEmpty());
}

// Return in any control of the editor saves the routine, new or edited: it never throws the
// routine away nor reaches "Eliminar". Escape cancels.
TEST_F(SessionsViewsTest, ReturnInEveryFieldOfTheEditorSavesAndEscapeCancels)
{
    RoutineRequest editing;
    editing.routine = store->snapshot.peek().routines->at(0);
    const struct {
        const char *name;
        RoutineRequest request;
        QByteArray method;
        QString path;
    } cases[] = {{"new", RoutineRequest{}, "POST", "api/routines"}, {"edit", editing, "PUT", "api/routines/r1"}};
    // The event goes straight to the widget, so the result does not hang on the window system
    // giving the sheet the keyboard.
    const auto press = [](QWidget *target, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    };
    for (const auto &each : cases) {
        // The controls a user can tab to, in tab order, but the footer's buttons.
        const auto controls = [](RoutineSheet &sheet) {
            // The focus chain is a ring: the walk starts after the prompt and ends on coming back
            // to it. The prompt is thus not among the controls; what Return does there has a test
            // of its own.
            QList<QWidget *> found;
            for (QWidget *w = sheet.promptField()->nextInFocusChain(); w != sheet.promptField();
                 w = w->nextInFocusChain())
                if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && !qobject_cast<QPushButton *>(w))
                    found << w;
            return found;
        };
        // Opens a sheet that is ready to be saved. An edit brings its prompt along; a new routine
        // has none and would be blocked, so one is filled in after the sheet is shown.
        const auto opened = [&] {
            auto sheet = std::make_unique<RoutineSheet>(*store, each.request);
            sheet->show();
            QApplication::processEvents();
            if (!each.request.routine)
                sheet->promptField()->setPlainText(QStringLiteral("revisa los PRs abiertos"));
            return sheet;
        };
        // The sheet made here lives until the end of the statement, so the pointers found in it
        // must not be kept; the count alone is used.
        const qsizetype count = controls(*opened()).size();
        // Guards the loop below: if the walk found no controls, the loop would check nothing and
        // the test would still pass.
        ASSERT_GE(count, 8) << each.name;
        for (qsizetype i = 0; i < count; ++i) {
            // A successful save closes the sheet, so a new one is opened for the next control and
            // the controls are looked up again by position.
            const auto sheet = opened();
            QWidget *control = controls(*sheet).at(i);
            const std::string where = std::string(each.name) + ", control " + std::to_string(i) + " ("
                + control->metaObject()->className() + ")";
            // Requests from earlier controls are still recorded, so the check is for one more than
            // before and not for one.
            const qsizetype before = sentTo(each.method, each.path).size();
            control->setFocus();
            press(control, Qt::Key_Return);
            EXPECT_EQ(sentTo(each.method, each.path).size(), before + 1) << where;
            EXPECT_FALSE(sheet->isVisible()) << where;
            // An open question or an alert would mean that Return reached a button such as
            // "Eliminar" instead of saving.
            EXPECT_FALSE(store->confirming.peek()) << where;
            EXPECT_TRUE(desktop->alerts.isEmpty()) << where;
        }

        const auto sheet = opened();
        const qsizetype before = sentTo(each.method, each.path).size();
        // Escape goes to the first control after the prompt; the sheet has to close with the count
        // of requests unchanged.
        press(controls(*sheet).first(), Qt::Key_Escape);
        EXPECT_FALSE(sheet->isVisible()) << each.name;
        EXPECT_EQ(sentTo(each.method, each.path).size(), before) << each.name;
    }
    EXPECT_TRUE(sentTo("DELETE", "api/routines/r1").isEmpty());
}

// Editing a routine, the prompt takes the keyboard with the caret after its text: what is
// typed goes on from the end, not in front of the prompt.
TEST_F(SessionsViewsTest, ThePromptTakesTheKeyboardWithTheCaretAtItsEnd)
{
    // The prompt has two lines, so a caret left at the end of the first line would show as well as
    // one left at the start.
    Routine routine;
    routine.id = QStringLiteral("r1");
    routine.name = QStringLiteral("Nocturna");
    routine.projectId = QStringLiteral("p1");
    routine.prompt = QStringLiteral("Revisa los cambios\ndel día");
    Snapshot stored = store->snapshot.peek();
    (*stored.routines)[0] = routine;
    // The editor follows the stored routine, so the store is given the same text as the request;
    // otherwise the board's prompt could take the place of the one under test.
    store->apply(stored);
    RoutineSheet sheet(*store, RoutineRequest{.routine = routine});
    sheet.show();
    auto *prompt = sheet.promptField();
    // Focus arrives on a later turn of the event loop. Keys sent earlier would not show where the
    // editor puts the caret by itself.
    ASSERT_TRUE(waitUntil([&] { return prompt->hasFocus(); }));
    QTest::keyClicks(prompt, QStringLiteral(" y de ayer"));
    EXPECT_EQ(prompt->toPlainText(), QStringLiteral("Revisa los cambios\ndel día y de ayer"));
}

// What the routine does is one field of the form: Return in it saves while saving is allowed and
// does nothing else otherwise (no line break that a later save would send); Shift+Return starts
// a new line.
TEST_F(SessionsViewsTest, ReturnInWhatTheRoutineDoesSavesAndShiftReturnStartsALine)
{
    RoutineSheet sheet(*store, RoutineRequest{});
    sheet.show();
    auto *prompt = sheet.promptField();
    ASSERT_TRUE(waitUntil([&] { return prompt->hasFocus(); }));
    const auto press = [prompt](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The event carries the text of a real Return key. A field that passed it on to plain text
        // editing would insert a line break, which the checks below would find.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QStringLiteral("\r"));
        QCoreApplication::sendEvent(prompt, &event);
    };
    // With an empty prompt the key has to be swallowed: the sheet stays open and the text stays
    // empty.
    press(Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible()) << "nothing to save yet";
    EXPECT_EQ(prompt->toPlainText(), QString());
    prompt->insertPlainText(QStringLiteral("revisa los PRs"));
    // Shift+Return is the one press that may leave a mark in the text; the body checked at the end
    // holds exactly this one break.
    press(Qt::Key_Return, Qt::ShiftModifier);
    prompt->insertPlainText(QStringLiteral("y resume"));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_TRUE(sentTo("POST", "api/routines").isEmpty());
    // The Enter key of the number pad is a different key code with its own modifier and has to
    // save just as Return does.
    press(Qt::Key_Enter, Qt::KeypadModifier);
    const QList<RecordedRequest> posted = sentTo("POST", "api/routines");
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].json().value("prompt").toString(), QStringLiteral("revisa los PRs\ny resume"));
    EXPECT_FALSE(sheet.isVisible());
}

// Tab, Ctrl+Tab and their Shift forms go from what the routine does to the next field or the one
// before, as from any other field: none types a tab, so none reaches what the save sends.
TEST_F(SessionsViewsTest, TabLeavesWhatTheRoutineDoesAndNeverTypesATab)
{
    RoutineRequest editing;
    editing.routine = store->snapshot.peek().routines->at(0);
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, so the backward cases send that key
    // together with Shift, as a keyboard would.
    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool forward;
    } keys[] = {{"Tab", Qt::Key_Tab, Qt::NoModifier, true},
                {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, true},
                {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, false},
                {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, false}};
    // Where the focus chain leads from `from`, one way or the other, to a control that takes Tab.
    const auto reached = [](QWidget *from, bool forward) {
        // Takes a step before it tests, so the starting field is not its own answer at once. If no
        // other control takes Tab the walk comes back to the start and stops there instead of
        // going round forever.
        QWidget *w = from;
        do
            w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        while (w != from && !((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()));
        return w;
    };
    for (const auto &each : keys) {
        RoutineSheet sheet(*store, editing);
        sheet.show();
        FormTextField *prompt = sheet.promptField();
        ASSERT_TRUE(waitUntil([&] { return prompt->hasFocus(); })) << each.name;
        // Typing starts at the end, so the expected text is the stored prompt plus " hoy"; a typed
        // tab would show as an extra character after it.
        prompt->moveCursor(QTextCursor::End);
        QTest::keyClicks(prompt, QStringLiteral(" hoy"));
        QTest::keyClick(prompt, each.key, each.modifiers);
        const QString typed = QStringLiteral("revisa los PRs abiertos y resume qué falta hoy");
        EXPECT_EQ(prompt->toPlainText().toStdString(), typed.toStdString()) << each.name;
        // The expected neighbour is worked out from the live focus chain, so the test does not
        // name a control and survives a reordering of the form.
        EXPECT_EQ(QApplication::focusWidget(), reached(prompt, each.forward)) << each.name;

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Return in the field just reached saves the sheet. Requests from the four rounds pile up,
        // so the last one is this round's.
        const QList<RecordedRequest> put = sentTo("PUT", "api/routines/r1");
        ASSERT_FALSE(put.isEmpty()) << each.name;
        EXPECT_EQ(put.last().json().value("prompt").toString().toStdString(), typed.toStdString()) << each.name;
    }
}

// Beside "Eliminar" and "Correr ahora", why the routine cannot be saved yet reads in two lines at
// most, whole when it can be: a reason too long for two lines ends with an ellipsis.
TEST_F(SessionsViewsTest, TheEditorsReasonTakesTwoLinesAtMostBesideEveryButton)
{
    // Two ways to be blocked that differ in length: an empty prompt gives a reason that fits
    // whole, while a missing project gives a longer one that may be cut.
    Routine blank = store->snapshot.peek().routines->at(0);
    blank.prompt.clear();
    Routine homeless = store->snapshot.peek().routines->at(0);
    homeless.projectId.clear();
    const struct {
        Routine routine;
        QString reason;
        bool whole;
    } cases[] = {{blank, "Escribe qué hace.", true}, {homeless, "Agrega un proyecto primero.", false}};
    for (const auto &each : cases) {
        Snapshot stored = store->snapshot.peek();
        (*stored.routines)[0] = each.routine;
        // The board has to hold the same blocked routine as the request, because the open editor
        // follows the board's copy.
        store->apply(stored);
        RoutineRequest editing;
        editing.routine = each.routine;
        RoutineSheet sheet(*store, editing);
        sheet.show();
        QApplication::processEvents();
        const QList<LineLimitLabel *> labels = sheet.findChildren<LineLimitLabel *>();
        // The reason is found by its type, which works as long as the sheet holds a single label
        // of this kind.
        ASSERT_EQ(labels.size(), 1);
        const LineLimitLabel *reason = labels[0];
        EXPECT_EQ(reason->fullText(), each.reason);
        EXPECT_TRUE(reason->isVisible());
        // text() is what is drawn, already broken into lines, while fullText() keeps the reason
        // uncut. The width of the drawn lines is checked one by one, since a label can hold a line
        // wider than itself without complaint.
        const QStringList lines = reason->text().split(u'\n');
        EXPECT_LE(lines.size(), 2) << reason->text().toStdString();
        for (const QString &line : lines)
            EXPECT_LE(reason->fontMetrics().horizontalAdvance(line), reason->width()) << line.toStdString();
        // A label squeezed below its size hint would hide part of the second line even though its
        // text is right.
        EXPECT_GE(reason->height(), reason->sizeHint().height());
        // Joining the lines with a space gives back the reason when the break fell between words
        // and nothing was cut. For the longer reason just the limits above are asked for.
        if (each.whole) {
            EXPECT_EQ(lines.join(u' '), each.reason);
        }
        picture(sheet, each.whole ? "routine-editor-reason" : "routine-editor-long-reason");
    }
}

TEST_F(SessionsViewsTest, PastConversationsLoadFilterAndResumeIntoANewAgent)
{
    const double now = double(QDateTime::currentSecsSinceEpoch());
    const auto wire = [](const QString &id, const QString &title, double at, const QString &kind) {
        return QJsonObject{{"id", id},     {"title", title},     {"updated_at", at},  {"prompts", 4},
                           {"kind", kind}, {"project_id", "p1"}, {"source", "vscode"}};
    };
    // The page asks for its list when it is shown, so the reply has to be in place before that.
    runner.reply(
        "GET", "api/sessions",
        FakeReply::json(QJsonObject{{"sessions",
                                     QJsonArray{wire("s1", "Arreglar el inicio de sesión", now - 600, "claude"),
                                                wire("s2", "Búsqueda de archivos", now - 86400 * 3, "codex")}}}));
    SessionsPage page(*store);
    page.resize(1040, 700);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.list().sessions.peek().has_value(); }));
    // Nothing has been picked, so the chosen conversation is the first one shown, the newer s1.
    ASSERT_TRUE(page.chosen());
    EXPECT_EQ(page.chosen()->id, "s1");
    EXPECT_TRUE(waitUntilStill());
    picture(page, "conversations-page");

    // The filter hides s1, and the choice moves to the first conversation that is left without
    // anyone picking it. The search below moves it again in the same way.
    page.setFilter(SessionFilter::codex);
    ASSERT_TRUE(page.chosen());
    EXPECT_EQ(page.chosen()->id, "s2");
    page.setFilter(SessionFilter::all);
    page.searchField()->setText("BÚSQ"); // lower-cased, not folded: the accent counts
    ASSERT_TRUE(page.chosen());
    EXPECT_EQ(page.chosen()->id, "s2");

    // The second argument asks for a worktree, which is read back from the request body further
    // down.
    page.resume(*page.chosen(), true);
    const QList<RecordedRequest> created = sentTo("POST", "api/agents");
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].json().value("session").toString(), "s2");
    EXPECT_TRUE(created[0].json().value("worktree").toBool());
    // Resuming leaves the conversations page: the store goes back to the board.
    EXPECT_EQ(store->page.peek(), Page::board);
    EXPECT_EQ(desktop->activations, 1); // the main window comes forward
}

// The list stays where the user scrolled it while it is drawn again: after a click on a row far
// down, and after a new snapshot from the runner.
TEST_F(SessionsViewsTest, TheListKeepsItsScrollWhenItIsDrawnAgain)
{
    const double now = double(QDateTime::currentSecsSinceEpoch());
    QJsonArray many;
    // The conversations are an hour apart, newest first, so the row at position i is conversation
    // si.
    for (int i = 0; i < 40; ++i)
        many << wireSession(QStringLiteral("s%1").arg(i), QStringLiteral("Conversación %1").arg(i), now - i * 3600,
                            "claude");
    runner.reply("GET", "api/sessions", FakeReply::json(QJsonObject{{"sessions", many}}));
    SessionsPage page(*store);
    page.resize(1040, 700);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.rows().size() == 40; }));
    QApplication::processEvents();
    // Row, content, viewport, scroll area: three parents up. It is looked up anew at each use, so
    // a redraw that replaced the area would be seen with its own scroll value.
    const auto scroll = [&] {
        return qobject_cast<QScrollArea *>(page.rows()[0]->parentWidget()->parentWidget()->parentWidget());
    };
    ASSERT_TRUE(scroll());
    QScrollBar *bar = scroll()->verticalScrollBar();
    // A position of 600 has to exist with room to spare; otherwise the value would be clamped and
    // the comparisons below would test the end of the list.
    ASSERT_GT(bar->maximum(), 600);
    bar->setValue(600);

    // The click comes from code, so it does not itself scroll to the row: a change of the value
    // can come just from the list being drawn again.
    page.rows()[30]->click();
    QApplication::processEvents();
    EXPECT_EQ(page.chosen()->id, "s30");
    EXPECT_EQ(scroll()->verticalScrollBar()->value(), 600) << "after a click on a row";

    Snapshot snapshot = store->snapshot.peek();
    // The added agent changes nothing the list shows, but it makes the store publish a new
    // snapshot.
    snapshot.agents << agent("a1", Status::working);
    store->apply(snapshot);
    QApplication::processEvents();
    EXPECT_EQ(scroll()->verticalScrollBar()->value(), 600) << "after a new snapshot";
}

// A click on a row, or a snapshot that changes no project, leaves the rows as they are: the row
// under the pointer keeps its fill, and only the mark of the chosen one moves. A renamed project
// shows in the rows at once.
TEST_F(SessionsViewsTest, RowsOutliveAPickAndASnapshotThatLeavesTheirProjects)
{
    const double now = double(QDateTime::currentSecsSinceEpoch());
    runner.reply("GET", "api/sessions",
                 FakeReply::json(QJsonObject{{"sessions",
                                              QJsonArray{wireSession("s1", "Uno", now - 60, "claude"),
                                                         wireSession("s2", "Dos", now - 120, "claude")}}}));
    SessionsPage page(*store);
    page.resize(1040, 700);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.rows().size() == 2; }));
    QApplication::processEvents();
    SessionRow *hovered = page.rows()[0];
    // The hover state is set by hand on the first row and works as a marker: a row that had been
    // rebuilt would not have received this event and would report no hover.
    QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
    QCoreApplication::sendEvent(hovered, &enter);

    // Clicks the other row, so the mark of the chosen one has to move while the marker on the
    // first stays where it is.
    page.rows()[1]->click();
    QApplication::processEvents();
    ASSERT_EQ(page.rows().size(), 2);
    EXPECT_TRUE(page.rows()[0]->hovering()) << "after a pick";
    EXPECT_FALSE(page.rows()[0]->chosen());
    EXPECT_TRUE(page.rows()[1]->chosen());
    EXPECT_EQ(page.chosen()->id, "s2");

    Snapshot snapshot = store->snapshot.peek();
    // Adds an agent and leaves the projects alone, the kind of snapshot that must not cost the
    // rows their state.
    snapshot.agents << agent("a1", Status::working);
    store->apply(snapshot);
    QApplication::processEvents();
    ASSERT_EQ(page.rows().size(), 2);
    EXPECT_TRUE(page.rows()[0]->hovering()) << "after a snapshot";
    EXPECT_TRUE(page.rows()[1]->chosen());

    snapshot.projects[0].name = QStringLiteral("tienda");
    store->apply(snapshot);
    QApplication::processEvents();
    ASSERT_EQ(page.rows().size(), 2);
    // The details label starts with the project's name in its inline form. The last character of
    // that form is left off, since the label goes on after the name.
    bool renamed = false;
    for (const QLabel *label : page.rows()[0]->findChildren<QLabel *>())
        renamed |= label->text().startsWith(Names::inLine("tienda").chopped(1));
    EXPECT_TRUE(renamed);
    EXPECT_TRUE(page.rows()[1]->chosen());
}

// A long list builds its rows as they are scrolled to, so that reading it, typing a search and
// picking stay quick; scrolling on reaches every conversation.
TEST_F(SessionsViewsTest, ALongListBuildsItsRowsAsTheyAreScrolledTo)
{
    const double now = double(QDateTime::currentSecsSinceEpoch());
    QJsonArray many;
    // Ten minutes apart and newest first, so s399 is the oldest and belongs at the very end.
    for (int i = 0; i < 400; ++i)
        many << wireSession(QStringLiteral("s%1").arg(i), QStringLiteral("Conversación %1").arg(i), now - i * 600,
                            "claude");
    runner.reply("GET", "api/sessions", FakeReply::json(QJsonObject{{"sessions", many}}));
    SessionsPage page(*store);
    page.resize(1040, 700);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return !page.rows().isEmpty(); }));
    QApplication::processEvents();
    // The bound is loose on purpose of meaning: fewer rows than conversations is what counts, not
    // the exact size of a batch.
    EXPECT_LE(page.rows().size(), 150);
    const auto scroll = [&] {
        return qobject_cast<QScrollArea *>(page.rows()[0]->parentWidget()->parentWidget()->parentWidget());
    };
    // Going to the bottom makes the page build more rows, which moves the bottom further down. The
    // limit of 20 rounds turns a list that stops growing into a failed check instead of an endless
    // loop.
    for (int i = 0; i < 20 && page.rows().size() < 400; ++i) {
        QScrollBar *bar = scroll()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QApplication::processEvents();
    }
    ASSERT_EQ(page.rows().size(), 400);
    EXPECT_EQ(page.rows().last()->session().id, "s399");
    // The word is in all 400 titles, so the drop in rows comes from starting over and not from the
    // search leaving conversations out.
    page.searchField()->setText(QStringLiteral("Conversación"));
    QApplication::processEvents();
    EXPECT_LE(page.rows().size(), 150) << "a new search starts short again";
}

// Each appearance starts afresh: on the board's project, with no search, every kind, nothing
// picked, and the list read again.
TEST_F(SessionsViewsTest, EachAppearanceOfThePageStartsAfresh)
{
    Snapshot snapshot = store->snapshot.peek();
    snapshot.projects << project(QStringLiteral("p2"));
    store->apply(snapshot);
    const double now = double(QDateTime::currentSecsSinceEpoch());
    runner.reply("GET", "api/sessions",
                 FakeReply::json(QJsonObject{{"sessions",
                                              QJsonArray{wireSession("s1", "Uno", now - 60, "claude"),
                                                         wireSession("s2", "Dos", now - 90, "codex", "p2"),
                                                         wireSession("s3", "Tres", now - 99, "claude", "p2")}}}));
    store->setProjectFilter(QStringLiteral("p1"));
    SessionsPage page(*store);
    page.resize(1040, 700);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.list().sessions.peek().has_value(); }));
    EXPECT_EQ(page.query().project, QStringLiteral("p1"));
    // Moves the page away from its starting state in all four ways: project, kind, search and
    // pick. The letter "t" matches "Tres", so s3 is shown and can be the chosen one.
    page.setProject(std::nullopt);
    page.setFilter(SessionFilter::claude);
    page.searchField()->setText("t");
    page.pick("s3");
    ASSERT_EQ(page.chosen()->id, "s3");

    page.hide();
    // The board's project changes while the page is hidden; the page has to take it up when it is
    // shown again.
    store->setProjectFilter(QStringLiteral("p2"));
    page.show();
    // Read straight after show, before the event loop has turned: the old list has to be gone at
    // once and not when the new reply arrives.
    EXPECT_FALSE(page.list().sessions.peek()) << "it starts empty";
    EXPECT_EQ(page.query().project, QStringLiteral("p2"));
    EXPECT_EQ(page.query().filter, SessionFilter::all);
    EXPECT_TRUE(page.searchField()->text().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return page.list().sessions.peek().has_value(); }));
    // One read for each of the two appearances.
    EXPECT_EQ(sentTo("GET", "api/sessions").size(), 2);
    ASSERT_TRUE(page.chosen());
    EXPECT_EQ(page.chosen()->id, "s2") << "nothing picked: the first shown";
}

TEST(SessionRowTest, TheDetailsLineNamesTheProjectTheOriginAndTheMessages)
{
    // The line is built by a static function from the session and the project's name, so this test
    // needs neither a store nor a widget.
    PastSession session;
    session.prompts = 12;
    session.source = QStringLiteral("vscode");
    EXPECT_EQ(SessionRow::details(session, QStringLiteral("Tienda")),
              Names::inLine("Tienda") + " · VS Code · 12 mensajes");
    // One message takes the singular, and without a project the line begins with the separator.
    // Below, a missing origin drops out together with its separator, and zero messages take the
    // plural.
    session.prompts = 1;
    EXPECT_EQ(SessionRow::details(session, std::nullopt), "· VS Code · 1 mensaje"); // unknown project
    session.source.reset();
    session.prompts = 0;
    EXPECT_EQ(SessionRow::details(session, QStringLiteral("Tienda")), Names::inLine("Tienda") + " · 0 mensajes");
    EXPECT_EQ(SessionRow::details(session, std::nullopt), "· 0 mensajes");
}

// A title or details line too long for the row ends with an ellipsis on its one line, short of
// the time; a short one is shown whole.
TEST_F(SessionsViewsTest, SessionRowsEndLongLinesWithAnEllipsis)
{
    Snapshot snapshot = store->snapshot.peek();
    snapshot.projects[0].name = QStringLiteral("tienda-en-línea-de-productos-artesanales-del-norte-y-del-sur");
    store->apply(snapshot);
    PastSession session;
    session.title = QStringLiteral(
        "Una conversación con un título larguísimo que no cabe de ninguna manera en una sola línea del listado");
    session.prompts = 3;
    session.source = QStringLiteral("jetbrains");
    session.projectId = QStringLiteral("p1");
    const QDateTime now = QDateTime::currentDateTime();
    // Five minutes before the now the row is given, which makes the time label read "hace 5 min";
    // that text is how the label is found further down.
    session.updatedAt = double(now.toSecsSinceEpoch() - 300);
    SessionRow row(*store, session, &store->snapshot.peek().projects[0], false, now);
    // 360 is too narrow for both the title and the project name, while the height stays the one
    // the row asks for.
    row.resize(360, row.sizeHint().height());
    row.show();
    QApplication::processEvents();
    QLabel *time = nullptr;
    for (QLabel *label : row.findChildren<QLabel *>())
        if (label->text() == "hace 5 min")
            time = label;
    ASSERT_TRUE(time);
    int cut = 0;
    for (QLabel *label : row.findChildren<QLabel *>()) {
        if (label == time)
            continue;
        SCOPED_TRACE(label->text().toStdString());
        // The text of a label has to fit its own contents. A label that was merely clipped by its
        // frame would keep the longer text and fail here, even if it looked cut on screen.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
        // Adds one for a label whose text holds the ellipsis character. The total has to be
        // exactly two, so a short label that was cut without need fails too.
        cut += label->text().contains(QChar(0x2026));
        EXPECT_LE(label->geometry().right(), time->geometry().left());
    }
    EXPECT_EQ(cut, 2) << "the title and the details line";
}

// The row's time moves while the list is shown: "ahora" becomes "hace 1 min" as the minute
// passes, without reading the list again.
TEST_F(SessionsViewsTest, ARowsTimeMovesWhileShown)
{
    PastSession session;
    session.title = QStringLiteral("Revisar el informe");
    session.projectId = QStringLiteral("p1");
    const QDateTime now = QDateTime::currentDateTime();
    // Milliseconds are kept so that the age is 59 s and the minute passes about a second later.
    // Cut to whole seconds, the age could be almost 60 s at once and "ahora" might be gone before
    // it is checked.
    session.updatedAt = double(now.toMSecsSinceEpoch()) / 1000.0 - 59;
    SessionRow row(*store, session, &store->snapshot.peek().projects[0], false, now);
    row.resize(360, row.sizeHint().height());
    row.show();
    // The labels are looked up at each call, so the check holds whether the row changes its
    // label's text or puts a new label there.
    const auto shows = [&](const QString &text) {
        const auto labels = row.findChildren<QLabel *>();
        return std::any_of(labels.begin(), labels.end(), [&](QLabel *label) { return label->text() == text; });
    };
    EXPECT_TRUE(shows(QStringLiteral("ahora")));
    // No list was read in this test and the row is not touched again: the new text has to come
    // from the row's own clock.
    EXPECT_TRUE(waitUntil([&] { return shows(QStringLiteral("hace 1 min")); }));
}

// Rows carry their kind, project badge, open chip and time; chips their badges; the preview
// its facts as tiles, naming the holding agent by its own name.
TEST_F(SessionsViewsTest, ConversationRowsChipsAndPreviewShowWhatTheyStandFor)
{
    Snapshot snapshot = store->snapshot.peek();
    Agent holder = agent("a1", Status::ready);
    holder.name = QStringLiteral("Revisora");
    holder.nameSource = QStringLiteral("placeholder"); // shown as "Conversación nueva" elsewhere
    snapshot.agents << holder;
    store->apply(snapshot);
    const double now = double(QDateTime::currentSecsSinceEpoch());
    // The first conversation is held by agent a1, which gives its row the "Abierta" chip. The
    // second belongs to p9, which the board does not hold, so its row goes without a badge.
    QJsonObject open = wireSession("s1", "Revisar el pago", now - 300, "claude");
    open.insert("agent_id", "a1");
    runner.reply("GET", "api/sessions",
                 FakeReply::json(QJsonObject{
                     {"sessions", QJsonArray{open, wireSession("s2", "Notas", now - 7200, "codex", "p9")}}}));
    SessionsPage page(*store);
    page.resize(1040, 700);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.rows().size() == 2; }));

    SessionRow *first = page.rows()[0];
    SessionRow *second = page.rows()[1];
    EXPECT_TRUE(first->chosen()) << "with nothing picked, the first row is the chosen one";
    EXPECT_FALSE(second->chosen());
    EXPECT_NE(first->findChild<KindMark *>(), nullptr);
    EXPECT_NE(first->findChild<ProjectBadge *>(), nullptr);
    ASSERT_NE(first->findChild<StatusChip *>(), nullptr);
    EXPECT_EQ(first->findChild<StatusChip *>()->accessibleName(), "Abierta");
    bool timed = false;
    for (const QLabel *label : first->findChildren<QLabel *>())
        timed |= label->text() == "hace 5 min";
    EXPECT_TRUE(timed);
    EXPECT_EQ(second->findChild<ProjectBadge *>(), nullptr) << "its project is not on the board";
    EXPECT_EQ(second->findChild<StatusChip *>(), nullptr);

    // Collects the text of the chips that carry a badge. The chip for all projects stands for none
    // in particular and must not turn up here.
    QStringList badged;
    for (const ProjectChip *chip : page.chips())
        if (chip->findChild<ProjectBadge *>())
            badged << chip->text();
    EXPECT_EQ(badged, QStringList{"corvane"}) << "\"Todos\" has no badge";

    // Label and value are joined into one string, so a value under the wrong label fails. The
    // holder appears by its stored name even though that name is marked as a placeholder.
    QStringList facts;
    for (const Fact *fact : page.preview()->findChildren<Fact *>())
        facts << fact->label() + ": " + fact->value();
    EXPECT_EQ(facts.size(), 6);
    EXPECT_TRUE(facts.contains("Abierta en: " + Names::inLine("Revisora"))) << facts.join(" | ").toStdString();
    EXPECT_TRUE(facts.contains("Proyecto: " + Names::inLine("corvane")));
    // Where it was started, after the symbol that marks it.
    EXPECT_TRUE(waitUntilStill());
    const QLabel *started = nullptr, *symbol = nullptr;
    for (const QLabel *label : page.preview()->findChildren<QLabel *>()) {
        if (label->text() == "Empezada en VS Code")
            started = label;
        // The label that holds a picture is taken as the symbol; a second picture label added to
        // the preview would make this choice ambiguous.
        if (!label->pixmap().isNull())
            symbol = label;
    }
    ASSERT_TRUE(started && symbol);
    EXPECT_TRUE(symbol->isVisible() && started->isVisible());
    // Compares the symbol's right edge with the text's left edge. The two may have different
    // parents, so both points are mapped to the page first.
    EXPECT_LT(symbol->mapTo(&page, QPoint(symbol->width(), 0)).x(), started->mapTo(&page, QPoint(0, 0)).x());

    // A picked conversation that the filter hides: the preview shows the first shown, no row is chosen.
    page.pick("s1");
    page.setFilter(SessionFilter::codex);
    ASSERT_TRUE(waitUntil([&] { return page.rows().size() == 1; }));
    // s1 is still the picked one but hidden by the filter. The row left is what the preview shows,
    // yet it is not marked, because a mark would claim a pick nobody made.
    EXPECT_FALSE(page.rows()[0]->chosen());
    EXPECT_EQ(page.chosen()->id, "s2");
}

// One ground under the tools, the list and the empty space beside them, and the preview on
// the rail's: in the look the page was given, not the one it was built in.
TEST_F(SessionsViewsTest, ThePageFollowsTheAppearanceAcrossItsWholeWidth)
{
    const double now = double(QDateTime::currentSecsSinceEpoch());
    runner.reply("GET", "api/sessions",
                 FakeReply::json(QJsonObject{{"sessions", QJsonArray{wireSession("s1", "Uno", now, "claude")}}}));
    SessionsPage page(*store);
    page.resize(1040, 700);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.rows().size() == 1; }));
    EXPECT_NE(qobject_cast<SearchField *>(page.searchField()), nullptr) << "the app's own search field";
    // The page is built once and then given both palettes in turn, so colours fixed at
    // construction would fail in at least one of the rounds.
    for (const bool dark : {false, true}) {
        page.setPalette(dark ? darkPalette() : lightPalette());
        QApplication::processEvents();
        const QImage shot = page.grab().toImage();
        // A column 12 to the left of the preview, in the space beside the rows. It is sampled near
        // the top and near the bottom, and the preview's ground is sampled 8 in from the right
        // edge.
        const int besideList = page.width() - page.preview()->width() - 12;
        EXPECT_EQ(shot.pixelColor(besideList, 8), BUI::window.resolve(dark)) << "above the tools, dark " << dark;
        EXPECT_EQ(shot.pixelColor(besideList, page.height() - 8), BUI::window.resolve(dark)) << "under the list";
        EXPECT_EQ(shot.pixelColor(page.width() - 8, page.height() / 2), BUI::rail.resolve(dark)) << "the preview";
    }
}

// Runner and user text in a tooltip is shown as it was written, never read as markup.
TEST_F(SessionsViewsTest, TooltipsShowRunnerAndUserTextAsItIs)
{
    // Holds two kinds of tags and a bare ampersand, so both a tip read as markup and a tip escaped
    // twice come out different from the text.
    const QString markup = QStringLiteral("revisa <b>todo</b> & avisa si <i>falla</i>");
    Routine plain = routine("r1", "Resumen", true, 2e9);
    plain.prompt = markup;
    Routine failed = plain;
    failed.lastError = QStringLiteral("<b>sin red</b>");
    PastSession session;
    session.id = QStringLiteral("s1");
    session.title = markup;
    const QDateTime now = QDateTime::currentDateTime();
    // The three sources of tooltip text: a routine's prompt, the runner's last error, which takes
    // the prompt's place, and a conversation's title. The rows are not shown; their tips are there
    // once they are built.
    const std::pair<std::unique_ptr<QWidget>, QString> cases[] = {
        {std::make_unique<RoutineRow>(*store, plain, false), markup},
        {std::make_unique<RoutineRow>(*store, failed, false), "La última vez falló: <b>sin red</b>"},
        {std::make_unique<SessionRow>(*store, session, nullptr, false, now), markup},
    };
    for (const auto &[widget, text] : cases)
        EXPECT_EQ(shownTip(widget->toolTip()), text) << widget->toolTip().toStdString();
}

// The switcher goes away before what was chosen happens, so what that opens or focuses stays.
TEST_F(SessionsViewsTest, TheSwitcherClosesBeforeItActs)
{
    Snapshot snapshot = store->snapshot.peek();
    snapshot.agents << agent("a1", Status::ready);
    store->apply(snapshot);
    runner.reply("GET", "api/agents/a1/sessions",
                 FakeReply::json(QJsonArray{QJsonObject{{"id", "s1"}, {"title", "Uno"}, {"updated_at", 100}}}));
    // Turns null when the switcher is deleted. The switchers here are made with new and no
    // matching delete, since they remove themselves after closing.
    QPointer<ConversationSwitcher> switcher;
    QStringList seen;
    SwitcherRequest request;
    request.agentID = QStringLiteral("a1");
    request.canStartNew = true;
    // Notes at the moment of the call whether the switcher is still visible. The callback reads
    // through the pointer, so closing may hide the switcher before it acts but must not have
    // deleted it yet.
    request.pick = [&](const QString &id) { seen << id + (switcher->isVisible() ? " open" : " closed"); };
    request.startNew = [&] { seen << (switcher->isVisible() ? "new open" : "new closed"); };

    switcher = new ConversationSwitcher(*store, request);
    switcher->show();
    ASSERT_TRUE(waitUntil([&] { return switcher->loaded(); }));
    // Return in the search field picks the lit row, which is the single conversation s1.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(switcher->searchField(), &enter);

    // Picking closed the first switcher, so the other way out, starting a new conversation, needs
    // one of its own.
    switcher = new ConversationSwitcher(*store, request);
    switcher->show();
    for (QPushButton *button : switcher->findChildren<QPushButton *>())
        if (button->accessibleName() == "Nueva conversación")
            button->click();
    EXPECT_EQ(seen, (QStringList{"s1 closed", "new closed"}));

    // The agent goes while its conversations are listed: the list goes with it.
    switcher = new ConversationSwitcher(*store, request);
    switcher->show();
    // The agent added above is the last in the list. Once it is gone the pointer has to turn null,
    // which asks for deletion and not just for hiding.
    snapshot.agents.removeLast();
    store->apply(snapshot);
    EXPECT_TRUE(waitUntil([&] { return !switcher; })) << "the switcher stayed open";
}

// The contrast of two colours, as the web's accessibility guidelines measure it (1 to 21).
double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        // Turns a colour channel from its sRGB value, 0 to 1, into linear light: a straight line
        // near black and a power curve above it.
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    // The brighter colour goes on top whichever argument it is, so the order of the two does not
    // matter. Adding 0.05 keeps black from dividing by zero: white on black gives 1.05 / 0.05 =
    // 21.
    const double first = luminance(a), second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// Which days a routine runs reads at a glance in either look: a day that is on stands apart from
// one that is off as a component's states should (3:1 and more).
TEST_F(SessionsViewsTest, TheEditorsWeekdaysTellOnFromOffInBothLooks)
{
    RoutineSheet sheet(*store, RoutineRequest{});
    QStringList dayNames;
    // Qt counts weekdays from Monday as 1 to Sunday as 7. The names come from the locale the
    // editor words its days in, and they are how its day buttons are told from the other buttons.
    for (int day = 1; day <= 7; ++day)
        dayNames << RoutineRules::wordsLocale().dayName(day);
    QList<QAbstractButton *> days;
    for (QAbstractButton *button : sheet.findChildren<QAbstractButton *>())
        if (dayNames.contains(button->accessibleName()))
            days << button;
    ASSERT_EQ(days.size(), 7);
    for (const bool dark : {false, true}) {
        sheet.setPalette(dark ? darkPalette() : lightPalette());
        sheet.show();
        QApplication::processEvents();
        // Monday to Friday are on, the weekend off; the fill shows under the day's letter.
        std::optional<QColor> on, off;
        for (QAbstractButton *day : days) {
            // Sampled in the middle and 6 above the bottom edge, where the letter does not reach;
            // a pixel of the letter would give the text's colour and not the fill's.
            const QImage shot = day->grab().toImage();
            (day->isChecked() ? on : off) = shot.pixelColor(shot.width() / 2, shot.height() - 6);
        }
        // Both states have to be present, or there would be nothing to compare; a new routine
        // starts with five days on and two off.
        ASSERT_TRUE(on && off);
        EXPECT_GE(contrast(*on, *off), 3.0) << (dark ? "dark" : "light") << ": on " << on->name().toStdString()
                                            << ", off " << off->name().toStdString();
        picture(sheet, dark ? "routine-editor-dark" : "routine-editor-light");
    }
}

// The controls of every group of the editor start on one line, whichever rows show.
TEST_F(SessionsViewsTest, TheEditorsControlsLineUpAcrossItsGroups)
{
    RoutineSheet sheet(*store, RoutineRequest{});
    sheet.show();
    const auto fieldEdges = [&sheet] {
        // A set keeps equal positions once, so a size of one means that the fields start on the
        // same line. Zero would mean that no field was found and fails as well.
        QSet<int> edges;
        for (QFormLayout *form : sheet.findChildren<QFormLayout *>())
            for (int row = 0; row < form->rowCount(); ++row)
                if (QLayoutItem *field = form->itemAt(row, QFormLayout::FieldRole))
                    if (field->widget() && field->widget()->isVisible() && form->itemAt(row, QFormLayout::LabelRole))
                        edges << field->widget()->mapTo(&sheet, QPoint()).x();
        return edges;
    };
    QApplication::processEvents();
    EXPECT_EQ(fieldEdges().size(), 1) << "daily";
    for (QComboBox *cadence : sheet.findChildren<QComboBox *>()) {
        // The cadence picker is recognised by the value "every" among its data; for the other
        // pickers findData gives -1 and they are left alone.
        const int every = cadence->findData(QStringLiteral("every"));
        if (every >= 0) {
            // Setting the index from code does not emit activated, which Qt keeps for a user's
            // choice. It is emitted by hand so that the sheet reacts as it would to a click.
            cadence->setCurrentIndex(every);
            emit cadence->activated(every); // every so often: other rows show
        }
    }
    QApplication::processEvents();
    EXPECT_EQ(fieldEdges().size(), 1) << "every";
}

TEST_F(SessionsViewsTest, TheSidebarSectionsFoldAndRememberIt)
{
    Snapshot snapshot = store->snapshot.peek();
    QList<Routine> many;
    // Five active routines and two paused ones: folded, three rows show, and the toggle counts the
    // 2 active and 2 paused ones that are hidden.
    for (int i = 0; i < 5; ++i)
        many << routine(QStringLiteral("e%1").arg(i), QStringLiteral("Activa %1").arg(i), true, 1e9 + i);
    many << routine("p1", "Pausada 1", false, std::nullopt) << routine("p2", "Pausada 2", false, std::nullopt);
    snapshot.routines = many;
    Agent archived = agent("old", Status::stopped);
    archived.name = QStringLiteral("Vieja");
    archived.archived = true;
    snapshot.agents << archived;
    store->apply(snapshot);

    RoutinesSection routines(*store);
    routines.resize(262, 300);
    routines.show();
    EXPECT_EQ(routines.findChildren<RoutineRow *>().size(), 3);
    const auto buttonTexts = [](QWidget &section) {
        QStringList texts;
        for (const QPushButton *button : section.findChildren<QPushButton *>())
            texts << button->text();
        return texts;
    };
    EXPECT_TRUE(buttonTexts(routines).contains("Ver 4 más · 2 en pausa"));
    picture(routines, "sidebar-routines");
    routines.setUnfolded(true);
    // Rows taken out are deleted later and would still be found as children, which would make the
    // count of seven wrong.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the rows it replaced
    EXPECT_EQ(routines.findChildren<RoutineRow *>().size(), 7);
    EXPECT_TRUE(buttonTexts(routines).contains("Ver menos"));
    // A second section made on the same store starts unfolded, so the choice is kept outside the
    // widget that was clicked.
    EXPECT_TRUE(RoutinesSection(*store).unfolded()); // remembered

    // An archived agent is not among the live ones: the store lists it apart, and the section
    // counts from that list.
    ASSERT_EQ(store->archived.peek().size(), 1);
    ArchivedSection shelf(*store);
    shelf.resize(262, 120);
    shelf.show();
    bool counted = false;
    for (const QLabel *label : shelf.findChildren<QLabel *>())
        counted |= label->text() == "1 tarjeta guardada";
    EXPECT_TRUE(counted);
    shelf.setUnfolded(true);
    picture(shelf, "sidebar-archived");
    shelf.bringBack(store->archived.peek().first());
    // The agent is noted as the one to focus as soon as it is brought back, and the change itself
    // goes to the runner as a PATCH.
    EXPECT_EQ(store->pendingFocus(), "old");
    const QList<RecordedRequest> patched = sentTo("PATCH", "api/agents/old");
    ASSERT_EQ(patched.size(), 1);
    // The default of true makes a body without the key fail too, so the request has to say false
    // outright.
    EXPECT_FALSE(patched[0].json().value("archived").toBool(true));
}

// A section's fold button stays the same button through its own click, and shows the new state.
TEST_F(SessionsViewsTest, ASectionFoldedByItsOwnButtonKeepsTheButtonAndShowsTheNewState)
{
    Snapshot snapshot = store->snapshot.peek();
    Agent archived = agent("old", Status::stopped);
    archived.archived = true;
    snapshot.agents << archived;
    store->apply(snapshot);
    ArchivedSection shelf(*store);
    shelf.show();
    // Turns null if the section replaces its button. The button is found by its tooltip while
    // folded, and the same pointer is used to the end.
    QPointer<QToolButton> fold;
    for (QToolButton *button : shelf.findChildren<QToolButton *>())
        if (button->toolTip() == u"Desplegar")
            fold = button;
    ASSERT_TRUE(fold);
    fold->click();
    EXPECT_TRUE(shelf.unfolded());
    // Carries out deletions left for later, so a button marked for deletion by its own click would
    // be gone before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(fold);
    // The same button has to change its tooltip, on this turn or a later one, to say what the next
    // click does.
    ASSERT_TRUE(waitUntil([&] { return fold->toolTip() == u"Plegar"; }));
}

// Right-clicks `row` and, while its menu is open, has the runner make `change`. Gives the menu
// that was open when the change came.
QPointer<QMenu> openMenuThenChange(QWidget *row, const std::function<void()> &change)
{
    QPointer<QMenu> opened;
    // Tells that the timer has fired, whether that happened inside the click or afterwards.
    bool changed = false;
    // A menu that ran a loop of its own inside the click would see this inside it; a pop-up sees it
    // at the next turn. Either way the menu is open when the change comes.
    QTimer::singleShot(0, qApp, [&] {
        // The menu is taken as the pop-up that is active at that moment; if none is open, or it is
        // no menu, the result is null and callers see it. It is noted before the change, which may
        // close it.
        opened = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        change();
        changed = true;
    });
    const QPoint at = row->rect().center();
    // The event goes to the row itself, with its centre given in both local and screen
    // coordinates.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, row->mapToGlobal(at));
    QApplication::sendEvent(row, &click);
    // The timer's function refers to variables of this one, so this one must not return before it
    // has run.
    EXPECT_TRUE(waitUntil([&] { return changed; }));
    // What the change wakes runs on the next turns.
    QTest::qWait(50);
    // The menu may have been deleted by the change, which is why callers get a pointer that turns
    // null and test it before use.
    return opened;
}

// Matches the whole text. A missing item gives null, which callers check before they trigger it.
QAction *item(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// The routine rows of the page and of the sidebar's section: their menus stay open while the
// runner changes the list (a routine runs, another is renamed) and act on the routine as the
// runner holds it when the user chooses; on a routine that goes, the menu closes and sends nothing.
TEST_F(SessionsViewsTest, ARoutineRowsMenuOutlivesTheRunnerChangingTheList)
{
    struct Case {
        const char *where;
        std::function<std::unique_ptr<QWidget>(Store &)> view;
    } cases[] = {
        {"page", [](Store &s) { return std::make_unique<RoutinesPage>(s); }},
        {"sidebar",
         [](Store &s) {
             // Unfolded, the section lists the paused routine as the page does, so the same steps
             // work on both views.
             auto section = std::make_unique<RoutinesSection>(s);
             section->setUnfolded(true);
             return section;
         }},
    };
    const Snapshot first = store->snapshot.peek();
    for (const Case &each : cases) {
        SCOPED_TRACE(each.where);
        // The previous round renamed r1 and removed r3, so the board is put back to the first
        // snapshot and the record of requests is emptied.
        store->apply(first);
        runner.clearRequests();
        std::unique_ptr<QWidget> view = each.view(*store);
        view->resize(600, 500);
        view->show();
        // Hidden rows are passed over, since a row that was taken out may still be a child until
        // it is deleted.
        const auto rowOf = [&](const QString &id) -> RoutineRow * {
            for (RoutineRow *row : view->findChildren<RoutineRow *>())
                if (row->isVisible() && row->routine().id == id)
                    return row;
            return nullptr;
        };
        ASSERT_TRUE(waitUntil([&] { return rowOf("r1") && rowOf("r3"); }));
        // Turns null if the row is replaced, which is what would take its menu away.
        QPointer<RoutineRow> row = rowOf("r1");

        // Two changes arrive in one snapshot: the row's own routine is renamed, and r3, in another
        // row, has just run.
        QPointer<QMenu> menu = openMenuThenChange(row, [&] {
            Snapshot next = store->snapshot.peek();
            (*next.routines)[0].name = QStringLiteral("Resumen de la mañana");
            (*next.routines)[2].lastRun = double(QDateTime::currentSecsSinceEpoch());
            store->apply(next);
        });
        ASSERT_TRUE(menu) << "no menu was open";
        ASSERT_TRUE(row) << "the row of a routine still there was replaced";
        EXPECT_EQ(row->routine().name, "Resumen de la mañana");
        ASSERT_TRUE(menu->isVisible()) << "the menu of a row still there closed";
        QAction *pause = item(menu, "Pausar");
        ASSERT_TRUE(pause);
        // Follows the order of a real choice, where the menu is closed first and its action runs
        // after. The action still works, since a closed menu keeps its items.
        menu->close();
        pause->trigger();
        const QList<RecordedRequest> put = sentTo("PUT", "api/routines/r1");
        ASSERT_EQ(put.size(), 1);
        // The new name in the body shows that the action took the routine as the board holds it
        // now; the copy held when the menu opened would have sent the old name and undone the
        // runner's change.
        EXPECT_EQ(put[0].json().value("name").toString(), "Resumen de la mañana");
        EXPECT_FALSE(put[0].json().value("enabled").toBool(true));

        // The routine goes while its menu is open: the menu closes, and sends nothing.
        menu = openMenuThenChange(rowOf("r3"), [&] {
            Snapshot next = store->snapshot.peek();
            // Position 2 is r3, the routine whose menu is open.
            next.routines->removeAt(2);
            store->apply(next);
        });
        EXPECT_TRUE(!menu || !menu->isVisible()) << "the menu stayed open on a routine that went";
        // A closed menu may not be deleted yet. Its action is triggered all the same, to show that
        // nothing is sent for a routine that no longer exists.
        if (menu)
            if (QAction *run = item(menu, "Correr ahora"))
                run->trigger();
        EXPECT_TRUE(sentTo("POST", "api/routines/r3/run").isEmpty());
    }
}

// An archived row's menu stays open while another card is archived and the runner renames its
// card, and brings back the card that is there; once its card is gone, it closes.
TEST_F(SessionsViewsTest, AnArchivedRowsMenuOutlivesTheRunnerChangingTheArchive)
{
    // This copy is kept and altered through the whole test, because the store's own snapshot
    // leaves out the archived agents after apply.
    Snapshot snapshot = store->snapshot.peek();
    Agent old = agent("old", Status::stopped);
    old.name = QStringLiteral("Vieja");
    old.archived = true;
    Agent other = agent("other", Status::stopped);
    other.archived = true;
    snapshot.agents << old << other;
    store->apply(snapshot);
    ArchivedSection shelf(*store);
    shelf.setUnfolded(true);
    shelf.resize(262, 300);
    shelf.show();
    const auto rows = [&] {
        QList<QPushButton *> found;
        // The tooltip marks the rows among the section's buttons, and the check for visibility
        // passes over rows that wait to be deleted.
        for (QPushButton *button : shelf.findChildren<QPushButton *>())
            if (button->isVisible() && button->toolTip() == u"Traer de vuelta al tablero")
                found << button;
        return found;
    };
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 2; }));
    // The first row belongs to the agent "old", as the path of the PATCH below confirms.
    QPointer<QPushButton> row = rows()[0];

    // The board's snapshot holds the live agents only: the runner's next one is made from the first.
    QPointer<QMenu> menu = openMenuThenChange(row, [&] {
        for (Agent &each : snapshot.agents)
            if (each.id == u"old")
                each.name = QStringLiteral("Vieja renombrada");
        Agent third = agent("third", Status::stopped);
        third.archived = true;
        snapshot.agents << third;
        store->apply(snapshot);
    });
    ASSERT_TRUE(menu);
    ASSERT_TRUE(row);
    ASSERT_TRUE(menu->isVisible());
    QAction *back = item(menu, "Traer de vuelta");
    ASSERT_TRUE(back);
    // Closes the menu and then triggers its action, as a choice by the user does. One PATCH to the
    // agent "old" shows that the row still stood for the same card after the renaming.
    menu->close();
    back->trigger();
    EXPECT_EQ(sentTo("PATCH", "api/agents/old").size(), 1);

    // The second row is that of "other", the card removed while its menu is open.
    menu = openMenuThenChange(rows()[1], [&] {
        snapshot.agents.erase(std::remove_if(snapshot.agents.begin(), snapshot.agents.end(),
                                             [](const Agent &each) { return each.id == u"other"; }),
                              snapshot.agents.end());
        store->apply(snapshot);
    });
    EXPECT_TRUE(!menu || !menu->isVisible()) << "the menu stayed open on a card that went";
    // If the closed menu is still there its action is tried too; it must not bring back a card
    // that is gone.
    if (menu)
        if (QAction *again = item(menu, "Traer de vuelta"))
            again->trigger();
    EXPECT_TRUE(sentTo("PATCH", "api/agents/other").isEmpty());
}

// The page keeps its scroll and its rows while routines run, pause and change names.
TEST_F(SessionsViewsTest, TheRoutinesPageKeepsItsScrollAndRowsWhileRoutinesChange)
{
    Snapshot snapshot = store->snapshot.peek();
    QList<Routine> many;
    // The next runs are a minute apart, so the routines stand in order of i. The number in the
    // name is padded to two digits, which keeps names in the same order as times.
    for (int i = 0; i < 40; ++i)
        many << routine(QStringLiteral("r%1").arg(i), QStringLiteral("Tarea %1").arg(i, 2, 10, QLatin1Char('0')), true,
                        2e9 + i * 60);
    snapshot.routines = many;
    store->apply(snapshot);
    RoutinesPage page(*store);
    page.resize(700, 400);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.rows().size() == 40; }));
    QApplication::processEvents();
    // Ten short of the end: a page that jumped to the end or back to the top while it was drawn
    // again would show a different value.
    page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum() - 10);
    const int scrolled = page.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    // The last row is r39, the one to be renamed; the pointer turns null if the row is rebuilt.
    QPointer<RoutineRow> last = page.rows().last();

    (*snapshot.routines)[39].name = QStringLiteral("Tarea renombrada");
    (*snapshot.routines)[5].enabled = false;
    (*snapshot.routines)[20].lastRun = 2e9;
    store->apply(snapshot);
    // The new name has to turn up in the very row held from before, which shows that it was
    // updated in place.
    ASSERT_TRUE(waitUntil([&] { return last && last->routine().name == u"Tarea renombrada"; }));
    QApplication::processEvents();
    EXPECT_EQ(page.verticalScrollBar()->value(), scrolled);
    // Pausing r5 moves it behind the active ones, so r39 is no longer last although its row lives
    // on.
    EXPECT_EQ(page.rows().last()->routine().id, "r5") << "a paused routine goes last";
}

TEST_F(SessionsViewsTest, TheEmptyRoutinesLineWrapsUnderItsHeader)
{
    Snapshot snapshot = store->snapshot.peek();
    // The list of routines is absent here, not just empty, and the section shows its explanatory
    // line for it.
    snapshot.routines.reset();
    store->apply(snapshot);
    RoutinesSection routines(*store);
    // The width the sidebar's tree gives its sections, and the height it asks for there.
    const int width = 242;
    routines.show();
    QApplication::processEvents();
    // The section is shown and the event loop turned before its height is asked for, so the height
    // comes from a finished layout.
    routines.resize(width, routines.heightForWidth(width));
    QApplication::processEvents();
    QPushButton *line = nullptr;
    for (QPushButton *button : routines.findChildren<QPushButton *>())
        if (button->text() == u"Un agente que corre solo a la hora que digas.")
            line = button;
    ASSERT_TRUE(line);
    // Too long for one line: it wraps, whole, and the section is tall enough for it.
    const QFontMetrics metrics(line->font());
    // Makes sure that the text really is too long for one line; with a shorter text the checks for
    // wrapping would say nothing.
    ASSERT_GT(metrics.horizontalAdvance(line->text()), width - 16);
    // Tall enough for two lines by the font, and below also for what the button itself says it
    // needs at its width.
    EXPECT_GE(line->height(), 2 * metrics.height());
    EXPECT_GE(line->height(), line->heightForWidth(line->width()));
    // Its text is inset as the header's title is.
    EXPECT_EQ(line->geometry(), QRect(0, line->y(), width, line->height()));
    QLabel *title = nullptr;
    for (QLabel *label : routines.findChildren<QLabel *>())
        if (label->text() == u"Programadas")
            title = label;
    ASSERT_TRUE(title);
    // The header's title starts 8 in, while the line's button spans the full width and insets its
    // own text.
    EXPECT_EQ(title->mapTo(&routines, QPoint()).x(), 8);
    picture(routines, "sidebar-routines-empty");
    // The line is a button as well: clicking it asks the store for a new routine.
    line->click();
    EXPECT_TRUE(store->routineDraft.peek().has_value());
}

TEST_F(SessionsViewsTest, TheSwitcherListsSearchesAndPicksByKeyboard)
{
    Snapshot snapshot = store->snapshot.peek();
    // The slash in the id has to reach the runner as %2F, or it would split the path into one more
    // segment.
    Agent a = agent("a/1", Status::ready);
    a.sessionId = QStringLiteral("s0");
    snapshot.agents << a;
    store->apply(snapshot);
    const QString path = QStringLiteral("api/agents/a%2F1/sessions");
    // Given out of order on purpose of the check: by time they stand s9, s3, s0, s1. s9 has no
    // title and is left out; s0 has none either but is the agent's current conversation, so it
    // stays.
    runner.reply("GET", path,
                 FakeReply::json(QJsonArray{QJsonObject{{"id", "s1"}, {"title", "Uno"}, {"updated_at", 100}},
                                            QJsonObject{{"id", "s3"}, {"title", "Tres"}, {"updated_at", 300}},
                                            QJsonObject{{"id", "s0"}, {"title", ""}, {"updated_at", 200}},
                                            QJsonObject{{"id", "s9"}, {"title", ""}, {"updated_at", 900}}}));
    QStringList picked;
    SwitcherRequest request;
    request.agentID = a.id;
    request.pick = [&](const QString &id) { picked << id; };
    auto *switcher = new ConversationSwitcher(*store, request);
    switcher->show();
    ASSERT_TRUE(waitUntil([&] { return switcher->loaded(); }));
    QStringList ids;
    for (const AgentSession &s : switcher->shown())
        ids << s.id;
    EXPECT_EQ(ids, (QStringList{"s3", "s0", "s1"}));
    EXPECT_TRUE(waitUntilStill());
    picture(*switcher, "conversation-switcher");
    // The agent's current conversation reads as the selected one.
    QStringList selected;
    for (const QPushButton *row : switcher->findChildren<QPushButton *>())
        if (row->isChecked())
            selected << row->accessibleName();
    // The current conversation is the checked row, and having no title it is read out under a
    // fixed wording.
    EXPECT_EQ(selected, QStringList{"Conversación sin título"});

    const auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(switcher->searchField(), &event);
    };
    // The first row is lit at the start. Up from 0 goes round to 2, the last of three, and Down
    // from there comes back to 0.
    press(Qt::Key_Up);
    EXPECT_EQ(switcher->lit(), 2);
    press(Qt::Key_Down);
    EXPECT_EQ(switcher->lit(), 0);
    switcher->searchField()->setText("xyz");
    EXPECT_EQ(switcher->message(), "Nada con «xyz»");
    // Blanks around the search and its case do not count, so this finds "Tres", and Return picks
    // the single row that is left.
    switcher->searchField()->setText(" TRES ");
    press(Qt::Key_Return);
    EXPECT_EQ(picked, QStringList{"s3"});

    // A 201 is refused even though its body is a valid list. The new reply holds for the switchers
    // made after it.
    runner.reply("GET", path, FakeReply::json(QJsonArray{}, 201));
    auto *failing = new ConversationSwitcher(*store, request);
    failing->show();
    // loaded() turns true after a failed read too; it tells that the attempt is over, and
    // message() tells how it went.
    ASSERT_TRUE(waitUntil([&] { return failing->loaded(); }));
    EXPECT_EQ(failing->message(), "No pude leer sus conversaciones.");
    failing->close();

    // A list that does not decode is told in Spanish, never in the decoder's words.
    runner.reply("GET", path, FakeReply::json(QJsonObject{{"sessions", QJsonArray{}}}));
    auto *unreadable = new ConversationSwitcher(*store, request);
    unreadable->show();
    ASSERT_TRUE(waitUntil([&] { return unreadable->loaded(); }));
    EXPECT_EQ(unreadable->message(), "No se pudieron leer los datos porque no tienen el formato correcto.");
    unreadable->close();
}

// The row the arrow keys light stays in sight in a list longer than the panel.
TEST_F(SessionsViewsTest, TheSwitchersLitRowStaysInSight)
{
    Snapshot snapshot = store->snapshot.peek();
    snapshot.agents << agent("a1", Status::ready);
    store->apply(snapshot);
    QJsonArray many;
    // The times fall by one with each i, so the row at position i is titled "Conversación i".
    for (int i = 0; i < 20; ++i)
        many << QJsonObject{{"id", QStringLiteral("s%1").arg(i)},
                            {"title", QStringLiteral("Conversación %1").arg(i)},
                            {"updated_at", 1000 - i}};
    runner.reply("GET", QStringLiteral("api/agents/a1/sessions"), FakeReply::json(many));
    SwitcherRequest request;
    request.agentID = QStringLiteral("a1");
    auto *switcher = new ConversationSwitcher(*store, request);
    switcher->show();
    ASSERT_TRUE(waitUntil([&] { return switcher->loaded(); }));
    const auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(switcher->searchField(), &event);
        // Lets the list scroll before the next key or check reads positions.
        QApplication::processEvents();
    };
    const auto litInSight = [&] {
        for (QPushButton *row : switcher->findChildren<QPushButton *>()) {
            // Finds the lit row by its title, which carries the same number as its position. If no
            // row matches, the check is false rather than skipped.
            if (row->accessibleName() != QStringLiteral("Conversación %1").arg(switcher->lit()))
                continue;
            // Row, content, viewport: the row's place is worked out in the viewport's coordinates,
            // and the whole row has to lie inside it, not just its top edge.
            const QWidget *viewport = row->parentWidget()->parentWidget();
            const QRect shown(row->mapTo(viewport, QPoint(0, 0)), row->size());
            return viewport->rect().contains(shown);
        }
        return false;
    };
    // Fourteen steps down from row 0 light row 14, further than the panel shows without scrolling.
    for (int i = 0; i < 14; ++i)
        press(Qt::Key_Down);
    EXPECT_EQ(switcher->lit(), 14);
    EXPECT_TRUE(litInSight());
    press(Qt::Key_Up);
    EXPECT_TRUE(litInSight());
    // One step up left row 13 lit. Seven down pass 19, the last, and come round to 0, so the list
    // has to scroll all the way back.
    for (int i = 0; i < 7; ++i)
        press(Qt::Key_Down);
    EXPECT_EQ(switcher->lit(), 0) << "wrapped to the first";
    EXPECT_TRUE(litInSight());
    switcher->close();
}

// A switcher opened low on the screen moves up as far as it takes to show all of itself, the
// list it reads included; one with room opens where it was asked.
TEST_F(SessionsViewsTest, TheSwitcherStaysOnTheScreen)
{
    Snapshot snapshot = store->snapshot.peek();
    snapshot.agents << agent("a1", Status::ready);
    store->apply(snapshot);
    QJsonArray many;
    for (int i = 0; i < 12; ++i)
        many << QJsonObject{{"id", QStringLiteral("s%1").arg(i)},
                            {"title", QStringLiteral("Conversación %1").arg(i)},
                            {"updated_at", 1000 - i}};
    runner.reply("GET", QStringLiteral("api/agents/a1/sessions"), FakeReply::json(many));
    // The area left for windows, without the system's own bars.
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    // The host opens a switcher when the store holds a request and closes it when the request is
    // cleared. It is declared after the window it is given, so it is destroyed first.
    SwitcherHost host(*store, &window);
    // One point near the top left with room below it, and one just 60 above the bottom, where the
    // panel cannot fit as asked.
    for (const QPoint anchor : {room.topLeft() + QPoint(40, 20), room.bottomRight() - QPoint(100, 60)}) {
        SwitcherRequest request;
        request.agentID = QStringLiteral("a1");
        request.anchor = anchor;
        store->setSwitcher(request);
        // The list makes the panel taller, so its place is checked once the list has been read.
        ASSERT_TRUE(waitUntil([&] { return host.open() && host.open()->loaded(); }));
        ConversationSwitcher *switcher = host.open();
        QApplication::processEvents();
        const QRect shown = switcher->frameGeometry();
        EXPECT_TRUE(room.contains(shown))
            << shown.x() << "," << shown.y() << " " << shown.width() << "×" << shown.height();
        // Just the upper point has to be kept exactly; for the lower one it is enough that the
        // panel lies whole on the screen.
        if (anchor.y() < room.center().y()) {
            EXPECT_EQ(switcher->pos(), anchor);
        }
        // Clearing the request closes the switcher; the next round waits for that, so it cannot
        // mistake the old panel for its own.
        store->setSwitcher(std::nullopt);
        ASSERT_TRUE(waitUntil([&] { return !host.open(); }));
    }
}

// The search hint names the agent's project whole: it fits the field, in a smaller size where
// it must, and what is typed keeps the field's own size.
TEST_F(SessionsViewsTest, TheSwitchersHintNamesTheProjectWhole)
{
    Snapshot snapshot = store->snapshot.peek();
    snapshot.projects[0].name = QStringLiteral("tienda-web");
    snapshot.agents << agent("a1", Status::ready);
    store->apply(snapshot);
    runner.reply("GET", QStringLiteral("api/agents/a1/sessions"), FakeReply::json(QJsonArray{}));
    SwitcherRequest request;
    request.agentID = QStringLiteral("a1");
    auto *switcher = new ConversationSwitcher(*store, request);
    switcher->show();
    ASSERT_TRUE(waitUntil([&] { return switcher->loaded(); }));
    QLineEdit *field = switcher->searchField();
    EXPECT_EQ(field->placeholderText(), "Buscar en las conversaciones de tienda-web");
    const QMargins margins = field->textMargins();
    // A line edit cuts a hint longer than its line (2 points of margin on each side) with "…".
    const int room = field->width() - margins.left() - margins.right() - 4;
    // Measured with the font the field has now, which may be smaller than usual while it shows the
    // hint.
    EXPECT_LE(field->fontMetrics().horizontalAdvance(field->placeholderText()), room);
    picture(*switcher, "conversation-switcher-hint");
    field->setText(QStringLiteral("pagos"));
    // With text in the field the font is back at the body size, so the reduction applies to the
    // hint alone.
    EXPECT_EQ(field->font().pixelSize(), Painting::font(TextSize::body).pixelSize());
    switcher->close();
}

// A title too long for its row ends with an ellipsis before the time, which sits on its own
// rounded chip, on a plain row and on the highlighted one alike.
TEST_F(SessionsViewsTest, SwitcherRowsEndLongTitlesWithAnEllipsisBeforeTheirTimeChip)
{
    Snapshot snapshot = store->snapshot.peek();
    snapshot.agents << agent("a1", Status::ready);
    store->apply(snapshot);
    const double now = double(QDateTime::currentSecsSinceEpoch());
    const QString longTitle = QStringLiteral(
        "Revisar el pago con tarjeta y el cálculo del IVA en cada país de la tienda en línea");
    // 125 seconds read "2 min" and leave most of a minute before the text would change during the
    // test. Both titles are the same, so a highlighted row and a plain one are measured alike.
    runner.reply(
        "GET", QStringLiteral("api/agents/a1/sessions"),
        FakeReply::json(QJsonArray{QJsonObject{{"id", "s1"}, {"title", longTitle}, {"updated_at", now - 125}},
                                   QJsonObject{{"id", "s2"}, {"title", longTitle}, {"updated_at", now - 7200}}}));
    SwitcherRequest request;
    request.agentID = QStringLiteral("a1");
    auto *switcher = new ConversationSwitcher(*store, request);
    switcher->show();
    ASSERT_TRUE(waitUntil([&] { return switcher->loaded(); }));
    EXPECT_TRUE(waitUntilStill());
    picture(*switcher, "conversation-switcher-long-titles");

    QStringList times;
    for (QPushButton *row : switcher->findChildren<QPushButton *>()) {
        if (row->accessibleName() != longTitle)
            continue;
        auto *chip = row->findChild<QLabel *>(QStringLiteral("timeChip"));
        ASSERT_TRUE(chip);
        times << chip->text();
        EXPECT_EQ(chip->height(), 18);
        // The chip is as wide as its text plus 12, give or take one for rounding.
        EXPECT_NEAR(chip->width(), chip->fontMetrics().horizontalAdvance(chip->text()) + 12, 1) << "6 on either side";
        QLabel *title = nullptr;
        for (QLabel *label : row->findChildren<QLabel *>())
            if (label->text().startsWith(QStringLiteral("Revisar")))
                title = label;
        ASSERT_TRUE(title);
        EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
        // The shortened title has to fit its label as text; an ellipsis in a label that is still
        // too narrow would be clipped.
        EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width());
        EXPECT_LE(title->geometry().right() + 8, chip->geometry().left());
        // The chip's fill shows against the row behind it.
        const QImage shown = row->grab().toImage();
        const qreal ratio = shown.devicePixelRatio();
        // Sampled 3 inside the chip's left edge and 4 outside it, at half of its height of 18. The
        // grabbed image is in device pixels, so positions are scaled by its ratio.
        const QColor fill = shown.pixelColor(int((chip->x() + 3) * ratio), int((chip->y() + 9) * ratio));
        const QColor ground = shown.pixelColor(int((chip->x() - 4) * ratio), int((chip->y() + 9) * ratio));
        // Lightness runs from 0 to 255; a difference of more than 4 is asked for, enough to tell
        // the chip from the row.
        EXPECT_GT(std::abs(fill.lightness() - ground.lightness()), 4)
            << fill.name().toStdString() << " on " << ground.name().toStdString();
    }
    // Rows are met newest first. The list also fails if no row was found, which would have left
    // the checks above unused.
    EXPECT_EQ(times, (QStringList{QStringLiteral("2 min"), QStringLiteral("2 h")}));
    switcher->close();
}

// The panel's wells show on its own ground: the search field, the time chips and the fill of a
// row under the pointer; a row that cannot be used takes no fill.
TEST_F(SessionsViewsTest, TheSwitchersFillsShowOnItsGround)
{
    Snapshot snapshot = store->snapshot.peek();
    snapshot.agents << agent("a1", Status::ready);
    store->apply(snapshot);
    const double now = double(QDateTime::currentSecsSinceEpoch());
    runner.reply("GET", QStringLiteral("api/agents/a1/sessions"),
                 FakeReply::json(QJsonArray{QJsonObject{{"id", "s1"}, {"title", "Uno"}, {"updated_at", now - 125}},
                                            QJsonObject{{"id", "s2"}, {"title", "Dos"}, {"updated_at", now - 7200}}}));
    for (const bool dark : {false, true}) {
        // The look is shared by the whole program, so the test puts the light one back at its end.
        Look::shared().apply(dark ? Look::Choice::dark : Look::Choice::light);
        for (const bool canStartNew : {true, false}) {
            SCOPED_TRACE(
                QStringLiteral("%1, %2").arg(dark ? "dark" : "light", canStartNew ? "on" : "off").toStdString());
            SwitcherRequest request;
            request.agentID = QStringLiteral("a1");
            request.canStartNew = canStartNew;
            auto *switcher = new ConversationSwitcher(*store, request);
            switcher->show();
            ASSERT_TRUE(waitUntil([&] { return switcher->loaded(); }));
            QPushButton *startNew = nullptr, *plain = nullptr;
            for (QPushButton *row : switcher->findChildren<QPushButton *>()) {
                if (row->accessibleName() == "Nueva conversación")
                    startNew = row;
                // "Dos" is the second conversation and not the lit first one, so its row shows the
                // panel's resting ground.
                if (row->accessibleName() == "Dos")
                    plain = row;
            }
            ASSERT_TRUE(startNew && plain);
            QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
            QCoreApplication::sendEvent(startNew, &enter);
            // The hover fill and the panel may still be changing; colours are read once they have
            // settled.
            EXPECT_TRUE(waitUntilStill());
            const QImage shown = switcher->grab().toImage();
            const qreal ratio = shown.devicePixelRatio();
            // Gives the colour at a point of a child: the point is mapped to the panel and then
            // scaled to the image's device pixels.
            const auto at = [&](const QWidget *child, QPoint point) {
                const QPoint there = child->mapTo(switcher, point);
                return shown.pixelColor(int(there.x() * ratio), int(there.y() * ratio));
            };
            // The ground is read 3 in from the panel's left edge at half height, and the other
            // colours are compared with it.
            const QColor ground = at(switcher, QPoint(3, switcher->height() / 2));
            const auto stands = [&](const QColor &fill) { return std::abs(fill.lightness() - ground.lightness()) > 4; };
            QLineEdit *field = switcher->searchField();
            EXPECT_TRUE(stands(at(field, QPoint(field->width() / 2, 2)))) << "the search field's well";
            auto *chip = plain->findChild<QLabel *>(QStringLiteral("timeChip"));
            ASSERT_TRUE(chip);
            EXPECT_TRUE(stands(at(chip, QPoint(2, chip->height() / 2)))) << "a plain row's time chip";
            EXPECT_FALSE(stands(at(plain, QPoint(4, plain->height() / 2)))) << "a plain row rests clear";
            // The same check covers both cases: the fill has to stand out when a new conversation
            // can be started and must not appear when it cannot.
            EXPECT_EQ(stands(at(startNew, QPoint(4, startNew->height() / 2))), canStartNew) << "the hover fill";
            switcher->close();
        }
    }
    Look::shared().apply(Look::Choice::light);
}

// A long project name shows its first characters and "…" in its chip, and whole in the tooltip,
// so the row keeps room for the other projects; a short one shows whole with no tooltip.
TEST_F(SessionsViewsTest, ALongProjectNameEndsItsChipInAnEllipsis)
{
    Project shop = project(QStringLiteral("p1"));
    shop.name = QStringLiteral("tienda-en-línea-de-productos-artesanales-del-norte");
    ProjectChip whole(*store, QStringLiteral("corvane"), shop, false);
    EXPECT_TRUE(whole.toolTip().isEmpty());
    ProjectChip once(*store, shop.name, shop, false);
    // The doubled name differs from the single one just after the cut, so equal sizes show that
    // the chip's width comes from the shortened text.
    ProjectChip twice(*store, shop.name + u' ' + shop.name, shop, false);
    EXPECT_EQ(twice.sizeHint(), once.sizeHint()) << "both keep the same first characters";
    // Narrower than the bare name would be, margins included, so the name was really cut.
    EXPECT_LT(once.sizeHint().width(), once.fontMetrics().horizontalAdvance(shop.name));
    EXPECT_TRUE(twice.toolTip().contains(shop.name));
    // The chip gets exactly the size it asks for, and the shortened text has to fit in it.
    twice.resize(twice.sizeHint());
    EXPECT_TRUE(textsWhole(&twice));
}

} // namespace
