// The sidebar's views on a Store that talks to an in-process runner: the git detail's
// actions and a refused one, the look editor's requests, the tree under the arrow keys
// and the mouse, folds that outlive a restart, the sections that scroll with it, its
// fades on a stepped clock, what a screen reader finds in it, and its menus' reach to
// the file manager. Pictures land in the build's screens/sidebar folder.
#include "SidebarValues.h"
#include "support/Unmarked.h"

#include "mascot/AccountDetail.h"
#include "platform/Appearance.h"
#include "platform/Defaults.h"
#include "sidebar/AccountsPanel.h"
#include "sidebar/EmojiPicker.h"
#include "sidebar/ProjectLookEditor.h"
#include "sidebar/RepoDetail.h"
#include "sidebar/RepoText.h"
#include "sidebar/Sidebar.h"
#include "sidebar/SidebarArrangement.h"
#include "sidebar/SidebarPaint.h"
#include "sidebar/TreeView.h"
#include "support/FakeRunner.h"
#include "support/LightLeftovers.h"
#include "support/PaintedTexts.h"
#include "support/TextCheck.h"
#include "ui/CountingDevice.h"
#include "ui/Look.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/StatusDots.h"
#include "ui/StatusLook.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace std::chrono_literals;

namespace corvane::test {
namespace {

// A repository on "main" that follows origin/main with `commits` to push; the commits behind, the
// changes and the pull request keep their defaults for a test to set.
RepoStatus ahead(qint64 commits)
{
    RepoStatus repo;
    repo.branch = QStringLiteral("main");
    repo.upstream = QStringLiteral("origin/main");
    repo.remote = QStringLiteral("origin");
    repo.ahead = commits;
    return repo;
}

// Finds a button by its exact title, and only while it is visible, which needs its window shown
// first. Null stands for both "not there" and "hidden", so the tests also use it to check that an
// action is not offered.
QAbstractButton *button(QWidget *root, const QString &text)
{
    for (QAbstractButton *candidate : root->findChildren<QAbstractButton *>()) {
        if (candidate->text() == text && candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

// Ties the store to an in-process runner: a view acts through the store, and the test reads what
// arrived from `runner` and sets its answers beforehand.
class SidebarViewsTest : public StoreTest {
protected:
    // The member `runner` is already built when this body runs, so the store has its endpoint
    // before a test makes the first view.
    SidebarViewsTest() { store->setEndpoint(runner.endpoint()); }

    Snapshot gitSnapshot() const
    {
        Project withRepo = project(QStringLiteral("p1"), {QStringLiteral("api")});
        // The project has two commits to push and its folder "api" none, so the two repositories
        // cannot be taken for each other.
        withRepo.repo = ahead(2);
        (*withRepo.folders)[0].repo = ahead(0);
        return snapshotOf({agent(QStringLiteral("a1"), Status::ready)}, {withRepo});
    }

    void save(QWidget &widget, const QString &name)
    {
        // Makes the missing parent folders too, and succeeds if the folder is already there. The
        // test checks that the picture was written, not what it shows.
        QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
        EXPECT_TRUE(widget.grab().save(QStringLiteral(CORVANE_SCREENS_DIR "/") + name + QStringLiteral(".png")));
    }

    FakeRunner runner;
};

TEST_F(SidebarViewsTest, ARefusedPushShowsTheRunnersErrorAndLeavesTheStateAsItWas)
{
    store->apply(gitSnapshot());
    // Set before anything is sent. The message must come out word for word in store->problem
    // below.
    runner.reply("POST", QStringLiteral("api/projects/p1/git"),
                 FakeReply::error(409, QStringLiteral("El remoto tiene cambios que no tienes")));
    // Without a folder the detail is about the project's own repository; a folder's name makes it
    // about that folder's.
    RepoDetail detail(*store, QStringLiteral("p1"), std::nullopt);
    detail.show();
    ASSERT_TRUE(button(&detail, QStringLiteral("Subir 2 commits")));

    // Declining the question sends nothing.
    detail.start(QStringLiteral("push"));
    // start("push") does no more than ask: the question waits in store->confirming, and the
    // request depends on its answer.
    ASSERT_TRUE(store->confirming.peek());
    EXPECT_EQ(store->confirming.peek()->title, QStringLiteral("¿Subir 2 commits?"));
    store->confirming.peek()->answer(false);
    // Without this wait a request still on its way would go unnoticed by the check below.
    ASSERT_TRUE(runner.waitForAnswers());
    EXPECT_TRUE(runner.requestsTo("POST", QStringLiteral("api/projects/p1/git")).isEmpty());

    detail.start(QStringLiteral("push"));
    store->confirming.peek()->answer(true);
    // running() holds the action from its start until the runner has answered; the wait after it
    // ends when that value is gone.
    ASSERT_TRUE(waitUntil([&] { return detail.running().has_value(); }));
    EXPECT_FALSE(button(&detail, QStringLiteral("Revisar remoto"))) << "no second action while one runs";
    ASSERT_TRUE(waitUntil([&] { return !detail.running(); }, 5s));
    const QList<RecordedRequest> sent = runner.requestsTo("POST", QStringLiteral("api/projects/p1/git"));
    ASSERT_EQ(sent.size(), 1);
    // The project's own repository is meant by leaving "folder" out; a folder's action sends it
    // along with the action.
    EXPECT_EQ(sent.first().json(), (QJsonObject{{"action", "push"}}));
    EXPECT_EQ(store->problem.peek(), QStringLiteral("El remoto tiene cambios que no tienes"));
    // Nothing claims success: the chip and the detail still show what the runner reported.
    EXPECT_EQ(RepoText::chip(*store->snapshot.peek().projects.first().repo), RepoText::chip(ahead(2)));
    // Lets queued work finish before the button is looked up again. It must be back with the same
    // count and enabled, so the user can try the push once more.
    runQueued();
    ASSERT_TRUE(button(&detail, QStringLiteral("Subir 2 commits")));
    EXPECT_TRUE(button(&detail, QStringLiteral("Subir 2 commits"))->isEnabled());
}

TEST_F(SidebarViewsTest, ALongNameAndBranchAreCutInsideTheGitDetail)
{
    Snapshot snapshot = gitSnapshot();
    // 74 letters: 8 in front, 60 in the middle and 6 at the end. The two ends differ from the
    // filling, so the checks below can tell where the cut fell.
    const QString branch = QStringLiteral("feature/") + QString(60, u'x') + QStringLiteral("-final");
    snapshot.projects[0].name = QStringLiteral("tienda-") + QString(60, u'y');
    snapshot.projects[0].repo->branch = branch;
    store->apply(snapshot);
    RepoDetail detail(*store, QStringLiteral("p1"), std::nullopt);
    detail.show();
    runQueued();
    QStringList shown;
    for (QLabel *label : detail.findChildren<QLabel *>()) {
        shown << unmarked(label->text());
        // Measures the text the label holds, already shortened. A label whose text is wider than
        // itself would be clipped by the widget with no "…" to show it.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << label->text().toStdString();
    }
    // The branch keeps both its ends; the name keeps its start.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString &text) {
        return text.startsWith(u"feature/") && text.contains(u'…') && text.endsWith(u"-final");
    })) << shown.join(u" | ").toStdString();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [](const QString &text) { return text.startsWith(u"tienda-") && text.endsWith(u'…'); }));
}

// Every text shown in `root` reads whole or ends in "…", and every button shows its whole title
// inside `root`, clear of the others.
void expectNothingCut(QWidget *root, const std::string &where)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        // isVisibleTo() leaves out what is hidden inside `root` without asking whether `root`
        // itself is on the screen. Labels that wrap are skipped, since the length of the text on
        // one line says nothing about them.
        if (!label->isVisibleTo(root) || label->text().isEmpty() || label->wordWrap())
            continue;
        if (!label->text().endsWith(u'…')) {
            // Text widths are fractions and widgets have whole ones: the half point allows for the
            // rounding.
            EXPECT_LE(QFontMetricsF(label->font()).horizontalAdvance(label->text()),
                      label->contentsRect().width() + 0.5)
                << where << ": " << label->text().toStdString();
        }
        // A label can hold its text and still stand partly outside: its right edge is taken into
        // the coordinates of `root` to see that.
        EXPECT_LE(label->mapTo(root, QPoint(label->width(), 0)).x(), root->width()) << where;
    }
    // The places of the buttons seen so far. Checking each button against those before it covers
    // every pair once.
    QList<QRect> taken;
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(root) || button->text().isEmpty())
            continue;
        const QRect place(button->mapTo(root, QPoint()), button->size());
        // The size hint is the room a button asks for its whole title, so a narrower button would
        // have to cut it.
        EXPECT_GE(button->width(), button->sizeHint().width()) << where << ": " << button->text().toStdString();
        EXPECT_TRUE(root->rect().contains(place)) << where << ": " << button->text().toStdString();
        for (const QRect &other : taken)
            EXPECT_FALSE(other.intersects(place)) << where << ": " << button->text().toStdString();
        taken << place;
    }
}

// The git detail's buttons read whole, "Subir 12 commits" too, and its links beside them.
TEST_F(SidebarViewsTest, TheGitDetailsButtonsReadWholeAtEveryCount)
{
    // The push button's title grows from one digit to four, and has the singular at 1. The other
    // counts and the long pull request number keep the detail crowded all the while.
    for (const qint64 commits : {1, 12, 1234}) {
        Snapshot snapshot = gitSnapshot();
        RepoStatus &repo = *snapshot.projects[0].repo;
        // Replaces the whole status through the reference, so the fields below must be set after
        // it, or they would be lost.
        repo = ahead(commits);
        repo.behind = 3;
        repo.changes = 27;
        repo.github = QStringLiteral("ana/facturacion");
        PullRequest pull;
        pull.number = 123456;
        pull.state = QStringLiteral("open");
        pull.url = QStringLiteral("https://example.com/pull/123456");
        repo.pullRequest = pull;
        store->apply(snapshot);
        RepoDetail detail(*store, QStringLiteral("p1"), std::nullopt);
        detail.show();
        runQueued();
        ASSERT_TRUE(button(&detail, RepoText::pushTitle(repo)));
        expectNothingCut(&detail, std::to_string(commits));
        save(detail, QStringLiteral("git-detail-%1").arg(commits));
    }
}

TEST_F(SidebarViewsTest, AFolderFetchNamesTheFolderAndAPushFollowsTheNextSnapshot)
{
    store->apply(gitSnapshot());
    runner.reply("POST", QStringLiteral("api/projects/p1/git"), FakeReply::empty());
    // The folder's own detail: its request must name "api", or the runner would take the action to
    // be for the project.
    RepoDetail folder(*store, QStringLiteral("p1"), QStringLiteral("api"));
    folder.show();
    folder.start(QStringLiteral("fetch"));
    ASSERT_TRUE(waitUntil([&] { return !runner.requestsTo("POST", QStringLiteral("api/projects/p1/git")).isEmpty(); }));
    // The same path as for the project; the folder travels in the body.
    EXPECT_EQ(runner.requestsTo("POST", QStringLiteral("api/projects/p1/git")).first().json(),
              (QJsonObject{{"folder", "api"}, {"action", "fetch"}}));
    ASSERT_TRUE(waitUntil([&] { return !folder.running(); }));
    EXPECT_FALSE(store->problem.peek());
    // The pushed state shows only when the runner reports it.
    Snapshot pushed = gitSnapshot();
    // The runner's empty answer carries no new counts. What the second detail shows comes from
    // this snapshot alone.
    pushed.projects[0].repo = ahead(0);
    store->apply(pushed);
    RepoDetail project(*store, QStringLiteral("p1"), std::nullopt);
    project.show();
    ASSERT_TRUE(button(&project, QStringLiteral("Todo subido")));
    // With nothing left to push the button stays in its place, with another title, and cannot be
    // pressed.
    EXPECT_FALSE(button(&project, QStringLiteral("Todo subido"))->isEnabled());
}

