// Every text of every page, sheet, popover and pane shows whole (or ends in "…") with the long
// texts' state at its lengths and at twice them, at the window's first size and its smallest,
// light and dark (support/TextCheck.h). Pictures land in the build's screens/shell folder.

#include "awake/AwakePopover.h"
#include "link/Agent.h"
#include "mascot/AccountDetail.h"
#include "overview/AppearancePopover.h"
#include "overview/CommandPalette.h"
#include "overview/OverviewHeader.h"
#include "overview/OverviewView.h"
#include "overview/PeekPanel.h"
#include "platform/Defaults.h"
#include "sessions/RoutineRow.h"
#include "sessions/SessionRow.h"
#include "sessions/SidebarSections.h"
#include "settings/SettingsView.h"
#include "sheets/NewAgentSheet.h"
#include "sheets/StartersSection.h"
#include "shell/ActivityView.h"
#include "shell/CorvaneApp.h"
#include "shell/MainToolbar.h"
#include "shell/RootView.h"
#include "sidebar/AccountsPanel.h"
#include "sidebar/RepoDetail.h"
#include "sidebar/Sidebar.h"
#include "sidebar/TreeView.h"
#include "support/AppWindowTest.h"
#include "support/FillCheck.h"
#include "support/PaintedTexts.h"
#include "support/ScreensFolder.h"
#include "support/TextCheck.h"
#include "support/Wait.h"
#include "ui/CutLabel.h"
#include "ui/Labels.h"
#include "ui/Look.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <functional>

using namespace std::chrono_literals;

namespace corvane::test {
namespace {

// The state file's texts `times` as long: each name, title, path, branch, command and message
// written `times` times over (paths joined as one longer path, the rest by spaces).
// The keys of a state file whose values are texts a person wrote or named.
const QSet<QString> &textKeys()
{
    static const QSet<QString> keys{"name",    "title",       "label",        "email",        "plan",
                                    "path",    "cwd",         "branch",       "detail",       "effort_label",
                                    "role",    "model_label", "instructions", "last_message", "command",
                                    "subject", "prompt",      "last_error",   "remote",       "upstream"};
    return keys;
}

QJsonValue lengthened(const QJsonValue &value, int times, const QString &key = {})
{
    const QSet<QString> &texts = textKeys();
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

// Every text of the state's people and things: what the window may cut with "…".
void collectTexts(const QJsonValue &value, QStringList &texts, const QString &key = {})
{
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            collectTexts(it.value(), texts, it.key());
    } else if (value.isArray()) {
        for (const QJsonValue &each : value.toArray())
            collectTexts(each, texts, key);
    } else if (value.isString() && textKeys().contains(key)) {
        texts << value.toString();
    }
}

// What `widget` and its children paint (support/PaintedTexts.h): its runs, and its lines as a
// reader sees them.
std::pair<QList<PaintedTexts::Run>, QStringList> painted(QWidget *widget)
{
    PaintedTexts texts(widget->size());
    widget->render(&texts);
    return {texts.runs(), texts.lines()};
}

// Where the first run of `widget`'s texts that holds `part` starts, from the widget's left edge.
std::optional<qreal> leftOf(QWidget *widget, const QString &part)
{
    for (const PaintedTexts::Run &run : painted(widget).first)
        if (run.text.contains(part))
            return run.box.left();
    return std::nullopt;
}

// Whether one of `widget`'s lines reads `line`, or holds it.
testing::AssertionResult reads(QWidget *widget, const QString &line)
{
    const QStringList lines = painted(widget).second;
    if (std::ranges::any_of(lines, [&](const QString &each) { return each.contains(line); }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "no line reads «" << line.toStdString() << "»; it reads:\n  "
                                       << lines.join(QStringLiteral("\n  ")).toStdString();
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
        write(1);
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
                        EXPECT_TRUE(textsWhole(shown, m_check));
                        // The controls of popovers and sheets stand out of their ground.
                        if (look == Look::Choice::dark && shown->isWindow() && shown != window) {
                            EXPECT_TRUE(fillsStandOut(shown));
                        }
                    }
                    if (close && shown)
                        close(shown);
                    ASSERT_TRUE(waitUntilStill());
                }
            }
        }
    }

    // Serves the state at `times` its lengths, and waits for the window to have it.
    void serve(int times)
    {
        const QJsonObject state = write(times);
        const QJsonArray projects = state["snapshot"]["projects"].toArray();
        const QString name = projects.isEmpty() ? QString() : projects.first()["name"].toString();
        ASSERT_TRUE(waitUntil([&] {
            const auto &shown = store->snapshot.peek().projects;
            return shown.isEmpty() ? name.isEmpty() : shown.first().name == name;
        }));
    }

    // The state served: a file of tests/states/ and the faults the runner answers with.
    void useState(const QString &name, const QJsonArray &faults = {})
    {
        QFile file(QStringLiteral(CORVANE_STATES_DIR "/") + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        m_original = QJsonDocument::fromJson(file.readAll()).object();
        if (!faults.isEmpty())
            m_original[QStringLiteral("faults")] = faults;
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
        // A popover is a window of its own; the palette lies over the main window.
        return shown && shown->window() != window ? shown->window() : shown;
    }
    static void closeWindow(QWidget *shown) { shown->close(); }

    // The main window's detail column on `page` (the sidebar has a test of its own).
    QWidget *page(Page shown)
    {
        store->setPage(shown);
        return window->detail();
    }

    void settingsAt(const QList<std::pair<SettingsSection, QString>> &sections);

    // The overview over the board, in every way.
    void overviewEveryWay(const QString &view)
    {
        everyWay(
            view,
            [&] {
                store->setOverview(true);
                EXPECT_TRUE(waitUntil([&] {
                    const auto *overview = window->findChild<OverviewView *>();
                    return overview && overview->isVisible() && !overview->tiles().isEmpty();
                }));
                return window->detail();
            },
            [&](QWidget *) { store->setOverview(false); });
    }

    std::unique_ptr<CorvaneApp> app;
    QJsonObject m_original; // the state at its own lengths
    TextCheck m_check; // knows the texts of the state served

    QJsonObject write(int times)
    {
        const QJsonObject state = lengthened(m_original, times).toObject();
        m_check.data.clear();
        collectTexts(state, m_check.data);
        QSaveFile file(m_place.filePath(QStringLiteral("state.json")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(state).toJson());
        EXPECT_TRUE(file.commit());
        return state;
    }

private:
    QString runnerScript()
    {
        useState(QStringLiteral("long-texts.json"));
        const QString script = m_place.filePath(QStringLiteral("runner"));
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\nexec '%1' --state '%2' \"$@\"\n")
                       .arg(QStringLiteral(CORVANE_TEST_RUNNER), m_place.filePath(QStringLiteral("state.json")))
                       .toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }

    QTemporaryDir m_place;

    ScopedEnv m_stateRunner;
};

