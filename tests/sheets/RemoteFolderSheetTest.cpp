/*
 * Opens the remote folder sheet against a FakeRunner and checks both the rows it shows and the
 * listing requests the runner recorded. The fixture points the store at the fake, marks it ready
 * and sets a two-folder reply before a sheet opens. Tests then swap that reply just before the
 * action that asks for the next listing. Answers come back through the event loop, so rows are
 * awaited rather than read straight after an action. The reply decoder is checked on its own,
 * without a sheet.
 */
#include "Render.h"
#include "StoreFixture.h"

#include "sheets/FolderListing.h"
#include "sheets/FolderReply.h"
#include "sheets/RemoteFolderSheet.h"
#include "support/FakeRunner.h"
#include "support/TextCheck.h"
#include "support/Wait.h"
#include "ui/PillButton.h"

#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace corvane;
using namespace corvane::test;
using namespace std::chrono_literals;

namespace {

QJsonArray listing(const QStringList &paths)
{
    return QJsonArray::fromStringList(paths);
}

TEST(FolderReply, OnlyAnArrayOfPathsIsAList)
{
    // An empty list and no list are different results: "[]" decodes to zero folders, the error
    // object and the cut-off array to nullopt. One wrong element spoils the whole reply, so
    // ["/srv/a", 3] does not yield the one good path.
    const struct {
        const char *body;
        std::optional<QStringList> folders;
    } cases[] = {
        {R"(["/srv/a", "/srv/b c"])", QStringList{u"/srv/a"_qs, u"/srv/b c"_qs}},
        {"[]", QStringList{}},
        {R"(["/srv/a", 3])", std::nullopt},
        {R"({"error": "No existe"})", std::nullopt},
        {"", std::nullopt},
        {"[\"/a\"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeFolderReply(QByteArray(c.body)), c.folders) << c.body;
}

class RemoteFolderSheetTest : public StoreTest {
protected:
    // The reply has to be in place before open(), because showing the sheet already asks for a
    // listing with an empty path.
    RemoteFolderSheetTest()
    {
        store->setEndpoint(runner.endpoint());
        store->setPhase(Phase::ready());
        runner.reply("GET", u"api/fs/dirs"_qs, FakeReply::json(listing({u"/srv/app"_qs, u"/srv/docs"_qs})));
    }

    // The caller owns the sheet. Held in a local of the test body, it is destroyed before the
    // fixture's runner and store.
    std::unique_ptr<RemoteFolderSheet> open()
    {
        auto sheet = std::make_unique<RemoteFolderSheet>(*store);
        sheet->show();
        return sheet;
    }

    // The "path" of each listing the runner got, decoded.
    QStringList listed() const
    {
        // Full decoding turns percent escapes back into the characters typed, so tests compare
        // with plain text. A missing "path" and an empty one both come out as an empty string.
        QStringList paths;
        for (const RecordedRequest &request : runner.requestsTo("GET", u"api/fs/dirs"_qs))
            paths << QUrlQuery(request.query).queryItemValue(u"path"_qs, QUrl::FullyDecoded);
        return paths;
    }

    FakeRunner runner;
};

TEST_F(RemoteFolderSheetTest, EachKeyListsWhatIsTypedAndClicksWalkDown)
{
    auto sheet = open();
    EXPECT_TRUE(waitUntil([&] { return sheet->shownRows() == QStringList{u"/srv/app"_qs, u"/srv/docs"_qs}; }));
    // Opening alone made one request, with no path in it.
    EXPECT_EQ(listed(), QStringList{QString()});
    EXPECT_TRUE(waitUntil([&] { return sheet->pathField()->hasFocus(); }));
    shot(sheet.get(), false, u"remote-folder"_qs);

    // Every key lists the text typed so far, at once.
    for (const QChar key : u"/srv"_qs) {
        // The count is taken anew before each key, so the wait is for that key's own request.
        // Without it keys could overtake one another and the exact list below would depend on
        // timing.
        const qsizetype before = listed().size();
        QTest::keyClicks(sheet->pathField(), QString(key));
        EXPECT_TRUE(waitUntil([&] { return listed().size() > before; })) << "after " << QString(key).toStdString();
    }
    EXPECT_EQ(listed(), (QStringList{QString(), u"/"_qs, u"/s"_qs, u"/sr"_qs, u"/srv"_qs}));

    // Twelve subfolders: the first eight show.
    QStringList many;
    for (int i = 1; i <= 12; ++i)
        many << u"/srv/app/m%1"_qs.arg(i);
    // Set before the click, since the click asks for the next listing at once.
    runner.reply("GET", u"api/fs/dirs"_qs, FakeReply::json(listing(many)));
    QPushButton *app = nullptr;
    // Rows are found by their text. "/srv/app" is still among them because the typed paths were
    // all answered with the same two folders.
    for (QPushButton *button : sheet->findChildren<QPushButton *>())
        if (button->text() == u"/srv/app"_qs)
            app = button;
    ASSERT_NE(app, nullptr);
    app->click();
    EXPECT_EQ(sheet->pathField()->text(), u"/srv/app"_qs);
    // The rows expected are m1 to m8; m9 to m12 are left out.
    EXPECT_TRUE(waitUntil([&] { return sheet->shownRows() == many.mid(0, 8); }));
    EXPECT_EQ(listed().last(), u"/srv/app"_qs);
    // Six requests: one on opening, four for the keys of "/srv" and one for the click. A seventh
    // would mean that filling the field from the row had asked again.
    EXPECT_EQ(listed().size(), 6);
}

// A click on a row, through the window as the pointer makes it, leaves the keyboard in the
// sheet: the next keys go on with the path picked.
TEST_F(RemoteFolderSheetTest, AClickOnARowKeepsTheKeyboardInThePathField)
{
    auto sheet = open();
    // Qt gives the keyboard focus to a widget of the active window, so the focus checks below need
    // the sheet to be active.
    QApplication::setActiveWindow(sheet.get());
    ASSERT_TRUE(waitUntil([&] { return sheet->shownRows().size() == 2 && sheet->pathField()->hasFocus(); }));
    runner.reply("GET", u"api/fs/dirs"_qs, FakeReply::json(listing({u"/srv/app/web"_qs})));
    QPushButton *app = nullptr;
    for (QPushButton *button : sheet->findChildren<QPushButton *>())
        if (button->text() == u"/srv/app"_qs)
            app = button;
    ASSERT_NE(app, nullptr);
    // The events go to the native window, so the row's centre is mapped to the sheet's
    // coordinates. Qt then finds the widget under the pointer and applies its focus policy, which
    // app->click() would bypass.
    const QPoint at = app->mapTo(sheet.get(), app->rect().center());
    QTest::mouseMove(sheet->windowHandle(), at);
    QTest::mouseClick(sheet->windowHandle(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(waitUntil([&] { return sheet->shownRows() == QStringList{u"/srv/app/web"_qs}; }));
    EXPECT_EQ(QApplication::focusWidget(), sheet->pathField())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    // The keys go to whatever has the focus, not to the path field by name, so the text proves
    // where the keyboard is. "/srv/app" from the click plus "/w" gives "/srv/app/w", which also
    // needs the cursor at the end and nothing selected.
    QTest::keyClicks(QApplication::focusWidget(), u"/w"_qs);
    EXPECT_EQ(sheet->pathField()->text(), u"/srv/app/w"_qs);
}

// Folders with long names show whole or end in "…" inside the sheet.
TEST_F(RemoteFolderSheetTest, LongFolderNamesStayInsideTheSheet)
{
    const QString deep = u"/home/ana/proyectos/clientes/2026/tienda-en-línea-de-productos-artesanales-del-norte"_qs;
    runner.reply(
        "GET", u"api/fs/dirs"_qs,
        FakeReply::json(listing({deep, deep + u"/paquetes/servicios/facturación-electrónica"_qs, u"/srv"_qs})));
    auto sheet = open();
    EXPECT_TRUE(waitUntil([&] { return sheet->shownRows().size() == 3; }));
    // Puts the long path in the field as well, so the text check meets it both there and in the
    // rows.
    sheet->pathField()->setText(deep);
    EXPECT_TRUE(waitUntilStill());
    EXPECT_TRUE(textsWhole(sheet.get()));
    shot(sheet.get(), false, u"remote-folder-long"_qs);
    shot(sheet.get(), true, u"remote-folder-long"_qs);
}

TEST_F(RemoteFolderSheetTest, OnlyTheLatestAnswerIsShownAndAFailureKeepsTheList)
{
    auto sheet = open();
    EXPECT_TRUE(waitUntil([&] { return !sheet->shownRows().isEmpty(); }));
    // Each question gets an answer of its own: "/a" answers with "/from-a", and so on.
    QObject::connect(&runner, &FakeRunner::requestReceived, &runner, [this](const RecordedRequest &request) {
        const QString path = QUrlQuery(request.query).queryItemValue(u"path"_qs, QUrl::FullyDecoded);
        runner.reply("GET", u"api/fs/dirs"_qs, FakeReply::json(listing({u"/from"_qs + path})));
    });
    // Counts from here on, so the listing made on opening is not included.
    QSignalSpy changes(sheet->listing(), &FolderListing::foldersChanged);
    // Both calls are made without returning to the event loop, so "/b" is asked before the answer
    // to "/a" can be handled.
    sheet->listing()->list(u"/a"_qs);
    sheet->listing()->list(u"/b"_qs);
    EXPECT_TRUE(waitUntil([&] { return sheet->shownRows() == QStringList{u"/from/b"_qs}; }));
    // Without this wait the count could be read before a late "/from-a" had its chance to replace
    // the rows.
    ASSERT_TRUE(runner.waitForAnswers()); // the earlier question's answer too
    // One change stands for "/b" alone; a second would mean the outdated answer had been shown
    // too.
    EXPECT_EQ(changes.size(), 1);

    // Left connected, the handler would replace the 404 below with a successful listing as soon as
    // the request came in.
    QObject::disconnect(&runner, &FakeRunner::requestReceived, &runner, nullptr);
    runner.reply("GET", u"api/fs/dirs"_qs, FakeReply::error(404, u"No existe"_qs));
    sheet->listing()->list(u"/nada"_qs);
    // The rows are expected not to change, so they cannot signal that the failure has arrived. The
    // test waits for the request and then for its answer before comparing.
    waitUntil([&] { return listed().contains(u"/nada"_qs); });
    ASSERT_TRUE(runner.waitForAnswers());
    EXPECT_EQ(sheet->shownRows(), QStringList{u"/from/b"_qs});

    // An empty answer brings the hint back.
    runner.reply("GET", u"api/fs/dirs"_qs, FakeReply::json(QJsonArray()));
    sheet->listing()->list(u"/vacio"_qs);
    EXPECT_TRUE(waitUntil([&] { return sheet->shownRows().isEmpty(); }));
}

// Nothing is added without a path; any other path, spaces and all, goes to the runner as typed,
// which says itself what it cannot add.
TEST_F(RemoteFolderSheetTest, OnlyAnEmptyPathIsNotAddedAndAnyOtherIsAddedWhole)
{
    auto sheet = open();
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    QTest::keyClick(sheet->pathField(), Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible());
    // Three spaces are enough to enable the button: the path is not trimmed before the emptiness
    // check.
    QTest::keyClicks(sheet->pathField(), u"   "_qs);
    EXPECT_TRUE(sheet->addButton()->isEnabled());
    sheet->pathField()->clear();
    EXPECT_FALSE(sheet->addButton()->isEnabled());

    // The outer spaces would be lost by trimming, and "&", "=" and "#" would split or cut the
    // query if they were not escaped. The same text must arrive whole in the listing and in the
    // POST body.
    sheet->pathField()->setText(u" /srv/a b&c=d#e "_qs);
    waitUntil([&] { return listed().contains(u" /srv/a b&c=d#e "_qs); });
    EXPECT_TRUE(listed().contains(u" /srv/a b&c=d#e "_qs));
    ASSERT_TRUE(sheet->addButton()->isEnabled());
    QTest::keyClick(sheet->pathField(), Qt::Key_Return);
    // The sheet closes within the key press, without waiting for the runner's answer; the POST is
    // awaited afterwards.
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(waitUntil([&] { return !runner.requestsTo("POST", u"api/projects"_qs).isEmpty(); }));
    EXPECT_EQ(runner.requestsTo("POST", u"api/projects"_qs).first().json().value(u"path"_qs), u" /srv/a b&c=d#e "_qs);
}

} // namespace