TEST_F(SidebarViewsTest, AYesStillPushesWhenTheDetailClosedUnderTheQuestion)
{
    store->apply(gitSnapshot());
    runner.reply("POST", QStringLiteral("api/projects/p1/git"), FakeReply::empty());
    // Held by a pointer so the test can destroy the detail while its question is still open.
    auto detail = std::make_unique<RepoDetail>(*store, QStringLiteral("p1"), std::nullopt);
    detail->start(QStringLiteral("push"));
    ASSERT_TRUE(store->confirming.peek());
    // From here on the answer must work without the detail: whatever the question kept has to
    // reach the runner through the store.
    detail.reset();
    store->confirming.peek()->answer(true);
    ASSERT_TRUE(waitUntil([&] { return !runner.requestsTo("POST", QStringLiteral("api/projects/p1/git")).isEmpty(); }));
    EXPECT_EQ(runner.requestsTo("POST", QStringLiteral("api/projects/p1/git")).first().json(),
              (QJsonObject{{"action", "push"}}));
}

TEST_F(SidebarViewsTest, TheLookEditorSendsOneRequestPerChange)
{
    store->apply(snapshotOf({}, {project(QStringLiteral("p1"))}));
    runner.reply("PATCH", QStringLiteral("api/projects/p1"), FakeReply::json(QJsonObject{}));
    // The last argument opens the editor with the name already being edited; with false it opens
    // on its title.
    ProjectLookEditor editor(*store, QStringLiteral("p1"), true);
    editor.show();
    ASSERT_TRUE(editor.naming());
    auto *field = editor.findChild<QLineEdit *>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("p1"));

    // Escape leaves the name as it was.
    field->selectAll();
    // Typing replaces the selected name, so Escape has a real change to drop.
    QTest::keyClicks(field, QStringLiteral("Otro"));
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(editor.naming());

    // The runner renames the project while the field is open: the field shows the new name, and
    // Return with nothing typed sends nothing.
    editor.startNaming();
    // Made anew with the same id and another name, as the runner would report a rename made
    // elsewhere.
    Snapshot renamed = snapshotOf({}, {project(QStringLiteral("p1"))});
    renamed.projects[0].name = QStringLiteral("Nombre del runner");
    store->apply(renamed);
    // The field had no typed text of its own to protect, so it follows the new name.
    ASSERT_TRUE(waitUntil([&] { return field->text() == u"Nombre del runner"; }));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(editor.naming());
    // Gives a request sent by mistake time to arrive, so the check for none means something.
    ASSERT_TRUE(runner.waitForAnswers());
    EXPECT_TRUE(runner.requestsTo("PATCH", QStringLiteral("api/projects/p1")).isEmpty());

    // Return commits once; the loss of focus that follows sends nothing more.
    editor.startNaming();
    // Selected first, so the typed text takes the place of the runner's name instead of joining
    // it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("  Tienda  "));
    // The first call ends the naming and sends the name; the second finds no naming to finish,
    // which is how the loss of focus finds it.
    editor.finishNaming();
    editor.finishNaming();
    ASSERT_TRUE(waitUntil([&] { return !runner.requestsTo("PATCH", QStringLiteral("api/projects/p1")).isEmpty(); }));
    // The flag reads as one character but is two code points, four units of a QString. The editor
    // must take the last whole character: cutting at the last unit or code point would send half a
    // flag.
    editor.pickEmoji(QStringLiteral("ab🇦🇷"));
    ASSERT_TRUE(waitUntil([&] { return runner.requestsTo("PATCH", QStringLiteral("api/projects/p1")).size() == 2; }));
    ASSERT_TRUE(runner.waitForAnswers());
    const QList<RecordedRequest> sent = runner.requestsTo("PATCH", QStringLiteral("api/projects/p1"));
    ASSERT_EQ(sent.size(), 2);
    // The spaces typed around the name are gone.
    EXPECT_EQ(sent[0].json(), (QJsonObject{{"name", "Tienda"}}));
    EXPECT_EQ(sent[1].json(), (QJsonObject{{"icon", "🇦🇷"}}));
    save(editor, QStringLiteral("look-editor"));

    // Our palette gathers what is clicked or typed; the editor sends its last character.
    EmojiPicker picker;
    picker.show();
    QStringList gathered;
    QObject::connect(&picker, &EmojiPicker::gathered, [&](const QString &text) { gathered << text; });
    const QList<QToolButton *> emoji = picker.findChildren<QToolButton *>();
    ASSERT_GE(emoji.size(), 2);
    emoji[0]->click();
    emoji[1]->click();
    // Each signal carries all the text gathered so far: first one emoji, then that one and the
    // next.
    EXPECT_EQ(gathered, (QStringList{emoji[0]->text(), emoji[0]->text() + emoji[1]->text()}));
    save(picker, QStringLiteral("emoji-picker"));
}

// Switched to the dark look while open, the git detail and the look editor leave no grey or
// line of the light look behind.
TEST_F(SidebarViewsTest, TheProjectPopoversFollowALookChange)
{
    // Changes and a GitHub name give the detail more parts to show, and so more colours that have
    // to follow.
    Snapshot snapshot = gitSnapshot();
    snapshot.projects[0].repo->changes = 3;
    snapshot.projects[0].repo->github = QStringLiteral("ana/tienda");
    store->apply(snapshot);
    RepoDetail detail(*store, QStringLiteral("p1"), std::nullopt);
    ProjectLookEditor editor(*store, QStringLiteral("p1"), false);
    for (QWidget *popover : std::initializer_list<QWidget *>{&detail, &editor}) {
        // Shown in the light look first, so that whatever a widget takes from its palette on being
        // shown is light. The dark palette then arrives with the widget open, which is the case
        // under test.
        popover->setPalette(lightPalette());
        popover->show();
        popover->setPalette(darkPalette());
        QApplication::processEvents();
        // Lists what still looks light, and the failure prints that list.
        const QStringList left = lightLeftovers(*popover);
        EXPECT_TRUE(left.isEmpty()) << left.join(u" | ").toStdString();
    }
}

