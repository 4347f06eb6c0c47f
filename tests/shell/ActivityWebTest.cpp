#include "shell/ActivityView.h"

#include "../store/StoreFixture.h"
#include "WholeText.h"
#include "support/FakeRunner.h"
#include "support/ScopedEnv.h"
#include "support/TextCheck.h"
#include "support/Wait.h"
#include "ui/Look.h"
#include "ui/Theme.h"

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
    // The real runner: its login path trades the token for a session cookie and redirects.
    const QuickLocalRunner quickRunner(QStringLiteral(CORVANE_LOCAL_RUNNER));
    store->connectRunner();
    ASSERT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }, std::chrono::seconds(20)))
        << store->phase.peek().message().toStdString();
    ActivityView view(*store);
    view.resize(640, 520);
    view.show();
    ASSERT_EQ(view.shows(), ActivityView::Shows::page);
    std::optional<bool> loaded;
    QObject::connect(view.webView(), &QWebEngineView::loadFinished, [&](bool ok) { loaded = ok; });
    ASSERT_TRUE(waitUntil([&] { return loaded.has_value(); }, std::chrono::seconds(30)));
    runQueued(); // the view applies load reports queued

    EXPECT_TRUE(*loaded);
    EXPECT_EQ(view.failure(), std::nullopt);
    const QUrl shown = view.webView()->url();
    EXPECT_EQ(shown.path(), QStringLiteral("/"));
    EXPECT_EQ(QUrlQuery(shown).queryItemValue(QStringLiteral("activity")), QStringLiteral("1"));
    EXPECT_FALSE(shown.query().contains(QStringLiteral("token"))) << "the token stays in the login address";
    EXPECT_TRUE(waitUntil([&] { return view.webView()->title() == u"Actividad"; }))
        << view.webView()->title().toStdString();

    // A runner that has gone away: the failure shows over the page, and the retry loads again.
    Endpoint gone;
    {
        FakeRunner dead;
        gone = dead.endpoint();
    }
    store->setEndpoint(gone);
    ActivityView again(*store);
    again.show();
    ASSERT_TRUE(waitUntil([&] { return again.failure().has_value(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(retry(again));
    runQueued();
    for (const QSize size : {QSize(640, 520), QSize(1200, 800)}) {
        again.resize(size);
        runQueued();
        expectWhole(again, labelWith(again, *again.failure()), std::to_string(size.width()) + " wide");
        EXPECT_TRUE(textsWhole(&again));
    }
    // The problem follows a change of look: its ground turns with its texts.
    const auto ground = [&] {
        QWidget *overlay = labelWith(again, *again.failure())->parentWidget();
        return overlay->grab().toImage().pixelColor(2, 2);
    };
    Look::shared().apply(Look::Choice::light);
    runQueued();
    EXPECT_EQ(ground(), Theme::tile.resolve(false));
    Look::shared().apply(Look::Choice::dark);
    runQueued();
    EXPECT_EQ(ground(), Theme::tile.resolve(true));
    EXPECT_TRUE(textsWhole(&again));
    Look::shared().apply(Look::Choice::light);
    const int before = again.attempt();
    retry(again)->click();
    EXPECT_EQ(again.attempt(), before + 1);
    EXPECT_FALSE(again.failure());
}

// The page follows the runner: a switch that finds its new runner in the same turn as the last
// connection ended (this computer's runner, still running) loads the new runner's page.
TEST_F(ActivityWebTest, AnotherRunnerLoadsItsOwnPage)
{
    if (QGuiApplication::platformName() == u"offscreen")
        GTEST_SKIP() << "the web view renders under Xvfb only";
    FakeRunner first;
    FakeRunner second;
    store->setEndpoint(first.endpoint());
    store->setPhase(Phase::ready());
    ActivityView view(*store);
    view.resize(640, 520);
    view.show();
    ASSERT_EQ(view.shows(), ActivityView::Shows::page);
    ASSERT_TRUE(waitUntil([&] { return !first.requestsTo("GET", QStringLiteral("login")).isEmpty(); }));

    store->setEndpoint(std::nullopt);
    store->setEndpoint(second.endpoint());
    EXPECT_TRUE(waitUntil([&] { return !second.requestsTo("GET", QStringLiteral("login")).isEmpty(); }));
    EXPECT_EQ(view.shows(), ActivityView::Shows::page);
}

// A page that could not load, as happens while the runner is away, loads again once the
// connection is back.
TEST_F(ActivityWebTest, AFailedPageLoadsAgainWhenTheConnectionComesBack)
{
    if (QGuiApplication::platformName() == u"offscreen")
        GTEST_SKIP() << "the web view renders under Xvfb only";
    FakeRunner runner; // serves no activity page: the load fails
    const auto logins = [&] { return runner.requestsTo("GET", QStringLiteral("login")).size(); };
    store->setEndpoint(runner.endpoint());
    store->setPhase(Phase::ready());
    ActivityView view(*store);
    view.resize(640, 520);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return view.failure().has_value(); }, std::chrono::seconds(30)));

    store->setPhase(Phase::reconnecting());
    runQueued();
    EXPECT_EQ(logins(), 1);
    store->setPhase(Phase::ready());
    EXPECT_TRUE(waitUntil([&] { return logins() == 2; }));
}

} // namespace
} // namespace corvane::test
