/*
 * Checks the updates group of the settings: the wording of the last check's age, the group as it
 * sits in the general pane, and the command that looks for updates now. The pane test builds a
 * real settings view whose factory callback supplies the group, then works both ways: a click on
 * the switch must reach the engine, and a change made on the engine must reach the texts and the
 * switch. The button's callback only counts, so pressing it starts no check. Engines are built
 * over a temporary folder and must outlive the widgets that refer to them.
 */
#include "updates/UpdateSettings.h"
#include "../store/StoreFixture.h"
#include "WidgetFinds.h"
#include "settings/SettingsView.h"
#include "support/Wait.h"
#include "ui/PillToggle.h"
#include "updates/UpdateEngine.h"
#include "updates/UpdateSetup.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane {

using test::button;
using test::texts;

TEST(UpdateSettingsTest, SaysWhenTheLastCheckRan)
{
    // The present is passed in rather than read from the clock, so each age is exact: 5 * 60 is
    // 300 seconds back and reads as 5 minutes, while 20 seconds is too short to count and reads as
    // now.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    struct Case {
        std::optional<QDateTime> checked;
        const char16_t *text;
    };
    const Case cases[] = {
        {std::nullopt, u"Todavía no buscas actualizaciones"},
        {now.addSecs(-20), u"Última búsqueda: ahora"},
        {now.addSecs(-5 * 60), u"Última búsqueda: hace 5 minutos"},
        {now.addDays(-1), u"Última búsqueda: ayer"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lastCheckText(c.checked, now), QString::fromUtf16(c.text));
}

class UpdateSettingsPaneTest : public test::StoreTest {
protected:
    QTemporaryDir root;
};

// The general pane carries the engine's group in place of its bare version line.
TEST_F(UpdateSettingsPaneTest, TheGeneralPaneShowsAndDrivesTheUpdates)
{
    // A filled source and a final true together leave the switch enabled; the engines at the end
    // of this test each change one of the two. Names under .invalid never resolve.
    UpdateEngine engine({QUrl(u"https://corvane.invalid/feed.xml"_qs), "PEM", {}, {}}, u"0.1.0"_qs,
                        Installation(root.path()), true);
    int checks = 0;
    SettingsView view(*store, {}, nullptr, [&](QWidget *pane) {
        return new UpdateSettings(
            engine, [&] { ++checks; }, pane);
    });
    view.resize(860, 620);
    auto *group = view.pane()->findChild<UpdateSettings *>();
    ASSERT_TRUE(group);
    EXPECT_TRUE(texts(*group).contains(u"Todavía no buscas actualizaciones"));
    EXPECT_TRUE(texts(*group).contains(currentVersion()));
    // Installed as soon as they are found; the next start runs them.
    EXPECT_TRUE(texts(*group).contains(u"Las instala al encontrarlas; las usarás la próxima vez que abras Corvane"));

    PillToggle *automatic = group->automaticSwitch();
    ASSERT_TRUE(automatic->isEnabled());
    automatic->click();
    EXPECT_TRUE(engine.automatic());
    engine.setAutomatic(false); // from elsewhere: the switch follows
    EXPECT_FALSE(group->automaticSwitch()->isChecked());

    engine.setLastChecked(QDateTime::currentDateTimeUtc().addSecs(-5 * 60));
    EXPECT_TRUE(texts(*group).contains(u"Última búsqueda: hace 5 minutos")) << texts(*group).join(u" | ").toStdString();
    button(*group, u"Buscar ahora"_qs)->click();
    EXPECT_EQ(checks, 1);
    const QString folder = QStringLiteral(CORVANE_SCREENS_DIR "/updates");
    // Saving an image does not create missing folders.
    QDir().mkpath(folder);
    view.grab().save(folder + u"/settings-general.png"_qs);

    // A build without a feed, or a copy that cannot replace itself, shows the switch but keeps it still.
    UpdateEngine noFeed({}, u"0.1.0"_qs, Installation(root.path()), true);
    // The temporary group lives until the end of the full statement, so its switch is still valid
    // when asked.
    EXPECT_FALSE(UpdateSettings(noFeed, {}).automaticSwitch()->isEnabled());
    UpdateEngine misplaced({QUrl(u"https://corvane.invalid/feed.xml"_qs), "PEM", {}, {}}, u"0.1.0"_qs,
                           Installation(root.path()), false);
    EXPECT_FALSE(UpdateSettings(misplaced, {}).automaticSwitch()->isEnabled());
}

// "Buscar ahora" brings the main window and its sidebar forward, where the notice shows.
TEST_F(UpdateSettingsPaneTest, CheckingShowsTheSidebar)
{
    int opened = 0;
    store->setMainWindowOpener([&] { ++opened; });
    // Starts from a hidden sidebar, so finding it shown afterwards proves the call changed it,
    // even with an engine that has no feed.
    store->setSidebar(SidebarVisibility::detailOnly);
    UpdateEngine engine({}, u"0.1.0"_qs, Installation(root.path()), true);
    checkForUpdates(*store, engine);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(store->sidebar.peek(), SidebarVisibility::all);
}

} // namespace corvane