TEST_F(SidebarViewsTest, OnlyAPictureThatDecodesIsUploaded)
{
    store->apply(snapshotOf({}, {project(QStringLiteral("p1"))}));
    runner.reply("PUT", QStringLiteral("api/projects/p1/logo"), FakeReply::json(QJsonObject{}));
    // Removed with its files when the test ends. The three files differ in what they claim and
    // hold: text named as a picture, text named as text, and a real picture.
    QTemporaryDir dir;
    const QString fake = dir.filePath(QStringLiteral("roto.png"));
    const QString notes = dir.filePath(QStringLiteral("notas.txt"));
    const QString real = dir.filePath(QStringLiteral("logo.png"));
    for (const auto &[path, content] :
         {std::pair(fake, QByteArray("no soy una imagen")), std::pair(notes, QByteArray("hola"))}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Twice as wide as it is tall, so a change of shape on the way would show in the size
    // received.
    QImage picture(64, 32, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(real));

    ProjectLookEditor editor(*store, QStringLiteral("p1"), false);
    // False says that there was nothing here to take, judged before any request or message.
    EXPECT_FALSE(editor.useImages({QUrl::fromLocalFile(notes)})) << "a text file is no picture";
    // The name says picture, so the editor takes the file and returns true; that it does not
    // decode is told through store->problem, and nothing is uploaded.
    EXPECT_TRUE(editor.useImages({QUrl::fromLocalFile(fake)}));
    EXPECT_EQ(store->problem.peek(), QStringLiteral("No se pudo abrir esa imagen."));
    ASSERT_TRUE(runner.waitForAnswers());
    EXPECT_TRUE(runner.requestsTo("PUT", QStringLiteral("api/projects/p1/logo")).isEmpty());

    // In one drop, the text file is passed over for the picture.
    EXPECT_TRUE(editor.useImages({QUrl::fromLocalFile(notes), QUrl::fromLocalFile(real)}));
    ASSERT_TRUE(waitUntil([&] { return !runner.requestsTo("PUT", QStringLiteral("api/projects/p1/logo")).isEmpty(); }));
    QImage sent;
    ASSERT_TRUE(sent.loadFromData(runner.requestsTo("PUT", QStringLiteral("api/projects/p1/logo")).first().body));
    // The 64 by 32 picture arrives four times as large, 256 by 128, and keeps its two to one
    // shape. It is decoded from the request's body, so the body must be a complete image file.
    EXPECT_EQ(sent.size(), QSize(256, 128));
}

// The look editor's title cuts a long project name with "…" and keeps its pencil in sight.
TEST_F(SidebarViewsTest, TheLookEditorsTitleCutsALongNameBeforeItsPencil)
{
    Project named = project(QStringLiteral("p1"));
    named.name = QStringLiteral("tienda-en-línea-de-productos-artesanales-del-norte");
    store->apply(snapshotOf({}, {named}));
    ProjectLookEditor editor(*store, QStringLiteral("p1"), false);
    editor.show();
    QPushButton *title = nullptr;
    // The title is known by the pencil at its end. Had the cut taken the pencil too, nothing would
    // be found and the test would stop at the check below.
    for (QPushButton *button : editor.findChildren<QPushButton *>())
        if (button->text().endsWith(QStringLiteral("✎")))
            title = button;
    ASSERT_TRUE(title);
    // The "…" shows that the name was really cut; the width check after it shows that the cut was
    // enough.
    EXPECT_TRUE(title->text().contains(QStringLiteral("…"))) << title->text().toStdString();
    EXPECT_LE(title->fontMetrics().horizontalAdvance(title->text()), title->width()) << title->text().toStdString();
}

// A name longer than the row ends in an ellipsis before the row's status; it is never cut
// off mid-letter at the edge.
TEST_F(SidebarViewsTest, ALongAccountNameEndsInAnEllipsis)
{
    Account long_;
    long_.id = QStringLiteral("l");
    long_.label = QStringLiteral("Cuenta del equipo de pagos y facturación internacional");
    Snapshot snapshot = snapshotOf({}, {});
    snapshot.accounts = {long_};
    store->apply(snapshot);

    AccountsPanel panel(*store);
    // Narrower than the label needs, so the row is forced to cut it.
    panel.resize(260, 80);
    panel.show();
    runQueued();
    auto *row = panel.findChild<AccountRow *>();
    ASSERT_TRUE(row);
    QLabel *name = nullptr;
    // The row has other labels too, so the name is looked for by how it starts, which the cut
    // leaves alone.
    for (QLabel *label : row->findChildren<QLabel *>())
        if (unmarked(label->text()).startsWith(u"Cuenta"))
            name = label;
    ASSERT_TRUE(name);
    EXPECT_TRUE(unmarked(name->text()).endsWith(u'…')) << name->text().toStdString();
    // Compared with the room inside the label's margins, where the text is drawn, and not with the
    // label's full width.
    EXPECT_LE(QFontMetricsF(name->font()).horizontalAdvance(name->text()), name->contentsRect().width() + 0.5);
    save(panel, QStringLiteral("account-long-name"));
}

// The account detail cuts long texts with "…", keeps its agents' names and a pending move in the
// popover, "Eliminar" on the line of the other actions, and the popover on the screen, opened
// from a row at the screen's bottom.
// With a slow login, three presses of "Iniciar sesión" send one request; the button waits for it,
// turning.
TEST_F(SidebarViewsTest, ThreePressesOnASlowSignInSendOneLogin)
{
    // The login stays unanswered, so the sign-in is still on its way at each press and when the
    // button is examined at the end.
    runner.reply("POST", QStringLiteral("api/accounts/c1/login"), FakeReply::hang());
    Account account;
    account.id = QStringLiteral("c1");
    account.label = QStringLiteral("Trabajo");
    account.provider = Account::Provider::claude;
    Snapshot snapshot = snapshotOf({}, {project(QStringLiteral("p1"))});
    snapshot.accounts = {account};
    store->apply(snapshot);
    AccountDetail detail(*store, account.id, 320);
    detail.show();
    runQueued();
    for (int press = 0; press < 3; ++press) {
        // Looked up before each press, so the test does not count on the detail keeping the same
        // button object between presses.
        QAbstractButton *signIn = button(&detail, QStringLiteral("Iniciar sesión"));
        ASSERT_TRUE(signIn);
        QTest::mouseClick(signIn, Qt::LeftButton);
        runQueued();
    }
    ASSERT_TRUE(waitUntil([&] { return !runner.requests().isEmpty(); }));
    // The first request has arrived by now; waiting on gives a second or a third the time to
    // arrive before they are counted.
    runPast(200ms);
    EXPECT_EQ(runner.requestsTo("POST", QStringLiteral("api/accounts/c1/login")).size(), 1);
    // Counts requests to every path, so a press that asked the runner for something else would
    // show as well.
    EXPECT_EQ(runner.requests().size(), 1);
    // busy() belongs to PillButton, hence the cast. The button keeps its title while it waits,
    // which is how it is found again.
    auto *waiting = qobject_cast<PillButton *>(button(&detail, QStringLiteral("Iniciar sesión")));
    ASSERT_TRUE(waiting);
    EXPECT_FALSE(waiting->isEnabled());
    EXPECT_TRUE(waiting->busy());
    save(detail, QStringLiteral("account-sign-in-on-its-way"));
}

TEST_F(SidebarViewsTest, TheAccountDetailCutsWithAnEllipsisAndStaysOnTheScreen)
{
    // The name, the address and the plan are each longer than a line of the detail, so all of them
    // have to be cut at once.
    const auto account = [](const char *id, const QString &label) {
        Account made;
        made.id = QString::fromLatin1(id);
        made.label = label;
        made.provider = Account::Provider::claude;
        made.auth = Account::Auth{};
        made.auth->loggedIn = true;
        made.auth->email = QStringLiteral("ana.maria.fernandez-de-la-torre@departamento-de-ingenieria.example.com");
        made.auth->plan = QStringLiteral("enterprise-max-annual");
        made.limits.fiveHour = LimitWindow{42, std::nullopt};
        made.limits.sevenDay = LimitWindow{86, std::nullopt};
        made.limits.updatedAt = 1797000000;
        return made;
    };
    Snapshot snapshot = snapshotOf({}, {project(QStringLiteral("p1"))});
    snapshot.accounts = {account("c1", QStringLiteral("Cuenta de la empresa para el equipo de desarrollo")),
                         account("c2", QStringLiteral("Oficina central de desarrollo y operaciones"))};
    for (int i = 0; i < 3; ++i) {
        Agent on = agent(QStringLiteral("g%1").arg(i), Status::working);
        on.name = QStringLiteral("Revisar el flujo completo de facturas con descuento %1").arg(i);
        on.accountId = QStringLiteral("c1");
        // One agent alone waits to move to the other account, which gives the detail the line that
        // begins "A Ofic" and ends "terminar".
        if (i == 0)
            on.pendingAccount = QStringLiteral("c2");
        snapshot.agents << on;
    }
    store->apply(snapshot);

    QWidget window;
    auto *panel = new AccountsPanel(*store, &window);
    const QRect screen = window.screen()->availableGeometry();
    // The window is 120 tall and stands at the bottom of the available screen. A popover has no
    // room under its row there and must open upward to stay in sight.
    window.setGeometry(screen.left(), screen.bottom() - 120, Sidebar::defaultWidth, 120);
    panel->setGeometry(0, 0, Sidebar::defaultWidth, 120);
    window.show();
    runQueued();
    QList<AccountRow *> rows = panel->findChildren<AccountRow *>();
    ASSERT_EQ(rows.size(), 2);
    // Turns null by itself if the popover is deleted, so the last check can ask about it after it
    // has gone.
    QPointer<QWidget> popover;
    QObject::connect(panel, &AccountsPanel::popoverOpened, panel, [&](QWidget *opened) { popover = opened; });
    QTest::mouseClick(rows[0], Qt::LeftButton, {}, rows[0]->rect().center());
    ASSERT_TRUE(waitUntil([&] { return popover && popover->isVisible(); }));
    runQueued();
    auto *detail = popover->findChild<AccountDetail *>();
    ASSERT_TRUE(detail);
    expectNothingCut(detail, "account detail");
    QStringList texts;
    for (QLabel *label : detail->findChildren<QLabel *>())
        texts << unmarked(label->text());
    // A cut may stand at the end of a text and nowhere else. The line of the pending move is the
    // exception: it starts with "A " and cuts the account's name inside the sentence to keep the
    // words after it.
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains(u'…') && !text.endsWith(u'…') && !text.startsWith(u"A ")) << text.toStdString();
    EXPECT_TRUE(std::ranges::any_of(texts, [](const QString &text) {
        return text.startsWith(u"A Ofic") && text.endsWith(u"terminar");
    })) << texts.join(u" | ").toStdString();
    QAbstractButton *remove = button(detail, QStringLiteral("Eliminar"));
    QAbstractButton *refresh = button(detail, QStringLiteral("Actualizar"));
    ASSERT_TRUE(remove && refresh);
    // Both places are taken into the detail's coordinates, since the buttons need not share a
    // parent. Equal heights there mean one line.
    EXPECT_EQ(remove->mapTo(detail, QPoint()).y(), refresh->mapTo(detail, QPoint()).y())
        << "Eliminar on a line of its own";
    EXPECT_TRUE(screen.contains(popover->frameGeometry()))
        << popover->frameGeometry().bottom() << " past " << screen.bottom();
    save(*popover, QStringLiteral("account-detail-long"));
    // Two more agents come on the account while it is open: the detail grows upward.
    const int before = popover->height();
    // Numbered on from the three agents above, so the ids stay distinct and the list gets longer
    // instead of changing.
    for (int i = 3; i < 5; ++i) {
        Agent on = agent(QStringLiteral("g%1").arg(i), Status::ready);
        on.accountId = QStringLiteral("c1");
        snapshot.agents << on;
    }
    store->apply(snapshot);
    // The popover stood at the bottom of the screen, so added height has to go upward; the check
    // after this one fails if its lower edge moved past the screen.
    ASSERT_TRUE(waitUntil([&] { return popover->height() > before; }));
    EXPECT_TRUE(screen.contains(popover->frameGeometry()))
        << popover->frameGeometry().bottom() << " past " << screen.bottom();
    // The runner removes the accounts: the detail goes with its own.
    snapshot.accounts.clear();
    store->apply(snapshot);
    // Hidden or deleted, both count as closed.
    EXPECT_TRUE(waitUntil([&] { return !popover || !popover->isVisible(); })) << "the detail stayed open";
}

TEST_F(SidebarViewsTest, AccountsFollowTheSnapshotAndANewOneIsTrimmed)
{
    Account work;
    work.id = QStringLiteral("w");
    work.label = QStringLiteral("Trabajo");
    // Signed in, with an address and a plan: the tooltip of this account reads its plan and
    // limits.
    work.auth = Account::Auth{true, QStringLiteral("ana@example.com"), QStringLiteral("max")};
    work.limits.fiveHour = LimitWindow{42, secondsNow() + 3 * 3600};
    work.limits.sevenDay = LimitWindow{71, secondsNow() + 3 * 86400};
    work.limits.updatedAt = secondsNow();
    work.tokens = {1000, 250000, 1200000, 4800000};
    Account home = work;
    home.id = QStringLiteral("h");
    home.label = QStringLiteral("Casa <i>&</i>"); // a name is shown as it is, never as markup
    // The copy loses its session and keeps the limits, yet its tooltip must say "sin sesión" and
    // no numbers.
    home.auth.reset();
    Agent onWork = agent(QStringLiteral("a1"), Status::working);
    onWork.accountId = work.id;
    Snapshot snapshot = snapshotOf({onWork}, {project(QStringLiteral("p1"))});
    snapshot.accounts = {home, work};
    store->apply(snapshot);
    // Set before the panel is made, so its button for a new account has to start out disabled.
    store->setPhase(Phase::connecting());

    AccountsPanel panel(*store);
    panel.resize(280, 140);
    panel.show();
    runQueued();
    // A tooltip is rich text, so it is read back through an HTML parser. A name that was not
    // escaped would lose its "<i>" there, while an escaped one comes back letter for letter.
    const auto labels = [&] {
        QStringList list;
        for (AccountRow *row : panel.findChildren<AccountRow *>())
            if (row->isVisible())
                list << unmarked(QTextDocumentFragment::fromHtml(row->toolTip()).toPlainText());
        return list;
    };
    // In the order of the snapshot, "Casa" first. Its name stands in its tooltip, while the
    // signed-in account's gives plan and limits.
    EXPECT_EQ(labels(), (QStringList{"Casa <i>&</i>: sin sesión", "Max. 5 horas: 42 %. 7 días: 71 %."}));
    auto *add = panel.findChild<QToolButton *>();
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->isEnabled()) << "no account is added while connecting";
    save(panel, QStringLiteral("accounts"));
    // The header follows the look it is shown in.
    panel.setPalette(darkPalette());
    QLabel *header = nullptr;
    for (QLabel *label : panel.findChildren<QLabel *>())
        if (label->text() == u"Cuentas")
            header = label;
    ASSERT_TRUE(header);
    // The header was made under the light look, so this holds only if it takes its colour anew
    // when the palette changes.
    EXPECT_EQ(header->palette().color(QPalette::WindowText), BUI::text2.dark);
    panel.setPalette(lightPalette());

    QWidget *opened = nullptr;
    QObject::connect(&panel, &AccountsPanel::popoverOpened, [&](QWidget *popover) { opened = popover; });
    panel.findChildren<AccountRow *>().last()->click();
    ASSERT_TRUE(opened);
    runQueued();
    save(*opened, QStringLiteral("account-detail"));
    opened->close();

    // The form sends the name without its spaces, and nothing for spaces alone.
    runner.reply("POST", QStringLiteral("api/accounts"), FakeReply::json(QJsonObject{{"id", "n"}}));
    NewAccountForm form(*store);
    form.show();
    auto *field = form.findChild<QLineEdit *>();
    QTest::keyClicks(field, QStringLiteral("   "));
    // Spaces alone are no name: save() reports false.
    EXPECT_FALSE(form.save());
    // A tab at the end is trimmed like the spaces in front.
    field->setText(QStringLiteral("  Personal\t"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !runner.requestsTo("POST", QStringLiteral("api/accounts")).isEmpty(); }));
    // This is the first request recorded, so the attempt with spaces alone sent none.
    EXPECT_EQ(runner.requestsTo("POST", QStringLiteral("api/accounts")).first().json(),
              (QJsonObject{{"label", "Personal"}, {"provider", "claude"}}));
}

// Adds the whole sidebar. A test applies a snapshot, calls build() and then acts on view() with
// real events. Row numbers hold only until the rows change, so rowOf() has to be asked again after
// a snapshot or a fold.
class SidebarTreeViewTest : public SidebarViewsTest {
protected:
    // Project "a" with a folder "x" holding one agent, a root agent, and project "b".
    Snapshot tree() const
    {
        // Project "a" has commits ahead and behind and a change, so its row has a chip to show;
        // "b" has no repository.
        Project a = project(QStringLiteral("a"), {QStringLiteral("x")});
        a.repo = ahead(3);
        a.repo->changes = 1;
        a.repo->behind = 2;
        Agent working = agent(QStringLiteral("root"), Status::working, QStringLiteral("a"));
        working.step = Agent::Step{QStringLiteral("edit"), QStringLiteral("main.cpp")};
        working.role = QStringLiteral("revisor");
        return snapshotOf({working, inFolder(agent(QStringLiteral("inX"), Status::needsYou, QStringLiteral("a")), "x"),
                           agent(QStringLiteral("b1"), Status::ready, QStringLiteral("b"))},
                          {a, project(QStringLiteral("b"))});
    }

    void build()
    {
        // Reads the store and the preferences afresh, so a test calls it again after changing
        // them. The new sidebar is made before the old one is destroyed, and for that moment both
        // are on the same store.
        sidebar = std::make_unique<Sidebar>(*store, SidebarHooks{});
        sidebar->resize(300, 700);
        sidebar->show();
        runQueued();
    }

