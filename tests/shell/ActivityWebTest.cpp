#include "shell/ActivityView.h"

#include "../store/StoreFixture.h"
#include "support/FakeRunner.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

QAbstractButton *retry(QWidget &view)
{
    for (QAbstractButton *button : view.findChildren<QAbstractButton *>()) {
        if (button->text() == QStringLiteral("Reintentar") && button->isVisibleTo(&view))
            return button;
    }
    return nullptr;
}

using ActivityWebTest = StoreTest;

TEST_F(ActivityWebTest, LoadsThroughTheLoginPathAndShowsAFailedPage)
{
    if (QGuiApplication::platformName() == u"offscreen")
        GTEST_SKIP() << "the web view renders under Xvfb only";
    FakeRunner runner;
    runner.reply("GET", QStringLiteral("login"), FakeReply::raw("<html><body>actividad</body></html>", 200, "text/html"));
    store->endpoint.set(runner.endpoint());
    store->phase.set(Phase::ready());
    ActivityView view(*store);
    view.resize(640, 520);
    view.show();
    ASSERT_EQ(view.shows(), ActivityView::Shows::page);
    ASSERT_TRUE(waitUntil([&] { return !runner.requestsTo("GET", QStringLiteral("login")).isEmpty(); },
                          std::chrono::seconds(30)));
    const RecordedRequest login = runner.requestsTo("GET", QStringLiteral("login")).first();
    EXPECT_EQ(QUrlQuery(login.query).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), runner.token());
    EXPECT_TRUE(QUrlQuery(login.query).queryItemValue(QStringLiteral("next"), QUrl::FullyDecoded).startsWith(u"/?activity=1"));
    EXPECT_FALSE(view.failure());

    // A runner that has gone away: the failure shows over the page, and the retry loads again.
    Endpoint gone;
    {
        FakeRunner dead;
        gone = dead.endpoint();
    }
    store->endpoint.set(gone);
    ActivityView again(*store);
    again.show();
    ASSERT_TRUE(waitUntil([&] { return again.failure().has_value(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(retry(again));
    const int before = again.attempt();
    retry(again)->click();
    EXPECT_EQ(again.attempt(), before + 1);
    EXPECT_FALSE(again.failure());
}

} // namespace
} // namespace corvane::test
