/*
 * Brings up the whole application inside the test process and photographs its windows. The
 * constructor first stores the flags that startup reads, then startApp() builds the application on
 * the fixture's store, silences quitting and waits for the ready phase. It also fills `window`,
 * which screen() uses, so startApp() has to come before any picture.
 */
#include "support/AppWindowTest.h"

#include "card/CardWidget.h"
#include "platform/Defaults.h"
#include "shell/AppDelegate.h"
#include "shell/CorvaneApp.h"
#include "shell/LaunchServices.h"
#include "shell/RootView.h"
#include "support/ScreensFolder.h"
#include "support/Wait.h"

#include <QDir>
#include <QPixmap>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <utility>

using namespace std::chrono_literals;

namespace corvane::test {

AppWindowTest::AppWindowTest()
    : m_runner("CORVANE_RUNNER", QStringLiteral(CORVANE_LOCAL_RUNNER)), m_shell("SHELL", QStringLiteral("/bin/sh"))
{
    for (const char *key : {"welcomeShown", "layoutGuideShown", "accessIntroShown"})
        defaults.setBoolean(QString::fromLatin1(key), true);
}

AppWindowTest::~AppWindowTest() = default;

std::unique_ptr<CorvaneApp> AppWindowTest::startApp(ShellViews views)
{
    auto app = std::make_unique<CorvaneApp>(*store, std::move(views), noUpdates(), noKeepAwake());
    // Set before start(), so a quit during the test gets its yes without a question on screen and
    // then ends nothing: the test program goes on.
    app->delegate().setAsk([](const QuitQuestion &) { return true; });
    app->delegate().setQuit([] {});
    app->start();
    window = app->mainWindow();
    window->resize(1400, 900);
    // An expectation, not an assertion: after 30 seconds without the ready phase the test is
    // marked failed with the phase's message, yet the caller still gets the application.
    EXPECT_TRUE(waitUntil([&] { return store->phase.peek() == Phase::ready(); }, 30s))
        << store->phase.peek().message().toStdString();
    return app;
}

void AppWindowTest::screen(const QString &name, QWidget *shown)
{
    // The last changes end their animations and settle, and the cards on view, which stand as
    // pictures of themselves while the board's camera moves, paint live again once it rests.
    EXPECT_TRUE(waitUntilStill());
    EXPECT_TRUE(waitUntil([&] {
        return std::ranges::none_of(window->findChildren<CardWidget *>(),
                                    [](const CardWidget *card) { return card->isVisible() && card->isFrozen(); });
    }));
    const QString folder = screensFolder();
    QDir().mkpath(folder);
    EXPECT_TRUE((shown ? shown : window)->grab().save(folder + u'/' + name + QStringLiteral(".png")));
}

void AppWindowTest::create(const QJsonObject &body)
{
    // Runs the event loop until the task is done, so the creation has ended when this returns.
    QCoro::waitFor(store->create(body));
}

} // namespace corvane::test