    TreeView &view() { return *sidebar->tree(); }
    // The number of the row now showing `nav`, or -1 if the tree shows none. The tests use -1 to
    // check that a fold or a snapshot took a row away.
    int rowOf(const NavRow &nav)
    {
        for (qsizetype i = 0; i < view().rows().size(); ++i)
            if (view().rows()[i].nav == nav)
                return int(i);
        return -1;
    }
    void key(Qt::Key key) { QTest::keyClick(view().viewport(), key); }
    // The tree as painted now.
    QImage painted()
    {
        QImage image(view().viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds whatever was in its memory. Filling it first makes two pictures of
        // the same tree equal also where the tree paints nothing.
        image.fill(Qt::white);
        view().viewport()->render(&image);
        return image;
    }

    // The picture copied onto the row of each agent in a paint of the tree now; 0 for a row
    // drawn in place.
    std::map<QString, qint64> copiedRows(const QStringList &agentIDs)
    {
        // Records the pictures drawn on it instead of showing them. A picture whose target is
        // exactly an agent's row is the one kept for that row. Its key stays the same while the
        // same picture is used, so equal keys in two paints mean that the row was not drawn again.
        CountingDevice device(view().viewport()->size());
        view().viewport()->render(&device);
        std::map<QString, qint64> copied;
        for (const QString &id : agentIDs) {
            const QRect row = view().rowRect(rowOf(NavRow::agent(id)));
            // Stays 0 unless a picture is found on the row, and makes sure that each id asked for
            // has an entry.
            copied[id] = 0;
            for (const auto &[key, where] : device.counts().pixmaps)
                if (where.toRect() == row)
                    copied[id] = key;
        }
        return copied;
    }

    // A member of the derived class, so it is destroyed before the store of the base fixture. A
    // test that restarts the store half-way has to reset it by hand first.
    std::unique_ptr<Sidebar> sidebar;
};

// The areas a widget was asked to paint.
class PaintRects : public QObject {
public:
    // Starts to listen at once, so it has to be made before the change whose painting is measured.
    // The widget must outlive it, since the destructor takes the filter off again.
    explicit PaintRects(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintRects() override { m_widget->removeEventFilter(this); }
    // The sum of all paints since the object was made; it is never emptied, so each measurement
    // uses a new object.
    QRegion area;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            area += static_cast<QPaintEvent *>(event)->region();
        // Lets the event through, so the widget still paints itself.
        return false;
    }

private:
    QWidget *m_widget;
};

// A section of another view, as tall as it is told.
class StandInSection : public QWidget {
public:
    explicit StandInSection(int height) : m_height(height) {}
    void setHeight(int height)
    {
        m_height = height;
        // Tells the parent that the size hint changed. Without it nothing would ask for the new
        // height and the section would keep its old room.
        updateGeometry();
    }
    // The width is no more than a wish: the tree makes a section as wide as its rows.
    QSize sizeHint() const override { return {200, m_height}; }

private:
    int m_height;
};

TEST_F(SidebarTreeViewTest, ArrowKeysWalkTheTreeAndLeftNeverLosesThePlace)
{
    store->apply(tree());
    build();
    // The sidebar publishes this order when it is built: a project's own agents, then those in its
    // folders, then the next project.
    EXPECT_EQ(store->sidebarOrder(), (QStringList{"root", "inX", "b1"}));
    // The keys are sent to the tree, and the selection is set through the store to start from a
    // known row.
    view().setFocus();
    store->setSidebarSelection(SidebarItem::project(QStringLiteral("a")));
    key(Qt::Key_Down);
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("root"));
    // Left on a root agent goes up to its project, and the next Down comes back to it.
    key(Qt::Key_Left);
    EXPECT_EQ(store->sidebarSelection(), SidebarItem::project(QStringLiteral("a")));
    key(Qt::Key_Down);
    EXPECT_EQ(store->selectedAgentID(), QStringLiteral("root"));
    key(Qt::Key_Down);
    EXPECT_EQ(store->sidebarSelection(), SidebarItem::folder(QStringLiteral("a"), QStringLiteral("x")));
    // Down goes on to "inX", the agent in the folder, and Left climbs from there to the folder and
    // not past it to the project.
    key(Qt::Key_Down);
    key(Qt::Key_Left);
    EXPECT_EQ(store->sidebarSelection(), SidebarItem::folder(QStringLiteral("a"), QStringLiteral("x")));
    save(*sidebar, QStringLiteral("keyboard"));
}

TEST_F(SidebarTreeViewTest, ClicksSelectFoldAndOpenTheChipAndFoldsOutliveARestart)
{
    store->apply(tree());
    build();
    const int b = rowOf(NavRow::project(QStringLiteral("b")));
    ASSERT_GE(b, 0);
    // A click on the middle of the row, clear of its chevron and chip, selects and does not fold.
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, view().rowRect(b).center());
    EXPECT_EQ(store->sidebarSelection(), SidebarItem::project(QStringLiteral("b")));

    // The chevron at the row's leading edge folds the project.
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, view().rowRect(b).topLeft() + QPoint(12, 14));
    // The fold is written to the preferences at once, which is what the restart below relies on.
    // The agent's row goes, but the project's own row keeps its number, as nothing above it
    // changed.
    EXPECT_EQ(defaults.string(SidebarArrangement::foldedKey), QStringLiteral("b"));
    EXPECT_EQ(rowOf(NavRow::agent(QStringLiteral("b1"))), -1);

    const int a = rowOf(NavRow::project(QStringLiteral("a")));
    QWidget *opened = nullptr;
    QObject::connect(&view(), &TreeView::popoverOpened, [&](QWidget *popover) { opened = popover; });
    // Paints at once, before the place of the chip is asked for: the click below needs a chip that
    // has been laid out.
    view().viewport()->repaint();
    ASSERT_FALSE(view().chipRect(a).isNull());
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, view().chipRect(a).center());
    ASSERT_TRUE(opened);
    // The chip's popover holds the git detail, so the click on the chip was not taken as a plain
    // click on the row.
    EXPECT_TRUE(opened->findChild<RepoDetail *>());
    save(*opened, QStringLiteral("git-detail"));
    opened->close();

    // The sidebar reads the store it was made with until it goes: it goes first.
    sidebar.reset();
    restart();
    store->apply(tree());
    build();
    // Project "b" comes back folded, while "a", which was not touched, still shows the agent in
    // its folder.
    EXPECT_EQ(rowOf(NavRow::agent(QStringLiteral("b1"))), -1);
    EXPECT_GE(rowOf(NavRow::agent(QStringLiteral("inX"))), 0);
}

TEST_F(SidebarTreeViewTest, ADoubleClickOnAProjectOpensItsNameForEditing)
{
    store->apply(tree());
    build();
    QWidget *opened = nullptr;
    QObject::connect(&view(), &TreeView::popoverOpened, [&](QWidget *popover) { opened = popover; });
    const QPoint at = view().rowRect(rowOf(NavRow::project(QStringLiteral("b")))).center();
    // A real double click starts with a plain one, so both are sent: the first selects the project
    // and the second opens the editor.
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view().viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(store->sidebarSelection(), SidebarItem::project(QStringLiteral("b")));
    ASSERT_TRUE(opened);
    auto *editor = opened->findChild<ProjectLookEditor *>();
    ASSERT_TRUE(editor);
    // The editor opens with the name already in its field, unlike an opening that starts on the
    // title.
    EXPECT_TRUE(editor->naming());
    opened->close();
}

// The look editor and the git detail of a project close once the runner removes the project (or
// the folder they show); a rename leaves them open.
TEST_F(SidebarTreeViewTest, AProjectsPopoversCloseOnceItGoes)
{
    const Snapshot first = tree();
    // Each later snapshot is a copy of this one, so what is removed afterwards is the only
    // difference from the renamed state.
    Snapshot renamed = first;
    renamed.projects[0].name = QStringLiteral("Otro nombre");
    Snapshot withoutFolder = renamed;
    withoutFolder.projects[0].folders->clear();
    Snapshot withoutProject = renamed;
    withoutProject.projects.removeFirst();
    // The agents of the project go with it, so the snapshot has none that point to a project it
    // lacks.
    withoutProject.agents.removeIf([](const Agent &each) { return each.projectId == u"a"; });
    // One popover per case: how it is opened, and the snapshot that takes away what it shows. The
    // project outlives the last case, and just the folder goes.
    const struct {
        const char *what;
        std::function<void()> open;
        Snapshot gone;
    } cases[] = {
        {"look editor", [&] { view().openLook(QStringLiteral("a"), true); }, withoutProject},
        {"git detail", [&] { view().openRepo(QStringLiteral("a"), std::nullopt, QRect(0, 0, 10, 10)); },
         withoutProject},
        {"a folder's git detail",
         [&] { view().openRepo(QStringLiteral("a"), QStringLiteral("x"), QRect(0, 0, 10, 10)); }, withoutFolder},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        // The case before this one removed the project or the folder, so each starts again from
        // the first snapshot and with a new sidebar.
        store->apply(first);
        build();
        QPointer<QWidget> opened;
        QObject::connect(&view(), &TreeView::popoverOpened, [&](QWidget *popover) { opened = popover; });
        each.open();
        ASSERT_TRUE(opened);
        store->apply(renamed);
        runQueued();
        // The popover must follow its project by id: the name changed and it has to stay.
        EXPECT_TRUE(opened && opened->isVisible()) << "closed on a rename";
        store->apply(each.gone);
        EXPECT_TRUE(waitUntil([&] { return !opened || !opened->isVisible(); })) << "stayed open";
    }
}

TEST_F(SidebarTreeViewTest, AProjectDroppedOnAnotherGoesBeforeItAndForeignTextIsRefused)
{
    store->apply(tree());
    build();
    // Sends the enter and then the drop, the two events that frame a drag in Qt, and returns
    // whether the tree accepted the drop. The text carried is the project's id.
    const auto drop = [&](const QString &text, const QString &onto) {
        QMimeData data;
        data.setText(text);
        // Any row of the target's group takes the drop: here its last agent's.
        const int row = onto == u"a" ? rowOf(NavRow::agent(QStringLiteral("inX"))) : rowOf(NavRow::project(onto));
        const QPoint at = view().rowRect(row).center();
        QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view().viewport(), &enter);
        QDropEvent event(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view().viewport(), &event);
        return event.isAccepted();
    };
    // The text names no project: the drop is refused, and the check below shows that no order was
    // written.
    EXPECT_FALSE(drop(QStringLiteral("no es un proyecto"), QStringLiteral("a")));
    EXPECT_TRUE(defaults.string(SidebarArrangement::orderKey).isEmpty());
    EXPECT_TRUE(drop(QStringLiteral("b"), QStringLiteral("a")));
    // Dropped on an agent deep in the group of "a", "b" still goes before the project itself, and
    // not between its rows.
    EXPECT_EQ(defaults.string(SidebarArrangement::orderKey), QStringLiteral("b\na"));
    runQueued();
    EXPECT_LT(rowOf(NavRow::project(QStringLiteral("b"))), rowOf(NavRow::project(QStringLiteral("a"))));
}

