#pragma once

#include "shell/ShellViews.h"
#include "store/StoreFixture.h"
#include "support/ScopedEnv.h"

#include <QJsonObject>
#include <QString>

#include <memory>

class QWidget;

namespace corvane {
class CorvaneApp;
class RootView;
} // namespace corvane

namespace corvane::test {

// The whole application in its real window, against this build's stand-in runner, past the
// first-run sheets. Pictures land in the test program's screensFolder().
class AppWindowTest : public StoreTest {
protected:
    AppWindowTest();
    ~AppWindowTest() override;

    // Starts the application, which starts its runner, and waits until it is ready.
    std::unique_ptr<CorvaneApp> startApp(ShellViews views = ShellViews::built());

    // A picture of the window, or of a popover, which is a window of its own.
    void screen(const QString &name, QWidget *shown = nullptr);

    void create(const QJsonObject &body);

    RootView *window = nullptr;

private:
    ScopedEnv m_runner;
    ScopedEnv m_shell;
};

} // namespace corvane::test