TEST_F(WholeTextsTest, TheBoardAndTheSidebar)
{
    const auto showFolders = [&](QWidget *) {
        TreeView *tree = window->findChild<Sidebar *>()->tree();
        for (qsizetype i = 0; i < tree->rows().size(); ++i)
            if (tree->rows()[i].kind == TreeRow::Kind::moreFolders && !tree->rows()[i].showingAll)
                tree->activateRow(int(i));
    };
    everyWay(QStringLiteral("board"),
             [&] {
                 store->setPage(Page::board);
                 return window;
             },
             {}, {{QStringLiteral("folded"), {}}, {QStringLiteral("all-folders"), showFolders}});
}

TEST_F(WholeTextsTest, TheFirstStepsWhenTheImportFails)
{
    useState(QStringLiteral("first-run.json"),
             {QJsonObject{{"method", "GET"}, {"path", "api/import"}, {"status", 500}}});
    // The runner found Claude Code, so the first steps offer to import from it.
    QJsonObject snapshot = m_original[QStringLiteral("snapshot")].toObject();
    snapshot[QStringLiteral("claude_version")] = QStringLiteral("2.0.14");
    m_original[QStringLiteral("snapshot")] = snapshot;
    everyWay(QStringLiteral("first-steps"), [&] { return window->detail(); });
}

TEST_F(WholeTextsTest, TheActivityPageWhenTheRunnerFails)
{
    everyWay(QStringLiteral("activity-failed"), [&] {
        store->setPage(Page::activity);
        store->setPhase(Phase::failed(QStringLiteral(
            "Corvane no pudo iniciar su servicio local: el programa terminó con el código 1 antes de escribir su "
            "clave.\nEl registro está en ~/.local/state/corvane/runner.log; se vuelve a intentar solo en unos "
            "segundos.")));
        EXPECT_TRUE(waitUntil([&] {
            const auto *view = window->findChild<ActivityView *>();
            return view && view->shows() == ActivityView::Shows::failed;
        }));
        return window->detail();
    });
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
    overviewEveryWay(QStringLiteral("overview"));
}