TEST_F(SidebarTreeViewTest, SectionsScrollWithTheRowsAfterTheLastProject)
{
    store->apply(tree());
    build();
    // Both are read before the section exists, to tell afterwards that it took no height from the
    // tree and that hiding it gives back all of its room.
    const int treeHeight = view().height();
    const int rowsRange = view().verticalScrollBar()->maximum();
    auto *section = new StandInSection(300);
    sidebar->addSection(section);
    runQueued();
    // Inside the scrolling tree, right after the last row; the projects keep the height.
    EXPECT_EQ(section->parentWidget(), view().viewport());
    EXPECT_EQ(view().height(), treeHeight);
    const QRect last = view().rowRect(int(view().rows().size()) - 1);
    // QRect::bottom() is the last line inside the row, so 1 leads to the first line below it, and
    // 2 more are the gap.
    EXPECT_EQ(section->geometry().top(), last.bottom() + 1 + 2);
    EXPECT_EQ(section->width(), last.width());
    QScrollBar *bar = view().verticalScrollBar();
    bar->setValue(bar->maximum());
    // Scrolled down as far as it goes, the section ends 10 above the lower edge of the viewport;
    // the 1 is again for QRect::bottom().
    EXPECT_EQ(section->geometry().bottom() + 1 + 10, view().viewport()->height()) << "scrolled to its end";
    // The same gap as before scrolling, so the section moved together with the rows.
    EXPECT_EQ(section->geometry().top(), view().rowRect(int(view().rows().size()) - 1).bottom() + 1 + 2);

    // A section that grows or hides takes its new room.
    const int range = bar->maximum();
    section->setHeight(400);
    // From 300 to 400 the section needs 100 more, and so does the scrolling range.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() == range + 100; }));
    section->hide();
    // Back to the range of the rows alone: a hidden section leaves neither its height nor its gaps
    // behind.
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() == rowsRange; }));
}

// The name keeps its first eight letters; then the chip gives way from its end, then the dots
// collapse, and the chip's leading mark goes last of all.
TEST(SidebarHeaderMarks, TheNameKeepsItsStartThenTheChipThenTheDotsGiveWay)
{
    // Five dots 10 wide each (none: the count past them alone, 6), a chip of three parts 30 wide each.
    const auto dots = [](int count) { return count > 0 ? 10.0 * count : 6.0; };
    // The more parts the chip keeps, the wider it is; with none it takes nothing.
    const auto chip = [](int parts) { return 30.0 * parts; };
    const qreal floor = 70;
    // The narrowest header that still holds the name's first letters and these marks. It goes
    // through marksWidth(), so any gaps between marks count just as fitHeader() counts them.
    const auto room = [&](SidebarPaint::HeaderMarks marks) {
        return floor + SidebarPaint::marksWidth(marks, dots, chip);
    };
    // Marks are written {dots, chip parts}. The widths sit on a limit or one point under it: at
    // room({5, 3}) all fits, one point less costs the chip a part, and one point under room({5,
    // 1}) costs a dot instead, as the chip is down to its mark. At 0 wide there is nothing left to
    // give.
    const std::pair<qreal, SidebarPaint::HeaderMarks> cases[] = {
        {room({5, 3}) + 200, {5, 3}},
        {room({5, 3}), {5, 3}},
        // The chip's last parts first, down to its leading mark.
        {room({5, 3}) - 1, {5, 2}},
        {room({5, 1}), {5, 1}},
        // Then the dots, down to the count alone.
        {room({5, 1}) - 1, {4, 1}},
        {room({0, 1}), {0, 1}},
        // Then the chip's leading mark.
        {room({0, 1}) - 1, {0, 0}},
        {0, {0, 0}},
    };
    for (const auto &[width, marks] : cases)
        EXPECT_EQ(SidebarPaint::fitHeader(width, floor, 5, 3, dots, chip), marks) << width;
}

// A project's name never vanishes: whole when short, else its first eight letters and "…",
// folded or open, at the column's usual width and its widest; the chip and the dots give way
// around it and nothing overlaps. The row's tooltip gives the whole name, chip and agents.
TEST_F(SidebarTreeViewTest, AProjectsNameAlwaysShowsItsStartAndTheMarksGiveWayAroundIt)
{
    Snapshot snapshot = tree();
    Project &a = snapshot.projects[0];
    PullRequest pull;
    pull.number = 1287;
    pull.state = QStringLiteral("open");
    a.repo->pullRequest = pull;
    a.repo->changes = 27;
    a.repo->ahead = 12;
    a.repo->behind = 3;
    Project &b = snapshot.projects[1];
    // Three large counts make the chip of "b" wide, and its single agent gives it few dots.
    // Project "a" has the opposite mix, with six agents.
    b.repo = ahead(128);
    b.repo->behind = 64;
    b.repo->changes = 999;
    pull.number = 4321;
    b.repo->pullRequest = pull;
    static const Status statuses[] = {Status::working, Status::needsYou, Status::ready, Status::error};
    // With "root" and "inX" this makes six agents in "a". Two of them need the user, "inX" and the
    // second one added here, which is what the tooltip must say below.
    for (int i = 0; i < 4; ++i)
        snapshot.agents << agent(QStringLiteral("more%1").arg(i), statuses[i], QStringLiteral("a"));
    // The long name has to give way in the row, while the short one must be whole at each width.
    for (const QString &name : {QStringLiteral("Facturación electrónica para pymes"), QStringLiteral("faro")}) {
        a.name = name;
        b.name = name;
        store->apply(snapshot);
        for (const bool folded : {false, true}) {
            // The preference holds one id per line. It is set before build(), so the new sidebar
            // starts out folded or open.
            defaults.setString(SidebarArrangement::foldedKey, folded ? QStringLiteral("a\nb") : QString());
            build();
            for (const int width : {Sidebar::defaultWidth, 340}) {
                sidebar->resize(width, 700);
                runQueued();
                for (const char *id : {"a", "b"}) {
                    const QString where =
                        QStringLiteral("%1 %2 %3 %4").arg(name, QString::fromLatin1(id)).arg(folded).arg(width);
                    const int index = rowOf(NavRow::project(QString::fromLatin1(id)));
                    const QRect row = view().rowRect(index);
                    PaintedTexts device(view().viewport()->size());
                    // Paints the row's region alone, so the texts recorded are those of this
                    // header.
                    view().viewport()->render(&device, QPoint(), QRegion(row));
                    const QList<PaintedTexts::Run> &texts = device.runs();
                    // Looked for by its first three letters, which are there whether the name is
                    // whole or cut.
                    const auto shown = std::ranges::find_if(
                        texts, [&](const auto &placed) { return placed.text.startsWith(name.left(3)); });
                    ASSERT_NE(shown, texts.end()) << where.toStdString();
                    if (shown->text != name) {
                        EXPECT_TRUE(shown->text.endsWith(u'…')) << where.toStdString();
                        // The long name must keep at least "Facturac" before its "…".
                        EXPECT_TRUE(shown->text.startsWith(name.left(8))) << shown->text.toStdString();
                    }
                    // Put in order from left to right, so that comparing each text with the one
                    // before it finds any overlap.
                    QList<PaintedTexts::Run> sorted = texts;
                    std::ranges::sort(sorted, {}, [](const PaintedTexts::Run &run) { return run.box.left(); });
                    for (qsizetype i = 0; i < sorted.size(); ++i) {
                        EXPECT_GE(sorted[i].box.left(), row.left()) << where.toStdString();
                        EXPECT_LE(sorted[i].box.right(), row.right() + 1) << where.toStdString();
                        // One text in two fonts ("↑12": the arrow from a fallback font) is two runs
                        // that touch; marks apart stand 3 points apart at least.
                        const bool sameText = i > 0 && std::abs(sorted[i].box.left() - sorted[i - 1].box.right()) < 0.5;
                        if (i > 0 && !sameText) {
                            EXPECT_GE(sorted[i].box.left(), sorted[i - 1].box.right() + 3)
                                << where.toStdString() << " " << sorted[i].text.toStdString();
                        }
                    }
                    // Asked at the widest column and of "a" alone, whose chip has less to hold
                    // than that of "b".
                    if (width == 340 && id == QLatin1String("a")) {
                        EXPECT_TRUE(
                            std::ranges::any_of(texts, [](const auto &placed) { return placed.text == u"#1287"; }))
                            << where.toStdString() << ": the chip keeps its pull request at the widest";
                    }
                    // The name stands first on its own line, whole even where the row cuts it,
                    // then the repository in words and the agents.
                    const QString tip = view().rowHelp(index);
                    const Project &project = id == QLatin1String("a") ? a : b;
                    EXPECT_TRUE(tip.startsWith(name + u'\n')) << tip.toStdString();
                    EXPECT_TRUE(tip.contains(RepoText::summary(*project.repo))) << tip.toStdString();
                    EXPECT_TRUE(tip.contains(id == QLatin1String("a") ? QStringLiteral("6 agentes · 2 te esperan")
                                                                      : QStringLiteral("1 agente")))
                        << tip.toStdString();
                    // The pictures are of the long name, the one that makes the marks give way.
                    if (name.size() > 8) {
                        save(*sidebar,
                             QStringLiteral("project-header-%1-%2").arg(folded ? "folded" : "open").arg(width));
                    }
                }
            }
        }
    }
}

// The line under a project's folders reads whole from the narrowest column to the widest, also
// once it lists them all.
TEST_F(SidebarTreeViewTest, TheLineUnderTheFoldersReadsWholeAtEveryWidth)
{
    Snapshot snapshot = tree();
    // project() is used to turn names into the optional list of folders; nothing else of it is
    // taken. Three of the four folders have no agents, so the tree hides them and shows the line.
    snapshot.projects[0].folders = project(QStringLiteral("a"),
                                           {QStringLiteral("x"), QStringLiteral("docs"), QStringLiteral("infra"),
                                            QStringLiteral("web")})
                                       .folders;
    store->apply(snapshot);
    build();
    // The number of the line, searched for each time because the click adds rows above it. If
    // there is no such line it equals the number of rows.
    const auto more = [&] {
        return int(std::ranges::find(view().rows(), TreeRow::Kind::moreFolders, &TreeRow::kind)
                   - view().rows().begin());
    };
    ASSERT_LT(more(), view().rows().size());
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, view().rowRect(more()).center());
    // value() gives an empty row instead of reading past the end if the line is missing for a
    // moment.
    ASSERT_TRUE(waitUntil([&] { return view().rows().value(more()).showingAll; }));
    for (const int width : {230, Sidebar::defaultWidth, 340}) {
        sidebar->resize(width, 700);
        runQueued();
        PaintedTexts device(view().viewport()->size());
        view().viewport()->render(&device, QPoint(), QRegion(view().rowRect(more())));
        // On one line, or on two where one does not hold it.
        QStringList lines;
        for (const PaintedTexts::Run &line : device.runs()) {
            lines << line.text;
            EXPECT_LE(line.box.right(), view().rowRect(more()).right() + 1) << width;
        }
        // Whether it is painted in one piece or two, joined by a space it must give the whole
        // sentence.
        EXPECT_EQ(lines.join(u' '), QStringLiteral("Ocultar las carpetas sin agentes")) << width;
        // The two have to agree: a row taller than 24 exactly when the text takes two lines, so no
        // row is too low for its text or taller than it needs.
        EXPECT_EQ(view().rowRect(more()).height() > 24, lines.size() == 2) << width;
        save(*sidebar, QStringLiteral("more-folders-%1").arg(width));
    }
}

// Names in Devanagari and Thai draw in fonts whose lines are taller than the interface's, with
// underscores and marks below and above its line: an agent's row draws them whole, never cut to
// the interface's line.
TEST_F(SidebarTreeViewTest, ANameInAScriptOfTallerLinesKeepsItsUnderscores)
{
    // The variable has the name of the function that fills it and hides it, so the function is
    // called through its namespace.
    Project project = test::project(QStringLiteral("p"));
    project.name = QStringLiteral("परियोजना_मुख्य");
    Agent devanagari = agent(QStringLiteral("a1"), Status::ready, QStringLiteral("p"));
    devanagari.name = QStringLiteral("परीक्षण_एजेंट_दो");
    devanagari.lastMessage = QStringLiteral("सभी_परीक्षण सफल रहे");
    Agent thai = agent(QStringLiteral("a2"), Status::stopped, QStringLiteral("p"));
    thai.name = QStringLiteral("ผู้ช่วย_ทดสอบ");
    store->apply(snapshotOf({devanagari, thai}, {project}));
    build();
    save(*sidebar, QStringLiteral("tree-taller-lines"));
    // Counts the underscores that were painted. The first agent has two in its name and one in its
    // message, the second one in its name, which makes the four checked at the end.
    int underscored = 0;
    for (const QString &id : {QStringLiteral("a1"), QStringLiteral("a2")}) {
        // Under the pointer, the row is drawn in place rather than copied from its picture.
        const QRect row = view().rowRect(rowOf(NavRow::agent(id)));
        // Puts the pointer on the row before it is painted.
        QTest::mouseMove(view().viewport(), row.center());
        PaintedTexts device(view().viewport()->size());
        view().viewport()->render(&device, QPoint(), QRegion(row));
        for (const PaintedTexts::Run &run : device.runs()) {
            // Counted before the test for a clip, so texts drawn without one are included too.
            underscored += run.text.count(u'_');
            // A text drawn without a clip cannot be cut by one.
            if (!run.clip)
                continue;
            // The box of the text must lie within its clip, above and below, with half a point for
            // rounding. A clip as tall as the interface's own line would cut into these scripts.
            EXPECT_GE(run.box.top(), run.clip->top() - 0.5) << run.text.toStdString();
            EXPECT_LE(run.box.bottom(), run.clip->bottom() + 0.5) << run.text.toStdString();
        }
    }
    EXPECT_EQ(underscored, 4);
}

