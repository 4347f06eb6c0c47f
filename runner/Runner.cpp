#include "runner/Runner.h"

#include "runner/Accounts.h"
#include "runner/AgentRegistry.h"
#include "runner/EventChannel.h"
#include "runner/Json.h"
#include "runner/ProcessTree.h"
#include "runner/ProjectRegistry.h"
#include "runner/Sessions.h"
#include "runner/Terminal.h"
#include "runner/Tools.h"
#include "runner/WireKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace corvane::runner {

namespace {

const QString kAutoSwitch = QStringLiteral("auto_switch");
const QString kStopAtLimit = QStringLiteral("stop_at_limit");
const QString kBrowser = QStringLiteral("browser");

QJsonObject defaultSettings()
{
    return {{kAutoSwitch, false},
            {kStopAtLimit, false},
            {kBrowser,
             QJsonObject{{QStringLiteral("enabled"), true},
                         {QStringLiteral("visible"), false},
                         {QStringLiteral("search"), QStringLiteral("duckduckgo")}}}};
}

// A change the disk did not take is saved with the whole state, tried again after this long
// and then twice as long each time, up to the last: a disk that stays full is not written
// (nor the log filled) every few seconds.
constexpr int saveAgainFirstMs = 2000;
constexpr int saveAgainLastMs = 60000;

} // namespace

Runner::Serving::Serving(Runner &runner) : m_runner(runner)
{
    // Not emplace(): clang finds a nested struct with member initializers not constructible
    // while the class around it is still being defined.
    m_runner.m_serving = Request{};
    m_runner.m_serving->mark = m_runner.m_store.mark();
}

Runner::Serving::~Serving()
{
    m_runner.m_serving.reset();
}

void Runner::Serving::whenSaved(std::function<void(bool saved)> then)
{
    Request request = std::move(*m_runner.m_serving);
    m_runner.m_serving.reset();
    Runner &runner = m_runner;
    if (request.refused) {
        runner.m_store.rollback(request.mark);
        runner.takeBack(request);
        return then(false);
    }
    const auto done = [&runner, request, then](bool saved) {
        if (!saved) {
            runner.takeBack(request);
            return then(false);
        }
        try {
            for (const auto &act : request.acts)
                act();
        } catch (const ApiError &error) {
            // An agent that ended meanwhile: the change stands, what it was to do is not done.
            qWarning("corvane-runner: %s", qPrintable(error.message));
        }
        then(true);
    };
    if (request.journalled)
        runner.m_store.whenSaved(done);
    else
        done(true);
}

Runner::Runner(Options options, QObject *parent)
    : QObject(parent)
    , m_home(options.home)
    , m_store(m_home.path())
    , m_tools(std::make_unique<Tools>())
    , m_sessions(std::make_unique<Sessions>(m_home.path()))
    , m_projects(std::make_unique<ProjectRegistry>(m_home, options.gitRefreshMs))
    , m_agents(std::make_unique<AgentRegistry>(m_home, *m_projects, *m_tools, *m_sessions,
                                               AgentRegistry::Options{options.stopGrace, options.quietSpell}))
    , m_scheduler(std::make_unique<Scheduler>(options.clock, options.schedulerTickMs))
    , m_accounts(std::make_unique<Accounts>(*m_sessions, *m_tools))
    , m_events(std::make_unique<EventChannel>([this] { return snapshotJson(); }))
    , m_quitGrace(options.quitGrace)
{
    // A runner of this home that was killed could not end its programs: they run on unseen, and
    // nothing of this runner runs yet.
    ProcessTree::ofHome(m_home.path()).endAndWait(m_quitGrace);
    const std::optional<QJsonObject> loaded = m_store.load(&m_startError);
    if (!loaded)
        return;
    const QJsonObject &saved = *loaded;
    m_settings = settingsFrom(saved.value(key::settings).toObject());
    m_projects->load(saved.value(key::projects).toArray());
    m_agents->load(saved.value(key::agents).toArray());
    m_scheduler->load(saved.value(key::routines).toArray());
    m_accounts->load(saved.value(key::accounts).toArray());

    m_agents->accountExists = [this](const QString &id) { return m_accounts->contains(id); };
    m_scheduler->projectExists = [this](const QString &id) { return m_projects->contains(id); };
    m_scheduler->setRun([this](QJsonObject &routine) { return runRoutine(routine); });
    m_saveAgain.setSingleShot(true);
    m_saveAgain.setInterval(saveAgainFirstMs);
    connect(&m_saveAgain, &QTimer::timeout, this, &Runner::saveWhole);
    // Agents are the one list that grows into the thousands: each is journaled on
    // its own. The other lists hold a handful of records and are journaled whole.
    const auto journalWhole = [this](const QString &key, auto list, auto load) {
        return [this, key, list, load](bool persist) {
            if (persist)
                journalled(m_store.set(key, list()), [this, key, load] { load(m_store.saved().value(key).toArray()); });
            changed();
        };
    };
    connect(m_projects.get(), &ProjectRegistry::changed, this,
            journalWhole(
                key::projects, [this] { return m_projects->saved(); },
                [this](const QJsonArray &saved) {
                    m_projects->load(saved);
                    m_projects->removeUnusedImages();
                }));
    connect(m_scheduler.get(), &Scheduler::changed, this,
            journalWhole(
                key::routines, [this] { return m_scheduler->routines(); },
                [this](const QJsonArray &saved) { m_scheduler->load(saved); }));
    connect(m_accounts.get(), &Accounts::changed, this,
            journalWhole(
                key::accounts, [this] { return m_accounts->accounts(); },
                [this](const QJsonArray &saved) { m_accounts->load(saved); }));
    connect(m_agents.get(), &AgentRegistry::changed, this, [this](const QString &id, bool persist) {
        if (persist)
            saveAgent(id);
        changed();
    });
    connect(m_tools.get(), &Tools::changed, this, &Runner::changed);
    if (options.detectTools)
        m_tools->detect();
    m_scheduler->tick();
}

