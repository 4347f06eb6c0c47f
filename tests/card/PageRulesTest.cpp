// What the card reads from its conversation page and where it lets the page go: the page's
// messages, the login address, the preferences it sends, and which files a page may open.
#include "card/CardDetail.h"
#include "card/PageAddress.h"
#include "card/PageFiles.h"
#include "card/PageMessage.h"
#include "card/VisualPrefs.h"
#include "link/Endpoint.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace corvane;
namespace Msg = corvane::PageMessage;

namespace {

// Reads a message as the page of agent a1 would send it. The agent matters for suggestions, which
// are refused when they name another one.
std::optional<Msg::Message> parse(const char *json)
{
    return Msg::parse(QByteArray(json), QStringLiteral("a1"));
}

TEST(PageMessage, ReadsEveryMessageTheCardHandles)
{
    // What the suggestion at the end of the table must become. Its "into" is 7 and not text, yet
    // the offer is expected to hold "new_agent", and the "minutes" of "x" must not spoil the rest
    // of the schedule.
    RoutineOffer offer;
    offer.agentID = "a1";
    offer.name = "Diaria";
    offer.prompt = "revisa";
    offer.projectID = "p1";
    offer.kind = Agent::Kind::codex;
    offer.schedule.kind = "daily";
    offer.schedule.time = "09:00";
    offer.schedule.days = QList<qint64>{1, 2};
    offer.into = "new_agent";

    // Optional fields forgive a wrong type: a prompt of 5 reads as no prompt, and "yes" or 1 where
    // a boolean belongs reads as false. Unknown keys are ignored. A new agent's prompt and name
    // are trimmed, so " Ana \n" gives "Ana" and a prompt of only spaces gives none. A save's data
    // arrives decoded, "aG9sYQ==" as "hola", but its name keeps the folder part, so whoever uses
    // the name must strip it.
    const std::vector<std::pair<const char *, Msg::Message>> cases{
        {R"({"type":"terminal"})", Msg::Terminal{}},
        {R"({"type":"escape","extra":1})", Msg::Escape{}},
        {R"({"type":"reload"})", Msg::Reload{}},
        {R"({"type":"scheduleDraft","prompt":"hazlo"})", Msg::ScheduleDraft{"hazlo"}},
        {R"({"type":"scheduleDraft","prompt":5})", Msg::ScheduleDraft{}},
        {R"({"type":"focus","agent":"a2"})", Msg::Focus{"a2"}},
        {R"({"type":"newAgent","project":"p2","prompt":"  \n ","name":" Ana \n"})",
         Msg::NewAgent{"p2", std::nullopt, "Ana"}},
        {R"({"type":"newAgent"})", Msg::NewAgent{}},
        {R"({"type":"fileSheet","open":true})", Msg::FileSheet{true}},
        {R"({"type":"fileSheet","open":"yes"})", Msg::FileSheet{false}},
        {R"({"type":"save","name":"a/b.txt","data":"aG9sYQ=="})", Msg::Save{"a/b.txt", "hola"}},
        {R"({"type":"openFile","path":"/tmp/x"})", Msg::OpenFile{"/tmp/x", std::nullopt}},
        {R"({"type":"openFile","path":"/tmp/x","with":"vscode"})", Msg::OpenFile{"/tmp/x", "vscode"}},
        {R"({"type":"dictate","on":true})", Msg::Dictate{true, ""}},
        {R"({"type":"dictate","on":true,"lang":"en-US"})", Msg::Dictate{true, "en-US"}},
        {R"({"type":"dictate","on":1})", Msg::Dictate{false, ""}},
        {R"({"type":"suggestion","agent":"a1","name":"Diaria","prompt":"revisa","project":"p1","kind":"codex",
             "schedule":{"kind":"daily","time":"09:00","days":[1,2],"minutes":"x"},
             "permission_mode":"bypassPermissions","into":7})",
         Msg::Suggestion{offer}},
    };
    for (const auto &[json, expected] : cases) {
        SCOPED_TRACE(json);
        const std::optional<Msg::Message> read = parse(json);
        // Stops the test here, because the next line dereferences the optional.
        ASSERT_TRUE(read);
        EXPECT_TRUE(*read == expected);
    }
}

