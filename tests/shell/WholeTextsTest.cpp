// Every text of every page, sheet, popover and pane shows whole (or ends in "…") with the long
// texts' state at its lengths and at twice them, at the window's first size and its smallest,
// light and dark (support/TextCheck.h). Pictures land in the build's screens/shell folder.

#include "awake/AwakePopover.h"
#include "link/Agent.h"
#include "mascot/AccountDetail.h"
#include "overview/AppearancePopover.h"
#include "overview/CommandPalette.h"
#include "platform/Defaults.h"
#include "settings/SettingsView.h"
#include "shell/CorvaneApp.h"
#include "shell/MainToolbar.h"
#include "shell/RootView.h"
#include "sidebar/AccountsPanel.h"
#include "sidebar/RepoDetail.h"
#include "sidebar/Sidebar.h"
#include "sidebar/TreeView.h"
#include "support/AppWindowTest.h"
#include "support/ScreensFolder.h"
#include "support/TextCheck.h"
#include "support/Wait.h"
#include "ui/Look.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace std::chrono_literals;

namespace corvane::test {
namespace {

// The state file's texts `times` as long: each name, title, path, branch, command and message
// written `times` times over (paths joined as one longer path, the rest by spaces).
QJsonValue lengthened(const QJsonValue &value, int times, const QString &key = {})
{
    static const QSet<QString> texts{"name",         "title",        "label",   "email",        "plan",   "path",
                                     "cwd",          "branch",       "detail",  "effort_label", "role",   "model_label",
                                     "instructions", "last_message", "command", "subject",      "prompt", "last_error"};
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            it.value() = lengthened(it.value(), times, it.key());
        return object;
    }
    if (value.isArray()) {
        QJsonArray array = value.toArray();
        for (auto it = array.begin(); it != array.end(); ++it)
            *it = lengthened(*it, times, key);
        return array;
    }
    if (!value.isString() || !texts.contains(key))
        return value;
    const QString text = value.toString();
    QStringList copies;
    for (int i = 0; i < times; ++i)
        copies << text;
    return copies.join(text.startsWith(u'/') ? QString() : QStringLiteral(" "));
}

// One way the window stands while a view is checked.
struct Setting {
    int times; // the long texts' lengths, times
    Look::Choice look;
    bool smallest; // the smallest window; else the window's first size

    QString name() const
    {
        return QStringLiteral("x%1-%2-%3")
            .arg(times)
            .arg(look == Look::Choice::dark ? QStringLiteral("dark") : QStringLiteral("light"),
                 smallest ? QStringLiteral("smallest") : QStringLiteral("default"));
    }
};

class WholeTextsTest : public AppWindowTest {
protected:
    WholeTextsTest() : m_stateRunner("CORVANE_RUNNER", runnerScript()) {}
    ~WholeTextsTest() override { Look::shared().apply(Look::Choice::system); }

    // One state of a view: what puts it there, and its name in the pictures.
    struct Step {
        QString name;
        std::function<void(QWidget *shown)> take;
    };

    // The view `open` shows (a window of its own, or the main window) reads whole in every setting
    // and in each of its `steps`; `close` puts it away before the next setting.
    void everyWay(const QString &view, const std::function<QWidget *()> &open,
                  const std::function<void(QWidget *)> &close = {}, const QList<Step> &steps = {{}})
    {
        app = startApp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        for (const int times : {1, 2}) {
            serve(times);
            for (const Look::Choice look : {Look::Choice::light, Look::Choice::dark}) {
                for (const bool smallest : {false, true}) {
                    const Setting setting{times, look, smallest};
                    SCOPED_TRACE(setting.name().toStdString());
                    Look::shared().apply(look);
                    window->resize(smallest ? QSize(1, 1) : QSize(1360, 860));
                    ASSERT_TRUE(waitUntilStill());
                    QPointer<QWidget> shown = open();
                    ASSERT_TRUE(shown);
                    ASSERT_TRUE(waitUntil([&] { return shown->isVisible(); }));
                    for (const Step &step : steps) {
                        SCOPED_TRACE(step.name.toStdString());
                        if (step.take)
                            step.take(shown);
                        ASSERT_TRUE(waitUntilStill());
                        screen(QStringLiteral("c-%1%2-%3")
                                   .arg(view, step.name.isEmpty() ? QString() : u'-' + step.name, setting.name()),
                               shown);
                        EXPECT_TRUE(textsWhole(shown));
                    }
                    if (close && shown)
                        close(shown);
                    ASSERT_TRUE(waitUntilStill());
                }
            }
        }
    }

