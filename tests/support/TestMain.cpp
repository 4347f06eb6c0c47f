#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#if defined(CORVANE_TEST_GUI) || defined(CORVANE_TEST_DISPLAY)
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    // Before the application object, so Qt reads the temporary places.
    corvane::test::TestEnvironment environment;
    // Widgets paint the same offscreen, and there no window manager decides for them.
    // Only tests that need a real display (the embedded browser, real windows) keep it.
#ifdef CORVANE_TEST_DISPLAY
    const bool offscreen = !qEnvironmentVariableIsSet("DISPLAY");
#else
    const bool offscreen = true;
#endif
    if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