TEST(PageMessage, MalformedMessagesHaveNoEffect)
{
    // One byte over the limit for a text, used below in an agent, a file name and a prompt.
    const QByteArray huge = QByteArray(Msg::kMaxText + 1, 'x');
    // Required fields do not forgive: one that is missing or of the wrong type drops the whole
    // message. Type names are case-sensitive, so "Terminal" is unknown. A suggestion also needs a
    // known kind, a schedule that is an object, and the page's own agent: the one for a2 is
    // complete but comes from the page of a1. The last case is a valid "terminal" whose padding
    // alone fills kMaxBytes, so the message as a whole is too long.
    const QList<QByteArray> cases{
        "",
        "nul",
        R"("terminal")",
        R"(["terminal"])",
        R"({"type":3})",
        R"({"kind":"terminal"})",
        R"({"type":"Terminal"})",
        R"({"type":"focus"})",
        R"({"type":"focus","agent":["a"]})",
        R"({"type":"save","name":"x"})",
        R"({"type":"save","data":"aGk="})",
        R"({"type":"save","name":"x","data":"no es base64!"})",
        R"({"type":"save","name":"x","data":"añb="})",
        R"({"type":"openFile","with":"finder"})",
        R"({"type":"suggestion","agent":"a1","name":"n","prompt":"p","project":"p1","kind":"robot","schedule":{"kind":"daily"}})",
        R"({"type":"suggestion","agent":"a1","name":"n","prompt":"p","project":"p1","kind":"claude","schedule":"daily"})",
        R"({"type":"suggestion","agent":"a1","name":"n","prompt":"p","kind":"claude","schedule":{"kind":"daily"}})",
        R"({"type":"suggestion","agent":"a2","name":"n","prompt":"p","project":"p1","kind":"claude","schedule":{"kind":"daily"}})",
        R"({"type":"focus","agent":")" + huge + R"("})",
        R"({"type":"save","name":")" + huge + R"(","data":""})",
        R"({"type":"suggestion","agent":"a1","name":"n","prompt":")" + huge
            + R"(","project":"p1","kind":"claude","schedule":{"kind":"daily"}})",
        R"({"type":"terminal","pad":")" + QByteArray(Msg::kMaxBytes, ' ') + R"("})",
    };
    for (const QByteArray &json : cases) {
        // Cut to 120 bytes, since some cases are thousands of times longer than is useful in a
        // failure report or simply very long.
        SCOPED_TRACE(json.left(120).toStdString());
        EXPECT_FALSE(Msg::parse(json, QStringLiteral("a1")));
    }
}

TEST(PageAddress, LogsInAndGoesOnToTheAgentsPageWithThePreferencesInKeyOrder)
{
    // The token holds characters that have a meaning in a query. Left unescaped, its "&en=1" would
    // split off as an item of its own, and the count below would be three and not two.
    const Endpoint endpoint(QUrl("http://127.0.0.1:4242"), "to+k&en=1");
    const QMap<QString, QString> prefs{{"size", "15"}, {"accent", "blue"}, {"look", "dark"}, {"motion", "a&b=c"}};
    const QUrl address = PageAddress::login(endpoint, "a 1/é", "es", prefs);

    EXPECT_EQ(address.adjusted(QUrl::RemoveQuery), QUrl("http://127.0.0.1:4242/login"));
    const QUrlQuery query(address);
    EXPECT_EQ(query.queryItems(QUrl::FullyDecoded).size(), 2);
    EXPECT_EQ(query.queryItemValue("token", QUrl::FullyDecoded), "to+k&en=1");
    // The second address travels whole inside the first one's query, so it is decoded twice: here
    // as the value of "next", then again when its own items are read.
    const QUrl next(query.queryItemValue("next", QUrl::FullyDecoded));
    EXPECT_EQ(next.path(), "/");
    const QList<std::pair<QString, QString>> items = QUrlQuery(next).queryItems(QUrl::FullyDecoded);
    // The agent and the language come first, then the preferences sorted by key: "size" was listed
    // first above and comes out last.
    const QList<std::pair<QString, QString>> expected{{"embed", "a 1/é"}, {"lang", "es"},      {"accent", "blue"},
                                                      {"look", "dark"},   {"motion", "a&b=c"}, {"size", "15"}};
    EXPECT_EQ(items, expected);
}