// The whole column, its git detail and its account detail read whole with short, typical and
// very long texts, folded and open, from the column's narrowest to its widest, light and dark.
TEST_F(SidebarTreeViewTest, EveryTextOfTheColumnReadsWholeAtEveryLength)
{
    // Picks the short, typical or long text for a round: 0, 1 or 2. The texts are read as UTF-8
    // for their accents.
    const auto sized = [](int length, const char *shortText, const char *typical, const char *longText) {
        return QString::fromUtf8(length == 0 ? shortText : length == 1 ? typical : longText);
    };
    for (const int length : {0, 1, 2}) {
        Snapshot snapshot = tree();
        Project &a = snapshot.projects[0];
        a.name = sized(length, "fe", "Facturación electrónica",
                       "Facturación electrónica para pymes del sur de la provincia");
        a.folders = project(QStringLiteral("a"),
                            {QStringLiteral("x"),
                             sized(length, "w", "web-cliente", "web-cliente-con-un-nombre-de-carpeta-muy-largo")})
                        .folders;
        // Gives the second folder a repository and keeps a reference to it, to set the other
        // counts in place.
        RepoStatus &folderRepo = *((*a.folders)[1].repo = ahead(length == 2 ? 1234 : 12));
        folderRepo.behind = 3;
        folderRepo.changes = 27;
        // Kept whole: the folders' list is shared with the store, and a later write detaches it.
        const RepoStatus folderStatus = folderRepo;
        a.repo->branch = sized(length, "m", "main", "feature/facturas-con-descuento-por-volumen-y-pago-diferido");
        a.repo->ahead = length == 2 ? 1234 : 12;
        a.repo->behind = length == 2 ? 987 : 3;
        a.repo->changes = length == 2 ? 12345 : 27;
        a.repo->remote = QStringLiteral("origin");
        a.repo->github = sized(length, "a/b", "ana/facturacion",
                               "organizacion-muy-larga/facturacion-electronica-pymes");
        PullRequest pull;
        pull.number = length == 2 ? 123456 : 1287;
        pull.state = QStringLiteral("open");
        pull.url = QStringLiteral("https://example.com/pull/1");
        a.repo->pullRequest = pull;
        snapshot.projects[1].name = sized(length, "f", "faro", "Proyecto sin repositorio con un nombre bastante largo");
        Agent &root = snapshot.agents[0];
        root.name = sized(length, "Rev", "Revisar facturas", "Revisar el flujo completo de facturas con descuento");
        root.role = sized(length, "qa", "revisor", "revisora de seguridad y cumplimiento normativo");
        root.accountId = QStringLiteral("c1");
        // One agent has a move pending, so the account detail has that line to fit as well.
        root.pendingAccount = QStringLiteral("c2");
        snapshot.agents[1].name = sized(length, "Mi", "Migración",
                                        "Migración-de-la-base-de-datos-de-clientes-sin-espacios");
        snapshot.agents[1].role = sized(length, "ar", "arquitecta", "arquitecta principal de datos y plataformas");
        snapshot.agents[1].accountId = QStringLiteral("c1");
        for (const char *id : {"c1", "c2"}) {
            Account account;
            account.id = QString::fromLatin1(id);
            account.label = sized(length, "T", "Trabajo", "Cuenta de la empresa para el equipo de desarrollo de pagos");
            account.provider = Account::Provider::claude;
            account.auth = Account::Auth{
                true,
                sized(length, "a@b.c", "ana@example.com", "ana.maria.fernandez-de-la-torre@ingenieria.example.com"),
                QStringLiteral("max")};
            account.limits.fiveHour = LimitWindow{42, std::nullopt};
            account.limits.sevenDay = LimitWindow{91, std::nullopt};
            snapshot.accounts << account;
        }
        // An agent in the second folder, so the tree lists that folder without being asked to show
        // all, and the folder's row and chip are part of the sweep.
        snapshot.agents << inFolder(agent(QStringLiteral("web"), Status::needsYou, QStringLiteral("a")),
                                    (*a.folders)[1].name);
        store->apply(snapshot);
        for (const Look::Choice look : {Look::Choice::light, Look::Choice::dark}) {
            Look::shared().apply(look);
            for (const bool folded : {false, true}) {
                // Set before build(), which makes a new sidebar for each look and each state of
                // the folds.
                defaults.setString(SidebarArrangement::foldedKey, folded ? QStringLiteral("a\nb") : QString());
                build();
                // What a narrow row leaves out of a folder's chip, its tooltip says.
                if (!folded) {
                    EXPECT_TRUE(view()
                                    .rowHelp(rowOf(NavRow::folder(QStringLiteral("a"), (*a.folders)[1].name)))
                                    .endsWith(u'\n' + RepoText::summary(folderStatus)));
                }
                // The first width is what the sidebar itself gives as its minimum, so the test
                // follows if that changes.
                for (const int width : {sidebar->minimumSizeHint().width(), Sidebar::defaultWidth, 340}) {
                    SCOPED_TRACE(QStringLiteral("length %1, %2, %3, %4")
                                     .arg(length)
                                     .arg(look == Look::Choice::dark ? "dark" : "light", folded ? "folded" : "open")
                                     .arg(width)
                                     .toStdString());
                    sidebar->resize(width, 900);
                    runQueued();
                    EXPECT_TRUE(textsWhole(sidebar.get()));
                }
            }
            // Opened once per look, after the sidebar has been through all its widths. The place
            // given is only where the popover is to open from.
            view().openRepo(QStringLiteral("a"), std::nullopt, QRect(0, 0, 10, 10));
            // The popover just opened is the active popup. It is closed again before the next one
            // opens, so this finds the right one each time.
            QWidget *detail = QApplication::activePopupWidget();
            ASSERT_TRUE(detail);
            runQueued();
            EXPECT_TRUE(textsWhole(detail)) << "git detail, length " << length;
            save(*detail, QStringLiteral("sweep-git-%1-%2").arg(length).arg(int(look)));
            detail->close();
            sidebar->accounts()->findChild<AccountRow *>()->click();
            detail = QApplication::activePopupWidget();
            ASSERT_TRUE(detail);
            runQueued();
            EXPECT_TRUE(textsWhole(detail)) << "account detail, length " << length;
            save(*detail, QStringLiteral("sweep-account-%1-%2").arg(length).arg(int(look)));
            detail->close();
            // The editor has two faces, the title with its pencil and the field with the name, and
            // both have to hold the longest name.
            for (const bool renaming : {false, true}) {
                view().openLook(QStringLiteral("a"), renaming);
                detail = QApplication::activePopupWidget();
                ASSERT_TRUE(detail);
                runQueued();
                EXPECT_TRUE(textsWhole(detail)) << "look editor, length " << length;
                save(*detail, QStringLiteral("sweep-look-%1-%2-%3").arg(length).arg(int(look)).arg(renaming));
                detail->close();
            }
        }
        save(*sidebar, QStringLiteral("sweep-column-%1").arg(length));
    }
    // The look is shared by the whole process, so it is put back for the tests that run after this
    // one.
    Look::shared().apply(Look::Choice::system);
}

// A folded project sums up its agents in status dots: its shell left out, a result not seen yet
// as the bright fresh dot after "1 nuevo", a ready agent as a hollow ring. Seeing the result
// repaints the row.
TEST_F(SidebarTreeViewTest, AFoldedProjectSumsUpItsAgentsInStatusDots)
{
    // A shell is an agent of another kind: it runs, but is neither counted nor given a dot.
    Agent shell = agent(QStringLiteral("sh"), Status::running, QStringLiteral("b"));
    shell.kind = Agent::Kind::shell;
    Snapshot snapshot = tree();
    snapshot.agents << shell << agent(QStringLiteral("done"), Status::ready, QStringLiteral("b"));
    store->apply(snapshot);
    store->markUnseen(QStringLiteral("done"));
    defaults.setString(SidebarArrangement::foldedKey, QStringLiteral("b"));
    build();
    const int b = rowOf(NavRow::project(QStringLiteral("b")));
    ASSERT_GE(b, 0);
    // The two are "b1" and "done"; the shell would have made three.
    EXPECT_EQ(view().rowName(b), QStringLiteral("b, 2 agentes, 1 resultado nuevo"));

    // Pixels of the row's end, where the dots stand, close to a colour.
    const auto countNear = [&](const QColor &color) {
        // Paints the tree anew for each count, so waiting on the count sees each change.
        const QImage image = painted();
        const QRect row = view().rowRect(b);
        int count = 0;
        // Begins at the middle of the row, to leave out the name and whatever stands before it.
        for (int x = row.center().x(); x < row.right(); ++x)
            for (int y = row.top(); y <= row.bottom(); ++y) {
                const QColor pixel = image.pixelColor(x, y);
                // Each pixel adds one if its red, green and blue are all less than 12 away from
                // the colour asked for, which lets in small differences from blending.
                count += std::abs(pixel.red() - color.red()) < 12 && std::abs(pixel.green() - color.green()) < 12
                    && std::abs(pixel.blue() - color.blue()) < 12;
            }
        return count;
    };
    save(*sidebar, QStringLiteral("folded-dots"));
    // A dot covers more than ten pixels; the exact number depends on how its edge is smoothed.
    EXPECT_GT(countNear(Theme::freshDot.light), 10) << "the fresh result's dot";
    EXPECT_GT(countNear(Theme::fresh.light), 10) << "\"1 nuevo\"";
    EXPECT_EQ(countNear(StatusLook::of(Status::running).color(false)), 0) << "no dot for the shell";

    store->markSeen(QStringLiteral("done"));
    // Seeing the result must repaint the row without a new snapshot, and the bright colour has to
    // go down to its last pixel.
    ASSERT_TRUE(waitUntil([&] { return countNear(Theme::freshDot.light) == 0; }));
    EXPECT_EQ(view().rowName(b), QStringLiteral("b, 2 agentes"));
}

// The row under the pointer lets its fill go when the pointer leaves, also after the rows
// moved under it.
TEST_F(SidebarTreeViewTest, TheRowUnderThePointerLetsGoOnceThePointerLeaves)
{
    // The clock stands still until the test moves it, so a fade goes exactly as far as the test
    // lets it.
    qint64 now = 1000;
    Snapshot snapshot = tree();
    store->apply(snapshot);
    build();
    view().setClock([&] { return now; });
    view().viewport()->repaint();
    const auto fillOf = [&](const QString &project) {
        const QRect row = view().rowRect(rowOf(NavRow::project(project)));
        // A point 6 from the row's left edge and halfway down, where the row's fill can be read.
        return painted().pixelColor(row.left() + 6, row.center().y());
    };
    const QColor rest = fillOf(QStringLiteral("b"));
    QTest::mouseMove(view().viewport(), view().rowRect(rowOf(NavRow::project(QStringLiteral("b")))).center());
    // Past the end of the fade, so the fill read next is the full one.
    now += 200;
    // Moving the clock paints nothing by itself: the tree has to come round to see that its fades
    // are over.
    ASSERT_TRUE(waitUntil([&] { return !view().animating(); }));
    ASSERT_NE(fillOf(QStringLiteral("b")), rest);

    // An agent joins above: project "b" moves one row down while the pointer is on it.
    snapshot.agents.prepend(agent(QStringLiteral("new"), Status::working, QStringLiteral("a")));
    store->apply(snapshot);
    runQueued();
    // Sent by hand and with no movement before it, so the tree has to let go of the row it had
    // marked, wherever that row stands now.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view(), &leave);
    now += 200;
    ASSERT_TRUE(waitUntil([&] { return !view().animating(); }));
    view().viewport()->repaint();
    // The fill must go from "b" at its new place; a tree that remembered the row's old number
    // would clear another row and leave this one lit.
    EXPECT_EQ(fillOf(QStringLiteral("b")), rest);
    EXPECT_EQ(fillOf(QStringLiteral("a")), rest);
}

