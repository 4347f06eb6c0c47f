#include "platform/Appearance.h"
#include "support/EachTestAlone.h"
#include "support/TestEnvironment.h"

#ifdef CORVANE_TEST_DISPLAY
#include "support/PrivateDisplay.h"
#endif

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <unistd.h>

#if defined(CORVANE_TEST_GUI) || defined(CORVANE_TEST_DISPLAY)
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

// A test may end while work it queued has not run yet, such as the step by which a new D-Bus
// connection starts delivering messages: it would be dropped with the application and leave
// what it holds behind. Run it, and what it hands to deleteLater(), now.
void runQueuedWork()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A test may end while a request it started is still on its way. Its coroutine waits for the
// reply's end, which never comes once the network manager is destroyed with the application:
// end every such reply now, so each waiting coroutine runs out and frees itself.
void finishPendingReplies(QCoreApplication &app)
{
    // A finished request may start another; a few rounds settle any chain a test leaves.
    for (int round = 0; round < 10; ++round) {
        const QList<QNetworkReply *> replies = app.findChildren<QNetworkReply *>();
        if (replies.isEmpty())
            break;
        for (QNetworkReply *reply : replies)
            reply->abort();
        runQueuedWork();
    }
    // The network manager's own thread lets go of what it kept for those requests when the
    // manager stops it, which must happen before the process's leak check.
    qDeleteAll(app.findChildren<QNetworkAccessManager *>(Qt::FindDirectChildrenOnly));
}

// Runs the selected tests in this process.
int runTests(int argc, char **argv)
{
    // Before the application object, so Qt reads the temporary places.
    corvane::test::TestEnvironment environment;
    // Widgets paint the same offscreen, and there no window manager decides for them.
    // Only tests that need a real display (the embedded browser, real windows) keep it.
#ifdef CORVANE_TEST_DISPLAY
    // Outlives the application object, which must disconnect before the server goes.
    const corvane::test::PrivateDisplay display;
    const bool offscreen = !qEnvironmentVariableIsSet("DISPLAY");
#else
    const bool offscreen = true;
#endif
    if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Offscreen, Qt still connects to the display that DISPLAY names, for OpenGL that no test
    // draws with. That connection was the only socket of a quick test that died of SIGPIPE in a
    // full run: without it, an offscreen test needs no display at all.
    if (offscreen)
        qputenv("QT_QPA_OFFSCREEN_NO_GLX", "1");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    TestApplication app(argc, argv);
    // The shared look never asks the desktop's settings portal: the bus is shared by every test
    // of a run, and another test's stand-in portal would change it mid-test. The portal is tested
    // through instances of its own.
    corvane::platform::Appearance::setSharedFollowsPortal(false);
    const int result = RUN_ALL_TESTS();
    runQueuedWork();
    finishPendingReplies(app);
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests (scripts/test counts those a filter selects) needs no display, bus or
    // application.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    // Tests rely on a process of their own: shared, one test's leftovers (a frozen clock, a
    // stand-in service, a setting) would change the next one's outcome.
    const auto run = [&] { return runTests(argc, argv); };
    if (corvane::test::selectsSeveralTests())
        return corvane::test::runEachTestAlone(run, std::chrono::seconds(120));
    return run();
}
