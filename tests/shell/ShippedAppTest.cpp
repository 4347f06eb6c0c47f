// The application as main makes it, which the tools that measure the window make too.

#include "../store/StoreFixture.h"
#include "../updates/WidgetFinds.h"

#include "shell/CorvaneApp.h"
#include "shell/ShippedApp.h"
#include "support/Wait.h"
#include "updates/AppUpdates.h"

#include <QWidget>

namespace corvane::test {
namespace {

class ShippedAppTest : public StoreTest {};

TEST_F(ShippedAppTest, ItsSidebarShowsTheUpdateNotices)
{
    for (const char *key : {"welcomeShown", "layoutGuideShown", "accessIntroShown"})
        defaults.setBoolean(QString::fromLatin1(key), true);
    AppUpdates updates;
    const std::unique_ptr<CorvaneApp> app = shippedApp(*store, updates);
    QWidget *window = app->openWindow(QStringLiteral("main"));
    ASSERT_NE(window, nullptr);
    // A copy run from its build folder cannot update itself, and the sidebar says so.
    EXPECT_TRUE(waitUntil([&] { return texts(*window).contains(QStringLiteral("Instala Corvane")); }))
        << texts(*window).join(u" | ").toStdString();
}

} // namespace
} // namespace corvane::test