TEST_F(SidebarTreeViewTest, TheSelectionFadesOnTheClockAndAStillTreeRunsNoTimer)
{
    qint64 now = 1000;
    store->apply(tree());
    build();
    view().setClock([&] { return now; });
    view().viewport()->repaint();
    // The first paint takes the state as it is: fading in all rows on opening would show as
    // movement here.
    EXPECT_FALSE(view().animating()) << "what shows at first is simply there";
    // The focus ring of the selected row fades in.
    view().setFocus();
    view().viewport()->repaint();
    EXPECT_TRUE(view().animating());
    // 150 is enough for a fade to end; the steps below add up to the same.
    now += 150;
    ASSERT_TRUE(waitUntil([&] { return !view().animating(); }));

    const int b = rowOf(NavRow::project(QStringLiteral("b")));
    const auto fillAt = [&](const QImage &image) {
        const QRect row = view().rowRect(b);
        return image.pixelColor(row.left() + 6, row.center().y());
    };
    const QColor rest = fillAt(painted());
    store->setSidebarSelection(SidebarItem::project(QStringLiteral("b")));
    view().viewport()->repaint();
    EXPECT_TRUE(view().animating());
    // The clock has not moved since the selection changed, so the fade has begun but still stands
    // at nothing.
    EXPECT_EQ(fillAt(painted()), rest);
    // 20 into the fade the fill lies between the two ends; 130 more make 150, and it is full.
    now += 20;
    const QColor halfway = fillAt(painted());
    now += 130;
    const QColor full = fillAt(painted());
    // Different from both ends shows that the colour really passes through values in between, and
    // does not jump at some point.
    EXPECT_NE(halfway, rest);
    EXPECT_NE(halfway, full);
    EXPECT_NE(full, rest);
    // The ring of the focused tree fades in with it, over the edge of the fill.
    const QRect row = view().rowRect(b);
    // One point from the left edge the ring covers the fill, so the colour there differs from the
    // fill's own.
    EXPECT_NE(painted().pixelColor(row.left() + 1, row.center().y()), full);
    ASSERT_TRUE(waitUntil([&] { return !view().animating(); }));

    // A pressed row's content shrinks, and comes back when let go.
    QTest::mousePress(view().viewport(), Qt::LeftButton, {}, row.center());
    // Nothing has shrunk at the moment of the press; after 150 the content stands at 0.985 of its
    // size, and the release takes it back to 1 in the same time.
    EXPECT_EQ(view().contentScale(b), 1.0);
    now += 150;
    EXPECT_DOUBLE_EQ(view().contentScale(b), 0.985);
    QTest::mouseRelease(view().viewport(), Qt::LeftButton, {}, row.center());
    now += 150;
    EXPECT_EQ(view().contentScale(b), 1.0);
    ASSERT_TRUE(waitUntil([&] { return !view().animating(); }));

    // With reduced motion nothing shrinks, and the fill still fades.
    platform::Appearance::shared().apply(false, true);
    QTest::mousePress(view().viewport(), Qt::LeftButton, {}, row.center());
    now += 150;
    EXPECT_EQ(view().contentScale(b), 1.0);
    QTest::mouseRelease(view().viewport(), Qt::LeftButton, {}, row.center());
    // Takes the selection away from "b", so its fill has to fade out, which reduced motion still
    // allows.
    store->setSidebarSelection(SidebarItem::all());
    view().viewport()->repaint();
    // 60 into the fade out the fill is between the two ends, and 90 more bring it to rest.
    now += 60;
    const QColor leaving = fillAt(painted());
    EXPECT_NE(leaving, full);
    EXPECT_NE(leaving, rest);
    now += 90;
    EXPECT_EQ(fillAt(painted()), rest);
    ASSERT_TRUE(waitUntil([&] { return !view().animating(); }));
    // The appearance is shared by the whole process, so motion is turned back on for later tests.
    platform::Appearance::shared().apply(false, false);
}