    // Serves the long texts' state at `times` its lengths, and waits for the window to have it.
    void serve(int times)
    {
        const QJsonObject state = lengthened(m_original, times).toObject();
        QSaveFile file(m_place.filePath(QStringLiteral("state.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(state).toJson());
        ASSERT_TRUE(file.commit());
        const QString name = state["snapshot"]["projects"][0]["name"].toString();
        ASSERT_TRUE(waitUntil([&] {
            const auto &projects = store->snapshot.peek().projects;
            return !projects.isEmpty() && projects.first().name == name;
        }));
    }

    QToolButton *toolbarButton(const QString &textStart) const
    {
        for (QToolButton *button : window->toolbar()->findChildren<QToolButton *>())
            if (button->text().startsWith(textStart))
                return button;
        return nullptr;
    }

    // The sheet the Store's request opens, once shown.
    QWidget *sheet(const std::function<void()> &ask)
    {
        ask();
        EXPECT_TRUE(waitUntil([&] { return window->sheet() && window->sheet()->isVisible(); }));
        return window->sheet();
    }
    static void closeSheet(QWidget *sheet) { static_cast<QDialog *>(sheet)->reject(); }

    // The window of the first shown `T`, a popover, once it shows.
    template <typename T>
    QWidget *popover() const
    {
        T *shown = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            for (T *each : window->findChildren<T *>())
                if (each->isVisible())
                    shown = each;
            return shown;
        }));
        return shown ? shown->window() : nullptr;
    }
    static void closeWindow(QWidget *shown) { shown->close(); }

    // The main window on `page`.
    QWidget *page(Page shown)
    {
        store->setPage(shown);
        return window;
    }

    std::unique_ptr<CorvaneApp> app;

private:
    QString runnerScript()
    {
        QFile original(QStringLiteral(CORVANE_STATES_DIR "/long-texts.json"));
        EXPECT_TRUE(original.open(QIODevice::ReadOnly));
        m_original = QJsonDocument::fromJson(original.readAll()).object();
        QFile state(m_place.filePath(QStringLiteral("state.json")));
        EXPECT_TRUE(state.open(QIODevice::WriteOnly));
        state.write(QJsonDocument(m_original).toJson());
        state.close();
        const QString script = m_place.filePath(QStringLiteral("runner"));
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\nexec '%1' --state '%2' \"$@\"\n")
                       .arg(QStringLiteral(CORVANE_TEST_RUNNER), state.fileName())
                       .toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }

    QTemporaryDir m_place;
    QJsonObject m_original;

    ScopedEnv m_stateRunner;
};

TEST_F(WholeTextsTest, TheBoardAndTheSidebar)
{
    everyWay(QStringLiteral("board"), [&] { return page(Page::board); });
}

TEST_F(WholeTextsTest, TheInbox)
{
    everyWay(QStringLiteral("inbox"), [&] { return page(Page::inbox); });
}

TEST_F(WholeTextsTest, TheActivityPage)
{
    everyWay(QStringLiteral("activity"), [&] { return page(Page::activity); });
}

TEST_F(WholeTextsTest, TheConversationsPage)
{
    everyWay(QStringLiteral("sessions"), [&] { return page(Page::sessions); });
}

TEST_F(WholeTextsTest, TheRoutinesPage)
{
    everyWay(QStringLiteral("routines"), [&] { return page(Page::routines); });
}