// In a window 1,000 px wide the overview's header keeps every chip, "Detenidos" the last, and a
// section of a project with a name of 85 characters still shows its count.
TEST_F(WholeTextsTest, TheOverviewOfAThousandPixelWindow)
{
    QJsonObject snapshot = m_original[QStringLiteral("snapshot")].toObject();
    QJsonArray projects = snapshot[QStringLiteral("projects")].toArray();
    QJsonObject project = projects[0].toObject();
    project[QStringLiteral("name")] = QStringLiteral(
        "Plataforma de facturación electrónica internacional para clientes mayoristas de Soria");
    ASSERT_EQ(project[QStringLiteral("name")].toString().size(), 85);
    projects[0] = project;
    // With two projects the overview heads each section with its project.
    projects.append(QJsonObject{{"id", "p2"}, {"name", "notas"}, {"path", "/home/ana/notas"}, {"is_git", false}});
    snapshot[QStringLiteral("projects")] = projects;
    QJsonArray agents = snapshot[QStringLiteral("agents")].toArray();
    QJsonObject stopped = agents[0].toObject();
    stopped[QStringLiteral("id")] = QStringLiteral("g4");
    stopped[QStringLiteral("session_id")] = QStringLiteral("g4");
    stopped[QStringLiteral("status")] = QStringLiteral("stopped");
    agents.append(stopped);
    QJsonObject notes = agents[1].toObject();
    notes[QStringLiteral("id")] = QStringLiteral("g5");
    notes[QStringLiteral("session_id")] = QStringLiteral("g5");
    notes[QStringLiteral("project_id")] = QStringLiteral("p2");
    notes[QStringLiteral("cwd")] = QStringLiteral("/home/ana/notas");
    agents.append(notes);
    snapshot[QStringLiteral("agents")] = agents;
    m_original[QStringLiteral("snapshot")] = snapshot;

    write(1);
    app = startApp();
    window->resize(1000, 760);
    store->setOverview(true);
    OverviewView *overview = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        overview = window->findChild<OverviewView *>();
        return overview && overview->isVisible() && overview->tiles().size() == 5;
    }));
    ASSERT_TRUE(waitUntilStill());
    screen(QStringLiteral("c-overview-1000"), window->detail());
    QList<OverviewFilter> chips;
    for (const auto &[filter, box] : overview->header()->chips())
        chips << filter;
    EXPECT_TRUE(chips.contains(OverviewFilter::stopped)) << chips.size() << " chips";
    EXPECT_TRUE(textsWhole(overview, m_check));
}

// The resume banner of the new-agent sheet shows the conversation's title to its 60th character.
TEST_F(WholeTextsTest, TheResumeBanner)
{
    everyWay(
        QStringLiteral("resume-banner"),
        [&] {
            auto *shown = static_cast<NewAgentSheet *>(sheet(
                [&] { store->setNewAgent(NewAgentRequest{.projectID = store->snapshot.peek().projects.first().id}); }));
            StartersSection *starters = shown->starters();
            EXPECT_TRUE(waitUntil([&] { return !starters->rowLabels().filter(QStringLiteral("Retomar")).isEmpty(); }));
            starters->choose(starters->rowLabels().filter(QStringLiteral("Retomar")).first());
            EXPECT_TRUE(waitUntil([&] { return starters->banner()->isVisible(); }));
            EXPECT_TRUE(waitUntilStill());
            for (const QLabel *label : starters->banner()->findChildren<QLabel *>()) {
                if (label->text().startsWith(QStringLiteral("Retoma"))) {
                    EXPECT_FALSE(label->text().contains(u'…')) << label->text().toStdString();
                }
            }
            return starters->banner();
        },
        [&](QWidget *) { closeSheet(window->sheet()); });
}