TEST(PageAddress, OnlyTheRunnersOriginStaysInsideAndOnlyWebLinksGoOutside)
{
    const QUrl runner("http://127.0.0.1:4242");
    struct Case {
        const char *url;
        bool inside;
        bool outside;
    };
    // The two answers are independent: the runner's own page stays inside, yet as an http address
    // it could also go outside. Scheme, host and port must all match to stay, so port 4243, https
    // and "localhost" each fall out, even though "localhost" usually names the same machine. Only
    // http and https addresses may go outside.
    const QList<Case> cases{
        {"http://127.0.0.1:4242/?embed=a1", true, true}, {"http://127.0.0.1:4243/", false, true},
        {"https://127.0.0.1:4242/", false, true},        {"ws://127.0.0.1:4242/", false, false},
        {"http://localhost:4242/", false, true},         {"https://example.com/docs", false, true},
        {"mailto:someone@example.com", false, false},    {"file:///etc/passwd", false, false},
        {"javascript:alert(1)", false, false},           {"", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(PageAddress::staysInside(QUrl(c.url), runner), c.inside);
        EXPECT_EQ(PageAddress::opensOutside(QUrl(c.url)), c.outside);
    }
    // A missing port equals only a missing port.
    EXPECT_TRUE(PageAddress::staysInside(QUrl("https://runner.example/x"), QUrl("https://runner.example")));
    // 443 is the usual https port, but written out it does not match an address without one: ports
    // are compared as written.
    EXPECT_FALSE(PageAddress::staysInside(QUrl("https://runner.example:443/x"), QUrl("https://runner.example")));
}

TEST(PageAddress, OnlyALinkClickedInThePageGoesToTheBrowser)
{
    using R = PageAddress::Route;
    const QUrl runner("http://127.0.0.1:4242");
    struct Case {
        const char *url;
        bool clicked;
        bool mainFrame;
        R route;
    };
    // An address of the runner stays whether or not it was clicked, and in a frame too. Anything
    // else reaches the browser only when three things hold: a click, the main frame and a web
    // address. The refused example.com rows lack one of the first two, and the mail link lacks the
    // third.
    const QList<Case> cases{
        {"http://127.0.0.1:4242/?embed=a1", false, true, R::stay},
        {"http://127.0.0.1:4242/frame", false, false, R::stay},
        {"https://example.com/docs", true, true, R::browser},
        {"https://example.com/docs", false, true, R::refuse}, // a script's
        {"https://example.com/docs", true, false, R::refuse}, // inside a frame
        {"mailto:someone@example.com", true, true, R::refuse},
        {"https://127.0.0.1:4242/", false, true, R::refuse},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(PageAddress::route(QUrl(c.url), runner, c.clicked, c.mainFrame), c.route);
    }
}

TEST(VisualPrefs, ThePageGetsTheLookTheRunnersPlaceAndTheCardsOwnDetail)
{
    QTemporaryDir dir;
    platform::Defaults &defaults = platform::Defaults::shared();
    // The defaults are shared by the whole process. Pointing them at an empty file keeps settings
    // stored elsewhere from changing the values checked below, such as the size, which is expected
    // to be 15 with nothing set.
    defaults.useFile(dir.filePath("defaults.ini"));
    defaults.setString("visualDetail", "all");

    QMap<QString, QString> prefs = VisualPrefs::forPage(defaults, "a1", "dark", true);
    // An exact count, so adding or dropping a preference fails here until the number is updated.
    EXPECT_EQ(prefs.size(), 12);
    EXPECT_EQ(prefs.value("look"), "dark");
    EXPECT_EQ(prefs.value("local"), "yes");
    EXPECT_EQ(prefs.value("detail"), "all");
    EXPECT_EQ(prefs.value("size"), "15");

    // The card's own detail wins over the general "visualDetail", but only for its agent: a1 turns
    // to "result" while a2 still gets "all".
    CardDetail::set(defaults, "a1", QStringLiteral("result"));
    prefs = VisualPrefs::forPage(defaults, "a1", "system", false);
    EXPECT_EQ(prefs.value("detail"), "result");
    EXPECT_EQ(prefs.value("local"), "no");
    EXPECT_EQ(VisualPrefs::forPage(defaults, "a2", "system", false).value("detail"), "all");
}

// A page may open files of its agent's folders only, and never runs one.
TEST(PageFiles, OpensOnlyTheAgentsFilesAndRevealsWhatWouldRun)
{
    // Two folders will belong to the agent, "work" and "project"; "work-other" and "elsewhere" lie
    // beside them and must stay closed.
    QTemporaryDir dir;
    const QDir root(dir.path());
    root.mkpath("work/src");
    root.mkpath("work-other");
    root.mkpath("project");
    root.mkpath("elsewhere");
    auto write = [&](const QString &name, const QByteArray &text, bool executable = false) {
        QFile file(root.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner);
        return root.filePath(name);
    };
    const QString notes = write("work/src/notes.md", "# hola\n");
    const QString plan = write("project/plan.txt", "plan\n");
    const QString secret = write("elsewhere/secret.txt", "x\n");
    // Beside "work", named as if it were inside it.
    const QString sibling = write("work-other/x", "x\n");
    // Executable both by its first bytes and by its permission. The literal is split because E is
    // a hex digit and would be read as part of the escape.
    const QString program = write("work/run",
                                  "\x7f"
                                  "ELF",
                                  true);
    // Neither this script nor the launcher gets the executable permission, so the permission alone
    // cannot be what decides that a file is only revealed.
    const QString script = write("work/build.sh", "#!/bin/sh\nrm -rf /\n");
    const QString launcher = write("work/app.desktop", "[Desktop Entry]\nExec=xterm\n");
    // The link sits inside "work" but leads to the secret file outside it, so a check of the
    // path's text alone would let it through.
    QFile::link(secret, root.filePath("work/escape.txt"));

    const QStringList roots{root.filePath("work"), root.filePath("project")};
    using O = PageFiles::Opening;
    // The place is judged by where a path really leads: "work/../elsewhere/secret.txt" begins with
    // an agent's folder and still ends outside. A folder opens like a plain file, a missing file
    // is refused, and what could run is revealed and not opened.
    const QList<std::pair<QString, O>> cases{
        {notes, O::open},
        {plan, O::open},
        {root.filePath("work/src") + "/", O::open},
        {secret, O::refuse},
        {root.filePath("work/escape.txt"), O::refuse},
        {root.filePath("work/../elsewhere/secret.txt"), O::refuse},
        {sibling, O::refuse},
        {root.filePath("work/missing.txt"), O::refuse},
        {"work/src/notes.md", O::refuse},
        {program, O::reveal},
        {script, O::reveal},
        {launcher, O::reveal},
    };
    // Relative paths are refused even where they name an existing file of the agent's.
    const QString before = QDir::currentPath();
    // Makes "work/src/notes.md" name a real file, so its refusal comes from being relative and not
    // from being missing.
    QDir::setCurrent(root.path());
    for (const auto &[path, expected] : cases) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(PageFiles::opening(path, roots), expected);
    }
    // The current folder belongs to the whole process, and this one is deleted with the temporary
    // folder. The loop uses EXPECT, so a failed case still gets here.
    QDir::setCurrent(before);
    // The same file opened above; without any agent's folder nothing may open.
    EXPECT_EQ(PageFiles::opening(notes, {}), O::refuse);
}