TEST_F(WholeTextsTest, TheOverview)
{
    everyWay(
        QStringLiteral("overview"),
        [&] {
            store->setOverview(true);
            return window;
        },
        [&](QWidget *) { store->setOverview(false); });
}

TEST_F(WholeTextsTest, TheNewAgentSheet)
{
    everyWay(
        QStringLiteral("new-agent"),
        [&] {
            return sheet([&] {
                const Project &project = store->snapshot.peek().projects.first();
                store->setNewAgent(NewAgentRequest{.projectID = project.id, .folder = project.folders->first().name});
            });
        },
        closeSheet);
}

TEST_F(WholeTextsTest, TheRoutineEditor)
{
    everyWay(
        QStringLiteral("routine"),
        [&] {
            return sheet(
                [&] { store->setRoutineDraft(RoutineRequest{.routine = store->snapshot.peek().routines->first()}); });
        },
        closeSheet);
}

TEST_F(WholeTextsTest, TheProfileEditor)
{
    everyWay(
        QStringLiteral("profile"), [&] { return sheet([&] { store->editProfile(QStringLiteral("g1")); }); },
        closeSheet);
}

TEST_F(WholeTextsTest, TheShortcutsSheet)
{
    everyWay(
        QStringLiteral("shortcuts"), [&] { return sheet([&] { store->setShortcuts(true); }); }, closeSheet);
}

TEST_F(WholeTextsTest, TheGitDetail)
{
    everyWay(
        QStringLiteral("git-detail"),
        [&] {
            TreeView *tree = window->findChild<Sidebar *>()->tree();
            tree->openRepo(store->snapshot.peek().projects.first().id, std::nullopt, QRect(0, 0, 10, 10));
            return popover<RepoDetail>();
        },
        closeWindow);
}

TEST_F(WholeTextsTest, TheAccountDetail)
{
    everyWay(
        QStringLiteral("account-detail"),
        [&] {
            window->findChild<AccountsPanel *>()->findChild<AccountRow *>()->click();
            return popover<AccountDetail>();
        },
        closeWindow);
}

TEST_F(WholeTextsTest, TheAppearanceAndKeepAwakePopovers)
{
    everyWay(
        QStringLiteral("appearance"),
        [&] {
            toolbarButton(QStringLiteral("Apariencia"))->click();
            return popover<AppearancePopover>();
        },
        closeWindow);
}

TEST_F(WholeTextsTest, TheCommandPalette)
{
    everyWay(
        QStringLiteral("palette"),
        [&] {
            store->setOrderFocus(store->orderFocus.peek() + 1);
            return popover<CommandPalette>();
        },
        closeWindow);
}

TEST_F(WholeTextsTest, TheSettingsPanes)
{
    const QList<std::pair<SettingsSection, QString>> sections{{SettingsSection::general, "general"},
                                                              {SettingsSection::look, "look"},
                                                              {SettingsSection::board, "board"},
                                                              {SettingsSection::cards, "cards"},
                                                              {SettingsSection::notifications, "notifications"},
                                                              {SettingsSection::accounts, "accounts"},
                                                              {SettingsSection::permissions, "permissions"},
                                                              {SettingsSection::energy, "energy"},
                                                              {SettingsSection::browser, "browser"},
                                                              {SettingsSection::servers, "servers"}};
    QList<Step> steps;
    for (const auto &[section, name] : sections)
        steps << Step{name,
                      [section](QWidget *shown) { shown->findChild<SettingsView *>()->railItem(section)->click(); }};
    everyWay(
        QStringLiteral("settings"),
        [&] {
            app->openSettings();
            QWidget *settings = nullptr;
            EXPECT_TRUE(waitUntil([&] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->objectName() == QStringLiteral("settings") && top->isVisible())
                        settings = top;
                return settings;
            }));
            return settings;
        },
        closeWindow, steps);
}

} // namespace
} // namespace corvane::test