// The archived cards, open: each row's agent and project name end in "…" where they do not fit.
TEST_F(WholeTextsTest, TheArchivedCards)
{
    defaults.setBoolean(QStringLiteral("sidebarArchivedOpen"), true);
    QJsonObject snapshot = m_original[QStringLiteral("snapshot")].toObject();
    QJsonArray agents = snapshot[QStringLiteral("agents")].toArray();
    QJsonObject archived = agents[0].toObject();
    archived[QStringLiteral("archived")] = true;
    agents[0] = archived;
    snapshot[QStringLiteral("agents")] = agents;
    m_original[QStringLiteral("snapshot")] = snapshot;
    everyWay(QStringLiteral("archived"), [&]() -> QWidget * {
        ArchivedSection *section = nullptr;
        EXPECT_TRUE(
            waitUntil([&] { return (section = window->findChild<ArchivedSection *>()) && section->isVisible(); }));
        return section;
    });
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
        [](QWidget *shown) {
            // It leaves as it came and deletes itself once out.
            QPointer<QWidget> palette = shown;
            QTest::keyClick(static_cast<CommandPalette *>(shown)->field(), Qt::Key_Escape);
            EXPECT_TRUE(waitUntil([&] { return !palette; }));
        });
}

// The settings window, open at each of `sections` in turn.
void WholeTextsTest::settingsAt(const QList<std::pair<SettingsSection, QString>> &sections)
{
    QList<Step> steps;
    for (const auto &[section, name] : sections)
        steps << Step{name, [section = section](QWidget *shown) {
                          shown->findChild<SettingsView *>()->railItem(section)->click();
                      }};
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

TEST_F(WholeTextsTest, TheSettingsPanes)
{
    settingsAt({{SettingsSection::general, "general"},
                {SettingsSection::look, "look"},
                {SettingsSection::board, "board"},
                {SettingsSection::cards, "cards"},
                {SettingsSection::notifications, "notifications"},
                {SettingsSection::permissions, "permissions"},
                {SettingsSection::energy, "energy"},
                {SettingsSection::browser, "browser"},
                {SettingsSection::servers, "servers"}});
}

// Each account's detail, as the sidebar's popover shows it.
TEST_F(WholeTextsTest, TheAccountsPane)
{
    settingsAt({{SettingsSection::accounts, "accounts"}});
}

// A tooltip is as wide as its text, up to a width that keeps long ones readable: a percentage
// keeps its sign, and a path or a help text of a few words stays on one line.
TEST_F(WholeTextsTest, TooltipsAreAsWideAsTheirText)
{
    write(1);
    app = startApp();
    const QString longHelp = QStringLiteral(
        "Un error largo: no se pudo conectar con el servidor de integración continua porque el certificado "
        "caducó ayer por la tarde y nadie lo renovó a tiempo.");
    const QStringList tips{
        Labels::plainTip(QStringLiteral("91 %")),
        Labels::plainTip(QStringLiteral("Batería al 91 %: lo deja dormir para que no se apague")),
        Labels::plainTip(QStringLiteral("/home/ana/proyectos/clientes/2026/tienda-en-línea/paquetes/servicios")),
        Labels::plainTip(QStringLiteral("Los agentes que te esperan: permisos, preguntas y planes")),
        Labels::plainTip(QStringLiteral("<b>no es negrita</b> sino lo que el agente escribió")),
    };
    for (const QString &tip : tips) {
        SCOPED_TRACE(tip.toStdString());
        QToolTip::showText(window->mapToGlobal(QPoint(300, 300)), tip, window);
        QWidget *label = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->inherits("QTipLabel") && top->isVisible())
                    label = top;
            return label;
        }));
        const auto *tipLabel = qobject_cast<QLabel *>(label);
        ASSERT_TRUE(tipLabel);
        // One line: as high as one line of its font, with its margins.
        EXPECT_LT(tipLabel->height(), 2 * tipLabel->fontMetrics().lineSpacing()) << tipLabel->width();
        EXPECT_TRUE(textsWhole(label));
        QToolTip::hideText();
        ASSERT_TRUE(waitUntil([&] { return !label->isVisible(); }));
    }

    // A long text takes lines of a readable width.
    QToolTip::showText(window->mapToGlobal(QPoint(300, 300)), Labels::plainTip(longHelp), window);
    QLabel *label = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->inherits("QTipLabel") && top->isVisible())
                label = qobject_cast<QLabel *>(top);
        return label;
    }));
    EXPECT_LE(label->width(), 640);
    EXPECT_GE(label->width(), 400);
    EXPECT_TRUE(textsWhole(label));
    QToolTip::hideText();
}