// A runner that gives the whole disk or the home folder as the agent's folder opens nothing
// through it.
TEST(PageFiles, TheDiskAndTheHomeFolderAreNoAgentsFolder)
{
    const QDir home = QDir::home();
    home.mkpath("proyecto");
    QFile file(home.filePath("proyecto/notas.md"));
    // The file has to exist: a missing one is refused anyway, and the refusals below would then
    // prove nothing about the folders.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# notas\n");
    file.close();
    const QString notes = file.fileName();

    using O = PageFiles::Opening;
    // The notes lie under every folder listed here, so being inside is not enough: the disk, the
    // home folder and the folder above it are too wide to count. A folder that is too wide is
    // passed over without spoiling the list, so in the last case the narrower "proyecto" still
    // opens the file.
    const QList<std::pair<QStringList, O>> cases{
        {{"/"}, O::refuse},
        {{home.path()}, O::refuse},
        {{home.path() + "/"}, O::refuse},
        {{QFileInfo(home.path()).path()}, O::refuse}, // the folder that holds the home folder
        {{"/", home.filePath("proyecto")}, O::open},
    };
    for (const auto &[roots, expected] : cases) {
        SCOPED_TRACE(roots.join(", ").toStdString());
        EXPECT_EQ(PageFiles::opening(notes, roots), expected);
    }
}

} // namespace