Runner::~Runner()
{
    // A clean stop leaves the whole state in one file and the journal empty.
    m_store.compact(savedState());
    // Every program ends with the runner, and all it started: hang-up first, so a shell hangs
    // up on its jobs and a program can save its work, then a kill for what is left.
    ProcessTree::ofHome(m_home.path()).endAndWait(m_quitGrace);
    // Agents end their programs before the rest goes.
    m_agents.reset();
}

void Runner::changed()
{
    m_events->changed();
}

void Runner::journalled(bool written, std::function<void()> undo)
{
    if (m_serving) {
        m_serving->refused = m_serving->refused || !written;
        m_serving->journalled = true;
        m_serving->undo.append(std::move(undo));
    } else if (!written) {
        return saveAgainLater();
    } else {
        m_store.whenSaved([this](bool saved) {
            if (!saved)
                saveAgainLater();
        });
    }
    compactWhenDue();
}

void Runner::takeBack(const Request &request)
{
    // The latest first: each puts back what the disk holds.
    for (auto undo = request.undo.crbegin(); undo != request.undo.crend(); ++undo)
        (*undo)();
    changed();
}

void Runner::afterSaving(std::function<void()> act)
{
    if (m_serving)
        m_serving->acts.append(std::move(act));
    else
        act();
}

void Runner::saveAgainLater()
{
    if (!m_saveAgain.isActive())
        m_saveAgain.start();
}

void Runner::compactWhenDue()
{
    if (m_compactionQueued || !m_store.wantsCompaction())
        return;
    // After this turn, so the change that filled the journal is answered first.
    m_compactionQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_compactionQueued = false;
        saveWhole();
    });
}

void Runner::saveWhole()
{
    if (m_store.compact(savedState())) {
        m_saveAgain.stop();
        m_saveAgain.setInterval(saveAgainFirstMs);
    } else if (!m_saveAgain.isActive()) {
        m_saveAgain.start(std::min(m_saveAgain.interval() * 2, saveAgainLastMs));
    }
}

void Runner::saveAgent(const QString &id)
{
    const bool written = m_agents->contains(id) ? m_store.put(key::agents, m_agents->saved(id))
                                                : m_store.drop(key::agents, id);
    journalled(written, [this, id] { m_agents->restore(id, m_store.saved().record(key::agents, id)); });
}

void Runner::saveSettings()
{
    journalled(m_store.set(key::settings, m_settings),
               [this] { m_settings = settingsFrom(m_store.saved().value(key::settings).toObject()); });
    changed();
}

QJsonObject Runner::settingsFrom(const QJsonObject &saved)
{
    QJsonObject settings = defaultSettings();
    for (auto it = saved.begin(); it != saved.end(); ++it)
        settings.insert(it.key(), it.value());
    return settings;
}

QJsonObject Runner::savedState() const
{
    return {{key::projects, m_projects->saved()},
            {key::agents, m_agents->saved()},
            {key::routines, m_scheduler->routines()},
            {key::accounts, m_accounts->accounts()},
            {key::settings, m_settings}};
}

QJsonObject Runner::snapshot() const
{
    QJsonObject snapshot = snapshotBesideAgents();
    snapshot.insert(key::agents, m_agents->snapshot());
    return snapshot;
}