// Cards the user laid over each other on a board: the card above hides what lies beneath it,
// while two texts of one card drawn over each other are still found.
TEST(TextCheckTest, ACardLaidOverAnotherHidesItsTextsButNotItsOwn)
{
    QWidget window;
    window.resize(600, 400);
    auto *board = new QWidget(&window);
    board->setGeometry(window.rect());
    const auto card = [&](QRect frame, const QStringList &texts) {
        auto *shown = new QWidget(board);
        shown->setGeometry(frame);
        for (qsizetype i = 0; i < texts.size(); ++i)
            (new QLabel(texts[i], shown))->setGeometry(10 + int(i) * 20, 10, 200, 30);
    };
    card({20, 20, 300, 200}, {QStringLiteral("Abajo")});
    card({40, 25, 300, 200}, {QStringLiteral("Encima"), QStringLiteral("Pisado")});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    TextCheck check;
    check.pans << board;
    const QStringList faults = check.faults(&window);
    ASSERT_EQ(faults.size(), 1) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults.first().contains(u"«Encima»") && faults.first().contains(u"«Pisado»"))
        << faults.first().toStdString();
}

// The state of names in many scripts and lengths (tests/states/names.json), served in `view`'s
// every way: the window's first size and its smallest, light and dark, the names at their
// lengths and at twice them.
TEST_F(WholeTextsTest, TheBoardWithNamesInEveryScript)
{
    useState(QStringLiteral("names.json"));
    // The focused agent's name, of two lines, makes the window's title.
    const auto focusTwoLines = [&](QWidget *) { store->focus(QStringLiteral("g3")); };
    everyWay(QStringLiteral("names-board"),
             [&] {
                 store->setPage(Page::board);
                 // Eight cards do not all fit the smallest board: those past its edges are panned to.
                 for (QWidget *each : window->findChildren<QWidget *>())
                     if (each->inherits("corvane::BoardDocument") && !m_check.pans.contains(each))
                         m_check.pans << each;
                 return window;
             },
             {}, {{QStringLiteral("all"), {}}, {QStringLiteral("focused"), focusTwoLines}});
}

TEST_F(WholeTextsTest, ThePagesWithNamesInEveryScript)
{
    useState(QStringLiteral("names.json"));
    const auto at = [&](Page shown) { return [this, shown](QWidget *) { store->setPage(shown); }; };
    everyWay(QStringLiteral("names-pages"), [&] { return window->detail(); }, {},
             {{QStringLiteral("inbox"), at(Page::inbox)},
              {QStringLiteral("sessions"), at(Page::sessions)},
              {QStringLiteral("routines"), at(Page::routines)}});
}

TEST_F(WholeTextsTest, TheOverviewWithNamesInEveryScript)
{
    useState(QStringLiteral("names.json"));
    overviewEveryWay(QStringLiteral("names-overview"));
}

// The routine editor's closed project picker shows a name with an emoji whole, or ends it in "…".
TEST_F(WholeTextsTest, TheRoutineEditorWithNamesInEveryScript)
{
    useState(QStringLiteral("names.json"));
    everyWay(
        QStringLiteral("names-routine"),
        [&] {
            Routine routine = store->snapshot.peek().routines->first();
            routine.projectId = QStringLiteral("p5");
            return sheet([&] { store->setRoutineDraft(RoutineRequest{.routine = routine}); });
        },
        closeSheet);
}

// A model named with an "&" shows it in the profile editor's "Modelo" menu.
TEST_F(WholeTextsTest, TheProfileEditorWithNamesInEveryScript)
{
    useState(QStringLiteral("names.json"));
    everyWay(
        QStringLiteral("names-profile"), [&] { return sheet([&] { store->editProfile(QStringLiteral("g1")); }); },
        closeSheet);
}

// The first-run sheet's import list: a name of 90 characters ends in "…" and leaves its count
// and time in view.
TEST_F(WholeTextsTest, TheImportListWithNamesInEveryScript)
{
    useState(QStringLiteral("names.json"));
    everyWay(
        QStringLiteral("names-import"),
        [&] {
            QWidget *shown = sheet([&] { store->setWelcome(true); });
            EXPECT_TRUE(waitUntil([&] {
                const QList<CutLabel *> labels = shown->findChildren<CutLabel *>();
                return std::ranges::count_if(labels,
                                             [](const CutLabel *label) {
                                                 return label->fullText().contains(QStringLiteral("conversaci"));
                                             })
                    == 3;
            }));
            return shown;
        },
        [&](QWidget *shown) {
            closeSheet(shown);
            store->setWelcome(false);
        });
}

