/*
 * Checks the runner's pages, partly by calling Pages directly and partly over HTTP through a
 * harness. Login trades the key in the query for a session cookie, which the later requests send
 * back in place of the key. The agent page is checked as text: what it escapes, which messages and
 * callbacks it contains, and that it points to no outside address.
 */
#include "RunnerHarness.h"

#include "runner/Pages.h"

#include <QNetworkReply>

#include <gtest/gtest.h>

using namespace corvane::runner;
using namespace corvane::runner::test;

TEST(Pages, LoginSetsAPrivateCookieAndGoesOnlyToThisOrigin)
{
    struct Case {
        const char *next;
        const char *expected;
    };
    // A leading slash is not enough: browsers take "//host" as another host and read a backslash
    // as a slash. A line break would let the value add a header of its own to the answer.
    const Case cases[] = {
        {"/?embed=a1&lang=es", "/?embed=a1&lang=es"},
        {"/", "/"},
        {"//evil.example/", "/"},
        {"/\\evil.example", "/"},
        {"https://evil.example/", "/"},
        {"javascript:alert(1)", "/"},
        {"/ok\r\nSet-Cookie: x=y", "/"},
        {"", "/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Pages::safeNext(QString::fromUtf8(c.next)), QString::fromUtf8(c.expected)) << c.next;

    RunnerHarness harness;
    // The empty token keeps the harness's key out of the request, so the answer depends on the
    // query alone; the cookie calls below do the same.
    const auto refused = harness.call("GET", QStringLiteral("login?token=wrong&next=%2F"), {}, {});
    EXPECT_EQ(refused.status, 401);

    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(harness.url(QStringLiteral("login?token=secret-test-token&next=%2F%3Fembed%3Dx")))};
    // Were the redirect followed, the status and headers read below would be those of the page it
    // leads to, not of the login.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = network.get(request);
    ASSERT_TRUE(waitUntil([reply] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
    EXPECT_EQ(reply->rawHeader("Location"), QByteArrayLiteral("/?embed=x"));
    const QByteArray cookie = reply->rawHeader("Set-Cookie");
    EXPECT_TRUE(cookie.contains("HttpOnly"));
    EXPECT_TRUE(cookie.contains("SameSite=Strict"));
    EXPECT_FALSE(cookie.contains(RunnerHarness::testToken)) << "the token never goes into the cookie";
    // Only the name=value pair before the first semicolon goes back in a Cookie header; the rest
    // are attributes for the browser.
    const QByteArray session = cookie.split(';').first();

    // The cookie opens the pages, and the page's own requests when they say so.
    EXPECT_EQ(harness.call("GET", QStringLiteral("?activity=1"), {}, {}, {{"Cookie", session}}).status, 200);
    EXPECT_EQ(harness.call("GET", QStringLiteral("api/state"), {}, {}, {{"Cookie", session}}).status, 200);
    // The cookie alone is enough to read but not to change anything: the same POST gets 401
    // without the X-Corvane header and 200 with it. A plain form on another site cannot add such a
    // header.
    EXPECT_EQ(harness.call("POST", QStringLiteral("api/recheck"), {}, {}, {{"Cookie", session}}).status, 401);
    EXPECT_EQ(harness.call("POST", QStringLiteral("api/recheck"), {}, {}, {{"Cookie", session}, {"X-Corvane", "page"}})
                  .status,
              200);
    EXPECT_EQ(harness.call("GET", QStringLiteral("api/state"), {}, {}, {{"Cookie", "corvane_session=guess"}}).status,
              401);
    reply->deleteLater();
}

TEST(Pages, AgentPageShowsPlainEscapedOutput)
{
    // Colour sequences vanish, the title sequence goes together with its text up to the 0x07 that
    // ends it, and CR LF becomes a single LF.
    EXPECT_EQ(Pages::plainText("\x1b[1;32mverde\x1b[0m\r\n\x1b]0;title\x07listo"), QStringLiteral("verde\nlisto"));

    RunnerHarness harness;
    const QString project = harness.addProject(harness.makeRepository(QStringLiteral("repo")));
    const QString agent = harness.addShellAgent(project);
    harness.call("PATCH", QStringLiteral("api/agents/") + agent,
                 QJsonObject{{QStringLiteral("name"), QStringLiteral("<b>x</b>")}});
    // The quote stands between "<script>" and "done" in the typed command, so the text awaited
    // below can match only what the shell printed, not the echo of the command.
    harness.call("POST", QStringLiteral("api/agents/") + agent + QStringLiteral("/order"),
                 QJsonObject{{QStringLiteral("text"), QStringLiteral("echo '<script>'done")}});
    EXPECT_TRUE(waitUntil(
        [&] { return harness.call("GET", QStringLiteral("?embed=") + agent).body.contains("&lt;script&gt;done"); }));
    const QByteArray page = harness.call("GET", QStringLiteral("?embed=") + agent).body;
    EXPECT_TRUE(page.contains("&lt;b&gt;x&lt;/b&gt;"));
    EXPECT_FALSE(page.contains("<b>x</b>"));
    EXPECT_TRUE(page.contains("type:'terminal'"));
    EXPECT_EQ(harness.call("GET", QStringLiteral("?embed=nope")).status, 404);
}

TEST(Pages, AgentPageSpeaksTheWholeBridge)
{
    RunnerHarness harness;
    const QString agent = harness.addShellAgentInNewRepository();
    const QByteArray page = harness.call("GET", QStringLiteral("?embed=") + agent).body;
    // The quotes are part of the text looked for, so the page has to spell a type as type:'save',
    // without spaces or double quotes.
    for (const char *type : {"terminal", "escape", "reload", "focus", "newAgent", "fileSheet", "save", "openFile",
                             "dictate", "scheduleDraft", "suggestion"})
        EXPECT_TRUE(page.contains(QByteArray("type:'") + type + "'")) << type;
    for (const char *callback : {"window.corvanePrefs=", "window.corvaneDictation=", "window.corvaneAction="})
        EXPECT_TRUE(page.contains(callback)) << callback;
    // Self-contained: nothing is fetched from elsewhere.
    EXPECT_FALSE(page.contains("http://"));
    EXPECT_FALSE(page.contains("https://"));
    EXPECT_FALSE(page.contains("src="));
}