QJsonObject Runner::snapshotBesideAgents() const
{
    QJsonObject snapshot{{key::projects, m_projects->snapshot()},
                         {key::accounts, m_accounts->accounts()},
                         {key::agents, QJsonArray()},
                         {QStringLiteral("runner_version"), version},
                         {key::routines, m_scheduler->routines()},
                         {QStringLiteral("browser_settings"), m_settings.value(kBrowser)},
                         {kAutoSwitch, m_settings.value(kAutoSwitch)},
                         {kStopAtLimit, m_settings.value(kStopAtLimit)}};
    m_tools->addTo(snapshot);
    return snapshot;
}

// The same bytes as the whole snapshot serialised at once (keys in its order, compact), but
// the agents' list is made from their records kept serialised: with a thousand agents,
// serialising everything took milliseconds, and the event channel asks up to twenty times a
// second. The rest holds a handful of records, serialised entry by entry.
QByteArray Runner::snapshotJson() const
{
    const QJsonObject rest = snapshotBesideAgents();
    QByteArray json = "{";
    for (auto it = rest.begin(); it != rest.end(); ++it) {
        if (json.size() > 1)
            json += ',';
        if (it.key() == key::agents) {
            json += '"' + key::agents.toUtf8() + "\":" + m_agents->snapshotJson();
            continue;
        }
        // `{"key":value}` without its braces.
        const QByteArray entry = QJsonDocument(QJsonObject{{it.key(), it.value()}}).toJson(QJsonDocument::Compact);
        json += QByteArrayView(entry).sliced(1, entry.size() - 2);
    }
    json += '}';
    return json;
}

void Runner::setAccountSettings(const QJsonObject &body)
{
    const auto autoSwitch = optionalBool(body, kAutoSwitch);
    const auto stopAtLimit = optionalBool(body, kStopAtLimit);
    if (autoSwitch)
        m_settings.insert(kAutoSwitch, *autoSwitch);
    if (stopAtLimit)
        m_settings.insert(kStopAtLimit, *stopAtLimit);
    saveSettings();
}

void Runner::setBrowserSettings(const QJsonObject &body)
{
    QJsonObject browser{{QStringLiteral("enabled"), requireBool(body, QStringLiteral("enabled"))},
                        {QStringLiteral("visible"), requireBool(body, QStringLiteral("visible"))},
                        {QStringLiteral("search"), requireString(body, QStringLiteral("search"))}};
    if (const auto custom = optionalString(body, QStringLiteral("custom_search")); custom && !custom->isEmpty())
        browser.insert(QStringLiteral("custom_search"), *custom);
    m_settings.insert(kBrowser, browser);
    saveSettings();
}

Terminal *Runner::terminal(const QString &id) const
{
    if (Terminal *terminal = m_agents->terminal(id))
        return terminal;
    return m_sessions->find(id);
}

QString Runner::removeProject(const QString &id)
{
    if (!m_projects->contains(id))
        notFound(QStringLiteral("No existe ese proyecto."));
    if (m_agents->usesProject(id) || m_scheduler->usesProject(id))
        throw ApiError{409,
                       QStringLiteral("Este proyecto todavía tiene agentes o tareas. Elimínalos antes de quitarlo.")};
    return m_projects->remove(id);
}

QString Runner::runRoutine(QJsonObject &routine)
{
    const QString prompt = routine.value(key::prompt).toString();
    const QString kind = routine.value(QLatin1String("agent_kind")).toString();
    const QString tied = routine.value(QLatin1String("agent_id")).toString();
    try {
        if (routine.value(QLatin1String("into")).toString() == QLatin1String("same_agent")
            && m_agents->contains(tied)) {
            const bool startAgain = !m_agents->isLive(tied);
            if (startAgain)
                m_agents->restart(tied);
            afterSaving([this, tied, prompt, startAgain] {
                if (startAgain)
                    m_agents->start(tied);
                m_agents->order(tied, prompt);
            });
            return {};
        }
        QJsonObject body{{key::kind, kind},
                         {key::name, routine.value(key::name)},
                         {key::projectId, routine.value(key::projectId)},
                         {key::prompt, prompt}};
        for (const char *key : {"folder", "account_id", "model", "effort", "permission_mode"})
            if (routine.contains(QLatin1String(key)))
                body.insert(QLatin1String(key), routine.value(QLatin1String(key)));
        const QString id = m_agents->create(body);
        afterSaving([this, id, prompt, shell = kind == QLatin1String("shell")] {
            m_agents->start(id);
            // A shell takes no first order when it is made; it gets it typed in.
            if (shell && m_agents->isLive(id))
                m_agents->order(id, prompt);
        });
        routine.insert(QStringLiteral("agent_id"), id);
        return {};
    } catch (const ApiError &error) {
        return error.message;
    }
}

} // namespace corvane::runner