// Names in Hebrew and Arabic are runs of their own inside the Spanish lines: the words, dots and
// numbers around them keep their places, and a row's name starts beside its badge.
TEST_F(WholeTextsTest, NamesInARightToLeftScriptKeepTheSpanishAroundThem)
{
    useState(QStringLiteral("names.json"));
    write(1);
    app = startApp();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->resize(1360, 860);
    ASSERT_TRUE(waitUntilStill());
    // The page's own row, not the sidebar's.
    const auto found = [&]<typename T>(const QString &name) {
        T *shown = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            for (T *each : window->detail()->findChildren<T *>())
                if (each->isVisible() && each->accessibleName() == name)
                    shown = each;
            return shown;
        })) << name.toStdString();
        return shown;
    };

    // The sidebar: a project's name and an account's label beside their marks.
    auto *tree = window->findChild<Sidebar *>()->tree();
    EXPECT_LT(leftOf(tree, QStringLiteral("مساعد المحادثات")).value_or(1e6), tree->width() / 3);
    auto *account = window->findChild<AccountsPanel *>()->findChild<AccountRow *>();
    ASSERT_TRUE(account);
    EXPECT_LT(leftOf(account, QStringLiteral("حساب الفريق")).value_or(1e6), account->width() / 3);

    // A conversation's project, and its count after it.
    store->setPage(Page::sessions);
    SessionRow *conversation = found.operator()<SessionRow>(QStringLiteral("תיקון באג בתשלום"));
    ASSERT_TRUE(conversation);
    EXPECT_TRUE(reads(conversation, QStringLiteral("פרויקט שלום · 3 mensajes")));

    // A routine's project, then when it runs.
    store->setPage(Page::routines);
    RoutineRow *routine = found.operator()<RoutineRow>(QStringLiteral("סקירה יומית"));
    ASSERT_TRUE(routine);
    EXPECT_TRUE(reads(routine, QStringLiteral("פרויקט שלום · ") + store->snapshot.peek().routines->first().cadence()));

    // The peek's header: the agent's name at its start.
    store->setPage(Page::board);
    store->setPeekID(QStringLiteral("g1"));
    PeekPanel *peek = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (peek = window->findChild<PeekPanel *>()) && peek->isVisible(); }));
    ASSERT_TRUE(waitUntilStill());
    EXPECT_LT(leftOf(peek, QStringLiteral("مساعد")).value_or(1e6), peek->width() / 3);
    store->setPeekID(std::nullopt);

    // An import candidate's place, then how many conversations it holds.
    QWidget *welcome = sheet([&] { store->setWelcome(true); });
    ASSERT_TRUE(welcome);
    ASSERT_TRUE(waitUntil([&] { return reads(welcome, QStringLiteral("300 conversaciones")); }));
    EXPECT_TRUE(reads(welcome, QStringLiteral("/opt/مساعد · 300 conversaciones")));
}

// In the smallest window the overview's header keeps a chip for every filter that holds agents:
// the key hints give way, the search field narrows, and the chips take a second row.
TEST_F(WholeTextsTest, TheOverviewOfTheSmallestWindowKeepsEveryChipWithAgents)
{
    useState(QStringLiteral("names.json"));
    write(1);
    app = startApp();
    window->resize(860, 560);
    store->setOverview(true);
    OverviewView *overview = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        overview = window->findChild<OverviewView *>();
        return overview && overview->isVisible() && overview->tiles().size() == store->snapshot.peek().agents.size();
    }));
    ASSERT_TRUE(waitUntilStill());
    screen(QStringLiteral("c-overview-860"), window->detail());
    QList<OverviewFilter> chips;
    for (const auto &[filter, box] : overview->header()->chips()) {
        chips << filter;
        EXPECT_FALSE(box.intersects(overview->header()->searchField())) << int(filter);
        EXPECT_LE(box.right(), overview->header()->width());
    }
    for (const OverviewFilter filter : {OverviewFilter::all, OverviewFilter::waiting, OverviewFilter::working,
                                        OverviewFilter::done, OverviewFilter::stopped})
        EXPECT_TRUE(chips.contains(filter)) << int(filter) << " of " << chips.size() << " chips";
    EXPECT_TRUE(textsWhole(overview, m_check));
}

// The settings window keeps its size: its panes are laid out for it.
TEST_F(WholeTextsTest, TheSettingsWindowKeepsItsSize)
{
    write(1);
    app = startApp();
    QWidget *settings = app->openWindow(QStringLiteral("settings"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings));
    settings->resize(362, 482);
    ASSERT_TRUE(waitUntilStill());
    EXPECT_EQ(settings->size(), QSize(860, 620));
    EXPECT_TRUE(textsWhole(settings));
}

} // namespace
} // namespace corvane::test