// A snapshot that changes one agent repaints that agent's row, and the rows that count or
// signal statuses only when its status changes: never the whole tree.
TEST_F(SidebarTreeViewTest, OneAgentsChangeRepaintsItsRowAndWhatCountsIt)
{
    Snapshot snapshot = tree();
    store->apply(snapshot);
    build();
    // The fades of opening must be over, and the extra wait lets late paints pass, or they would
    // count as caused by the change.
    ASSERT_TRUE(waitUntil([&] { return !view().animating(); }));
    runPast(100ms);

    struct Case {
        const char *name;
        int agent; // in the snapshot
        std::function<void(Agent &)> change;
        // The rows it may repaint besides the agent's own.
        std::function<bool(const TreeRow &)> alsoRepaints;
    };
    const auto own = [](const TreeRow &) { return false; };
    // Each change must also differ the second time it is applied: the name gets one more "!", the
    // step's subject grows longer, and the status turns back. Agent 2 is "b1", alone in its
    // project, so its new status moves no row.
    const QList<Case> cases{
        {"renamed", 2, [](Agent &a) { a.name += QStringLiteral("!"); }, own},
        {"a new step", 0,
         [](Agent &a) {
             a.step = Agent::Step{QStringLiteral("edit"), a.name + a.step->subject.value()};
         },
         own},
        {"working, then ready", 2,
         [](Agent &a) { a.status = a.status == Status::working ? Status::ready : Status::working; },
         [](const TreeRow &row) { return row.kind == TreeRow::Kind::page || row.projectID == QLatin1String("b"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int index = rowOf(NavRow::agent(snapshot.agents[c.agent].id));
        ASSERT_GE(index, 0);
        const QRect row = view().rowRect(index);
        // Starts with the agent's own row and gains the rows the case allows. Their places are
        // read once, since none of the changes moves a row.
        QRegion allowed = row;
        for (qsizetype i = 0; i < view().rows().size(); ++i)
            if (c.alsoRepaints(view().rows()[i]))
                allowed += view().rowRect(int(i));
        for (int turn = 0; turn < 2; ++turn) {
            // Made before the change, so that no paint is missed, and anew for each turn, so that
            // paints do not add up.
            PaintRects painted(view().viewport());
            c.change(snapshot.agents[c.agent]);
            store->apply(snapshot);
            // First the row itself has to be painted, or a tree that painted nothing would pass.
            // The wait after it catches paints that come later.
            ASSERT_TRUE(waitUntil([&] { return painted.area.intersects(row); }));
            runPast(50ms);
            // What remains after taking the allowed rows away must be nothing.
            EXPECT_TRUE((painted.area - allowed).isEmpty()) << "painted beyond the changed rows";
        }
    }
}

// Agents are listed most urgent first, so a status change moves a row: only the rows it passed
// show another agent now, and the rest of the tree, the sections under it included, stays.
TEST_F(SidebarTreeViewTest, AnAgentThatMovesUpRepaintsTheRowsItPassedAndNothingElse)
{
    QList<Agent> agents;
    for (const char *id : {"r1", "r2", "r3", "r4"})
        agents.append(agent(QString::fromLatin1(id), Status::ready, QStringLiteral("a")));
    agents.append(agent(QStringLiteral("b1"), Status::ready, QStringLiteral("b")));
    Snapshot snapshot = snapshotOf(agents, {project(QStringLiteral("a")), project(QStringLiteral("b"))});
    store->apply(snapshot);
    build();
    // A section under the rows, to see that it is not painted again when the rows above it change
    // places.
    sidebar->addSection(new StandInSection(120));
    ASSERT_TRUE(waitUntil([&] { return !view().animating(); }));
    runPast(100ms);
    // r3 moves from third to first: r1, r2, r3, r4 become r3, r1, r2, r4. Three places show
    // another agent, and r4 keeps its own.
    const QStringList passed{"r1", "r2", "r3"};
    QRegion allowed;
    for (qsizetype i = 0; i < view().rows().size(); ++i) {
        const TreeRow &row = view().rows()[i];
        // The pages are allowed as well, since they count statuses. The three agents trade places
        // among themselves, so the area read here holds after the move too.
        if (row.kind == TreeRow::Kind::page || passed.contains(row.agentID))
            allowed += view().rowRect(int(i));
    }

    for (const Status status : {Status::working, Status::ready}) {
        SCOPED_TRACE(int(status));
        PaintRects painted(view().viewport());
        // Working is more urgent than ready, so r3 rises; back at ready it returns to third, and
        // the same three places change again.
        snapshot.agents[2].status = status; // r3 goes to the top of its project and back
        store->apply(snapshot);
        ASSERT_TRUE(waitUntil([&] { return !painted.area.isEmpty(); }));
        runPast(50ms);
        EXPECT_TRUE((painted.area - allowed).isEmpty()) << "painted beyond the rows the agent passed";
        // The agent at the top of the project after the change, r3 on the way up and r1 on the way
        // back. Its row must have been painted in full.
        const int first = rowOf(NavRow::agent(status == Status::working ? QStringLiteral("r3") : QStringLiteral("r1")));
        EXPECT_TRUE(painted.area.contains(view().rowRect(first)));
    }
}

// The rows an agent passes show what they showed, a row further on: they are copied from their
// last drawing. A row whose agent changed, or whose colours did, is drawn again.
TEST_F(SidebarTreeViewTest, TheRowsAnAgentPassesAreCopiedAndAChangedRowIsDrawnAgain)
{
    QList<Agent> agents;
    for (const char *id : {"r1", "r2", "r3"})
        agents.append(agent(QString::fromLatin1(id), Status::ready, QStringLiteral("a")));
    Snapshot snapshot = snapshotOf(agents, {project(QStringLiteral("a"))});
    store->apply(snapshot);
    build();
    ASSERT_TRUE(waitUntil([&] { return !view().animating(); }));
    runPast(100ms);
    const QStringList all{"r1", "r2", "r3"};
    // One key for each row at rest, to compare with after the move. The pixels of r1 are kept too,
    // since a key tells which picture was used and not whether it landed well.
    const auto before = copiedRows(all);
    const QImage r1Before = painted().copy(view().rowRect(rowOf(NavRow::agent(QStringLiteral("r1")))));

    snapshot.agents[2].status = Status::working; // r3 goes to the top, past r1 and r2
    store->apply(snapshot);
    ASSERT_TRUE(waitUntil(
        [&] { return rowOf(NavRow::agent(QStringLiteral("r3"))) < rowOf(NavRow::agent(QStringLiteral("r1"))); }));
    runPast(50ms);
    const auto moved = copiedRows(all);
    for (const QString id : {"r1", "r2"}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_NE(before.at(id), 0) << "a row at rest keeps no picture";
        EXPECT_EQ(moved.at(id), before.at(id)) << "a row that only moved was drawn again";
    }
    // The status of r3 changed along with its place, so its old picture would be wrong.
    EXPECT_NE(moved.at("r3"), before.at("r3"));
    // Read at the row's new place: the copy must look exactly as it did a row higher up.
    EXPECT_EQ(painted().copy(view().rowRect(rowOf(NavRow::agent(QStringLiteral("r1"))))), r1Before);

    snapshot.agents[0].name = QStringLiteral("otro nombre");
    store->apply(snapshot);
    runPast(50ms);
    // The new name must reach the picture; comparing the pixels after it shows that the new
    // picture really differs.
    EXPECT_NE(copiedRows(all).at("r1"), moved.at("r1"));
    EXPECT_NE(painted().copy(view().rowRect(rowOf(NavRow::agent(QStringLiteral("r1"))))), r1Before);

    const auto light = copiedRows(all);
    // Set on the sidebar, from where the palette reaches the tree. The rows have not changed, so
    // their colours are the one reason to draw them again.
    sidebar->setPalette(darkPalette());
    runPast(50ms);
    const auto dark = copiedRows(all);
    for (const QString &id : all)
        EXPECT_NE(dark.at(id), light.at(id)) << id.toStdString() << " kept its light colours";
}

// The notices under the tree come and go, and the tree grows and shrinks: its rows stay where
// they are and keep their pictures; a narrower tree draws them again.
TEST_F(SidebarTreeViewTest, AHeightChangeKeepsTheRowPicturesAndAWidthChangeRedrawsThem)
{
    QList<Agent> agents;
    for (const char *id : {"r1", "r2", "r3"})
        agents.append(agent(QString::fromLatin1(id), Status::ready, QStringLiteral("a")));
    store->apply(snapshotOf(agents, {project(QStringLiteral("a"))}));
    build();
    auto *notices = new StandInSection(100);
    // Notices stand under the tree and outside its scrolling, so a change in their height is taken
    // from the tree or given to it.
    sidebar->addNotices(notices);
    ASSERT_TRUE(waitUntil([&] { return !view().animating(); }));
    runPast(100ms);
    const QStringList all{"r1", "r2", "r3"};
    const auto before = copiedRows(all);
    for (const QString &id : all)
        ASSERT_NE(before.at(id), 0) << id.toStdString();

    // From 100 up to 160 the tree gets shorter, then down to 60 it gets taller than it was.
    for (const int height : {160, 60}) {
        notices->setHeight(height);
        // Waits until the new height is laid out; before that the pictures would be compared in a
        // tree that has not changed yet.
        ASSERT_TRUE(waitUntil([&] { return notices->height() == height; }));
        runPast(50ms);
        EXPECT_EQ(copiedRows(all), before) << "at " << height;
    }
    // From 300 to 280 wide: texts may be cut elsewhere, so no picture of the old width can be
    // used.
    sidebar->resize(280, 700);
    runPast(50ms);
    const auto narrower = copiedRows(all);
    for (const QString &id : all)
        EXPECT_NE(narrower.at(id), before.at(id)) << id.toStdString();
}

// Snapshots keep coming while a button is held: the press follows its row to where it moved,
// so letting go over that row still opens it.
TEST_F(SidebarTreeViewTest, APressHeldWhileTheRowsChangeFollowsItsRow)
{
    QList<Agent> agents;
    for (const char *id : {"a1", "a2"})
        agents.append(agent(QString::fromLatin1(id), Status::ready, QStringLiteral("a")));
    agents.append(agent(QStringLiteral("b1"), Status::ready, QStringLiteral("b")));
    Snapshot snapshot = snapshotOf(agents, {project(QStringLiteral("a")), project(QStringLiteral("b"))});
    store->apply(snapshot);
    build();
    ASSERT_GE(rowOf(NavRow::agent(QStringLiteral("b1"))), 0);
    // Pressed and not let go: the release comes after the rows have changed.
    QTest::mousePress(view().viewport(), Qt::LeftButton, {},
                      view().rowRect(rowOf(NavRow::agent(QStringLiteral("b1")))).center());

    // Leaves "b1" alone in the snapshot, so its row moves up and the number it had when it was
    // pressed no longer names it.
    snapshot.agents.remove(0, 2); // the rows above it go
    store->apply(snapshot);
    ASSERT_TRUE(waitUntil([&] { return rowOf(NavRow::agent(QStringLiteral("a1"))) < 0; }));
    const int moved = rowOf(NavRow::agent(QStringLiteral("b1")));
    ASSERT_GE(moved, 0);
    // Let go over the row's new place. The press counts as a click only if the tree took it along
    // with the agent.
    QTest::mouseRelease(view().viewport(), Qt::LeftButton, {}, view().rowRect(moved).center());
    EXPECT_EQ(store->sidebarSelection(), SidebarItem::agent(QStringLiteral("b1")));
}

TEST_F(SidebarTreeViewTest, AScreenReaderWalksTheRowsAndPressesThem)
{
    store->apply(tree());
    // A pinned project says so in its name for the reader, "b, fijado".
    defaults.setString(SidebarArrangement::pinnedKey, QStringLiteral("b"));
    build();
    // The rows are painted and are no widgets of their own, so the viewport's interface has to
    // offer an item for each.
    QAccessibleInterface *items = QAccessible::queryAccessibleInterface(view().viewport());
    ASSERT_TRUE(items);
    EXPECT_EQ(items->role(), QAccessible::Tree);
    ASSERT_EQ(items->childCount(), view().rows().size());
    QStringList names;
    for (int i = 0; i < items->childCount(); ++i) {
        QAccessibleInterface *row = items->child(i);
        ASSERT_TRUE(row && row->isValid()) << i;
        // A row found by its number must lead back to the same number and parent, or a reader
        // could lose its way between the rows.
        EXPECT_EQ(items->indexOfChild(row), i);
        EXPECT_EQ(row->parent(), items);
        names << row->text(QAccessible::Name);
    }
    // The one who waits is "inX", counted on the page's row. "Proyectos", checked after it, is the
    // heading, which is an item like the others.
    EXPECT_EQ(names.mid(0, 2), (QStringList{"Todos los agentes", "Te esperan, 1 te espera"}));
    EXPECT_TRUE(names.contains(QStringLiteral("Proyectos")));
    EXPECT_TRUE(names.contains(QStringLiteral("b, fijado")));
    EXPECT_TRUE(names.contains(QStringLiteral("x")));

    const int a = rowOf(NavRow::project(QStringLiteral("a")));
    QAccessibleInterface *project = items->child(a);
    EXPECT_EQ(project->role(), QAccessible::TreeItem);
    EXPECT_TRUE(project->state().expanded);
    EXPECT_FALSE(project->state().selected);
    EXPECT_EQ(project->rect().size(), view().rowRect(a).size());
    // rect() and childAt() both work in screen coordinates, so the middle of an item must find
    // that same item.
    EXPECT_EQ(items->childAt(project->rect().center().x(), project->rect().center().y()), project);
    // The path is told in the description, so the name stays short when the rows are read out.
    EXPECT_TRUE(project->text(QAccessible::Description).contains(QStringLiteral("/work/a")));

    // The reader's press selects the row, as a click does.
    project->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(store->sidebarSelection(), SidebarItem::project(QStringLiteral("a")));
    EXPECT_TRUE(project->state().selected);

    // Folding keeps the project's item; the rows that went are no longer valid.
    QAccessibleInterface *inX = items->child(rowOf(NavRow::agent(QStringLiteral("inX"))));
    // Fetched while the agent's row is there and kept across the fold, as a reader may keep it.
    ASSERT_TRUE(inX);
    EXPECT_TRUE(inX->text(QAccessible::Name).startsWith(QStringLiteral("inX")));
    // Folds through the preference and not by a click, so the tree has to notice the change by
    // itself.
    defaults.setString(SidebarArrangement::foldedKey, QStringLiteral("a"));
    runQueued();
    EXPECT_EQ(rowOf(NavRow::agent(QStringLiteral("inX"))), -1);
    // The item can still be asked after its row has gone, and answers that it is no longer valid.
    EXPECT_FALSE(inX->isValid());
    EXPECT_TRUE(project->isValid());
    EXPECT_TRUE(project->state().collapsed);
    // The very same item and not an equal one: a reader that stands on the project keeps its place
    // when it folds.
    EXPECT_EQ(items->child(rowOf(NavRow::project(QStringLiteral("a")))), project);
}

TEST_F(SidebarTreeViewTest, OpenTheFolderShowsItInTheFileManager)
{
    store->apply(tree());
    build();
    // Opens the row's menu as the mouse would, triggers the entry with that title and closes the
    // menu. The ASSERTs inside leave this lambda alone, which they can do because it returns
    // nothing.
    const auto choose = [&](int row, const QString &title) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, view().rowRect(row).center(),
                                view().viewport()->mapToGlobal(view().rowRect(row).center()));
        QApplication::sendEvent(view().viewport(), &event);
        // While it is open, the menu is the active popup.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        QAction *found = nullptr;
        for (QAction *action : menu->actions())
            if (action->text() == title)
                found = action;
        ASSERT_TRUE(found) << title.toStdString();
        found->trigger();
        menu->close();
    };
    choose(rowOf(NavRow::project(QStringLiteral("a"))), QStringLiteral("Abrir la carpeta"));
    choose(rowOf(NavRow::folder(QStringLiteral("a"), QStringLiteral("x"))), QStringLiteral("Abrir la carpeta"));
    // The folder's path is the project's path with the folder's name after it. The check that
    // follows tells showing a place in the file manager from opening it with another program.
    EXPECT_EQ(desktop->shownInFileManager, (QStringList{"/work/a", "/work/a/x"}));
    EXPECT_TRUE(desktop->opened.isEmpty());
}

TEST_F(SidebarTreeViewTest, AThousandAgentsScrollAndLongNamesStayOnOneLine)
{
    QList<Project> projects;
    QList<Agent> agents;
    // Fifty projects with two folders each. The first has a name too long for the column, and the
    // commits to push go round from 0 to 3.
    for (int p = 0; p < 50; ++p) {
        Project made = project(QStringLiteral("p%1").arg(p), {QStringLiteral("api"), QStringLiteral("web")});
        made.name = p == 0 ? QStringLiteral("Un proyecto con un nombre larguísimo que no cabe en la columna")
                           : QStringLiteral("Proyecto %1").arg(p);
        made.repo = ahead(p % 4);
        projects << made;
    }
    static const Status statuses[] = {Status::ready, Status::working, Status::needsYou, Status::error};
    // The agents go round the statuses by four and the projects by fifty, so each project gets
    // twenty. One agent in three is in "api", the others at the root.
    for (int i = 0; i < 1000; ++i) {
        Agent made = agent(QStringLiteral("g%1").arg(i), statuses[i % 4], QStringLiteral("p%1").arg(i % 50));
        // The tags are part of the name and no markup, and the text is longer than the row.
        made.name = QStringLiteral("<b>Agente</b> %1 con un nombre muy largo para la fila").arg(i);
        if (i % 3 == 0)
            made.folder = QStringLiteral("api");
        agents << made;
    }
    store->apply(snapshotOf(agents, projects));
    build();
    // The published order holds all thousand agents, in sight or not.
    EXPECT_EQ(store->sidebarOrder().size(), 1000);
    QScrollBar *bar = view().verticalScrollBar();
    // More than 20 of scrolling for each agent, so each has a real row in the range.
    EXPECT_GT(bar->maximum(), 20000);
    save(*sidebar, QStringLiteral("many-top"));
    // The first agent's row is near the top, in sight when the tree opens, so it has a picture to
    // lose.
    const QString firstAgent = std::ranges::find(view().rows(), TreeRow::Kind::agent, &TreeRow::kind)->agentID;
    const qint64 atTop = copiedRows({firstAgent}).at(firstAgent);
    EXPECT_NE(atTop, 0);
    bar->setValue(bar->maximum() / 2);
    // Saving the picture paints the tree at this place, half-way down, where the first agent is
    // far out of sight.
    save(*sidebar, QStringLiteral("many-middle"));
    // The rows scrolled out of sight let their pictures go: scrolling through a thousand agents
    // does not keep a picture of each.
    bar->setValue(0);
    // A different key means that the row was drawn afresh on coming back. The same key would mean
    // that its picture had been kept all along.
    EXPECT_NE(copiedRows({firstAgent}).at(firstAgent), atTop) << "a row out of sight kept its picture";
}

} // namespace
} // namespace corvane::test
