/*
 * Keeps the agents in an ordered list with an index from id to position, and runs each one's
 * program in a terminal. An agent has two JSON parts: `wire`, which clients see, and `extra`,
 * which is only saved. create(), restart() and a setConversation() that returns true merely mark
 * the agent as starting; the launch happens when start() is called afterwards. remove() likewise
 * parks the agent, its program still running, until finishRemoval() ends it or restore() brings it
 * back. Changes are published through announce(), which drops the agent's cached JSON and says
 * whether to save.
 */
#include "runner/AgentRegistry.h"

#include "runner/CommandLine.h"
#include "runner/Git.h"
#include "runner/Home.h"
#include "runner/Json.h"
#include "runner/ProjectRegistry.h"
#include "runner/Sessions.h"
#include "runner/TermActivity.h"
#include "runner/TermChannel.h"
#include "runner/Terminal.h"
#include "runner/Tools.h"
#include "runner/WireKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStringList>
#include <QTimer>

#include <utility>

namespace corvane::runner {

namespace {

const QString kDetail = QStringLiteral("detail");
const QString kCwd = QStringLiteral("cwd");
const QString kCli = QStringLiteral("cli");
const QString kCommand = QStringLiteral("command");
// Has two shapes: a boolean in the body of a create request, and in `wire` an object with the path
// and branch of the copy.
const QString kWorktree = QStringLiteral("worktree");
const QString kSession = QStringLiteral("session_id");
const QString kLaunched = QStringLiteral("launched");
const QString kKeepBranch = QStringLiteral("keep_branch");
// In the saved form `extra` is nested in the agent's object under this key; fromSaved() takes it
// out again, so it does not reach the clients.
const QString kSaved = QStringLiteral("runner");

// Both create() and fromSaved() check against this list, so a saved agent whose kind is taken out
// of it is dropped at the next load.
const QStringList kinds{QStringLiteral("claude"), QStringLiteral("shell"), QStringLiteral("codex"),
                        QStringLiteral("cli")};
// Statuses that mean a program is running or about to. Loading turns them into "stopped", and
// setStatus() asks for no save when it moves between two of them, so a new running status belongs
// here too.
const QStringList liveStatuses{QStringLiteral("starting"), QStringLiteral("working"), QStringLiteral("ready"),
                               QStringLiteral("running"), QStringLiteral("needs_you")};

// The kinds that take an account, a model and a conversation to resume. The others lose those
// fields in create().
bool isDeep(const QString &kind)
{
    return kind == QLatin1String("claude") || kind == QLatin1String("codex");
}

// The branch part of an agent's name, as the new-agent sheet shows it before the agent is
// made: lower case, its runs of letters and digits (any script) joined by "-", the rest
// dropped. A branch is a file under .git, so a very long name is cut to what a file name takes.
QString slug(const QString &name)
{
    // "Fix login (v2)" gives the pieces fix, login and v2, and so "fix-login-v2". Going by whole
    // code points rather than UTF-16 units keeps letters outside the basic plane in one piece.
    QStringList pieces;
    QString piece;
    for (const char32_t c : name.toLower().toUcs4()) {
        if (QChar::isLetterOrNumber(c)) {
            piece += QString::fromUcs4(&c, 1);
        } else if (!piece.isEmpty()) {
            pieces << std::exchange(piece, QString());
        }
    }
    // A name that ends in a letter or digit leaves its last piece unfinished when the loop ends.
    if (!piece.isEmpty())
        pieces << piece;
    QString text = pieces.join(u'-');
    // The limit counts UTF-8 bytes, not characters: 150 letters "é" take 300 bytes and are cut to
    // 100. A surrogate pair is removed whole, since half of one is not valid text.
    constexpr qsizetype maxBytes = 200;
    while (text.toUtf8().size() > maxBytes)
        text.chop(text.back().isLowSurrogate() ? 2 : 1);
    // The cut can fall right after a separator. A name without letters or digits, such as "!!!",
    // gives an empty text and gets the fallback below.
    while (text.endsWith(u'-'))
        text.chop(1);
    return text.isEmpty() ? QStringLiteral("agente") : text;
}

} // namespace

AgentRegistry::AgentRegistry(const Home &home, ProjectRegistry &projects, Tools &tools, Sessions &sessions,
                             Options options, QObject *parent)
    : QObject(parent), m_home(home), m_projects(projects), m_tools(tools), m_sessions(sessions), m_options(options)
{
}

// Replaces the list without launching anything or emitting changed. Entries that fromSaved()
// rejects are skipped, and of two entries with the same id the first one stays.
void AgentRegistry::load(const QJsonArray &saved)
{
    m_agents.clear();
    m_index.clear();
    for (const QJsonValue &value : saved) {
        std::optional<Agent> agent = fromSaved(value.toObject());
        if (!agent)
            continue;
        const QString id = agent->wire.value(key::id).toString();
        if (m_index.contains(id))
            continue;
        // The size before the append is the position the new agent will have, so the index is
        // written first. The same order is used wherever an agent is appended.
        m_index.insert(id, m_agents.size());
        m_agents.append(std::move(*agent));
    }
}

std::optional<AgentRegistry::Agent> AgentRegistry::fromSaved(QJsonObject wire)
{
    if (wire.value(key::id).toString().isEmpty() || !kinds.contains(wire.value(key::kind).toString()))
        return std::nullopt;
    const QJsonObject extra = wire.take(kSaved).toObject();
    // Its program ended with the runner that ran it.
    if (liveStatuses.contains(wire.value(key::status).toString())) {
        wire.insert(key::status, QStringLiteral("stopped"));
        wire.remove(kDetail);
    }
    return Agent{wire, extra};
}

// Takes back a change by putting the agent in the state `saved` describes. A removed agent first
// returns to its old place with its terminal. Then there are three cases: an unusable `saved`,
// such as an empty object, means the agent did not exist before and is let go; an id not in the
// list is appended; otherwise both JSON parts are replaced while the terminal stays.
void AgentRegistry::restore(const QString &id, const QJsonObject &saved)
{
    if (const auto removed = m_removed.find(id); removed != m_removed.end()) {
        put(std::move(removed->agent), removed->place);
        m_removed.erase(removed);
    }
    std::optional<Agent> restored = fromSaved(saved);
    if (!restored) {
        // Made by the change taken back: nothing of it stays.
        if (contains(id)) {
            Agent made = take(id);
            letGo(made, true);
        }
    } else if (!contains(id)) {
        m_index.insert(id, m_agents.size());
        m_agents.append(std::move(*restored));
    } else {
        Agent &agent = at(id);
        if (agent.terminal && agent.terminal->isRunning()) {
            // What its program shows, even where the change taken back meant to start another.
            const auto *activity = agent.terminal->findChild<TermActivity *>(QString(), Qt::FindDirectChildrenOnly);
            // fromSaved() has just turned any live status into "stopped", which is wrong for a
            // program that still runs. A terminal without an activity watcher belongs to a shell,
            // hence plain "running".
            restored->wire.insert(key::status,
                                  !activity                   ? QStringLiteral("running")
                                      : activity->isWorking() ? QStringLiteral("working")
                                                              : QStringLiteral("ready"));
            restored->wire.remove(kDetail);
        }
        // Once a terminal exists the first start has been used. Restoring an older `launched` of
        // false would make the next start send the opening prompt again.
        if (agent.terminal)
            restored->extra.insert(kLaunched, agent.extra.value(kLaunched));
        agent.wire = restored->wire;
        agent.extra = restored->extra;
    }
    // Also reached when the agent was just let go; announce() then only emits the signal. The
    // false asks for no save.
    announce(id, false);
}

QJsonArray AgentRegistry::saved() const
{
    QJsonArray list;
    for (const Agent &agent : m_agents)
        list.append(saved(agent));
    return list;
}

QJsonObject AgentRegistry::saved(const QString &id) const
{
    return saved(at(id));
}

// The inverse of fromSaved(), except that live statuses come back as "stopped".
QJsonObject AgentRegistry::saved(const Agent &agent)
{
    QJsonObject object = agent.wire;
    object.insert(kSaved, agent.extra);
    return object;
}

QJsonArray AgentRegistry::snapshot() const
{
    QJsonArray list;
    for (const Agent &agent : m_agents)
        list.append(agent.wire);
    return list;
}

// Gives the same list as snapshot(), as text, but serializes only the agents whose cached JSON is
// empty. The cache holds until announce() clears it, so code that edits `wire` and skips
// announce() leaves clients with the old text.
QByteArray AgentRegistry::snapshotJson() const
{
    // Two brackets and one comma for each agent, one more than needed: three agents of 100 bytes
    // reserve 305 and use 304.
    qsizetype size = 2 + m_agents.size();
    for (const Agent &agent : m_agents) {
        if (agent.json.isEmpty())
            agent.json = QJsonDocument(agent.wire).toJson(QJsonDocument::Compact);
        size += agent.json.size();
    }
    QByteArray list;
    list.reserve(size);
    list += '[';
    for (const Agent &agent : m_agents) {
        if (list.size() > 1)
            list += ',';
        list += agent.json;
    }
    list += ']';
    return list;
}

// An id that is no longer in the list still emits the signal, which is how listeners learn of a
// removal.
void AgentRegistry::announce(const QString &id, bool persist)
{
    if (const auto found = m_index.constFind(id); found != m_index.constEnd()) {
        Agent &agent = m_agents[*found];
        agent.wire = compacted(agent.wire);
        agent.json.clear();
    }
    emit changed(id, persist);
}

// Throws for an unknown id, so callers need no check of their own. The reference points into the
// list and is good only until an agent is added or taken out; callbacks that run later look the
// agent up again by id.
AgentRegistry::Agent &AgentRegistry::at(const QString &id)
{
    const auto found = m_index.constFind(id);
    if (found == m_index.constEnd())
        notFound(QStringLiteral("No existe ese agente."));
    return m_agents[*found];
}

const AgentRegistry::Agent &AgentRegistry::at(const QString &id) const
{
    return const_cast<AgentRegistry *>(this)->at(id);
}

// Looks only at the list: an agent parked by remove() no longer counts as using its project.
bool AgentRegistry::usesProject(const QString &projectId) const
{
    return std::any_of(m_agents.begin(), m_agents.end(),
                       [&](const Agent &agent) { return agent.wire.value(key::projectId).toString() == projectId; });
}

bool AgentRegistry::isLive(const QString &id) const
{
    return m_index.contains(id) && liveStatuses.contains(at(id).wire.value(key::status).toString());
}

// Null for an unknown id or an agent not started yet. A terminal whose program has ended is still
// returned, so callers that need a live one check isRunning(), as running() does.
Terminal *AgentRegistry::terminal(const QString &id) const
{
    return m_index.contains(id) ? at(id).terminal : nullptr;
}

Terminal &AgentRegistry::running(const QString &id)
{
    Agent &agent = at(id);
    if (!agent.terminal || !agent.terminal->isRunning())
        throw ApiError{409, QStringLiteral("El agente no está corriendo. Reinícialo primero.")};
    return *agent.terminal;
}

// Adds the agent as "starting" and returns its id without launching it; start() does that.
// Failures throw before the list is touched.
QString AgentRegistry::create(const QJsonObject &body)
{
    // Read and check the whole body first: a bad request changes nothing.
    const QString kind = requireString(body, key::kind);
    if (!kinds.contains(kind))
        badRequest(QStringLiteral("«kind» debe ser \"claude\", \"shell\", \"codex\" o \"cli\"."));
    const QString projectId = requireString(body, key::projectId);
    if (!m_projects.contains(projectId))
        notFound(QStringLiteral("No existe ese proyecto."));
    const QString name = optionalString(body, key::name).value_or(QString()).trimmed();
    const bool autoName = optionalBool(body, QStringLiteral("auto_name")).value_or(false);
    const bool keepBranch = optionalBool(body, kKeepBranch).value_or(true);
    const auto folder = optionalString(body, QStringLiteral("folder"));
    const auto accountId = optionalString(body, QStringLiteral("account_id"));
    const auto prompt = optionalString(body, key::prompt);
    const auto model = optionalString(body, QStringLiteral("model"));
    const auto effort = optionalString(body, QStringLiteral("effort"));
    const auto mode = optionalString(body, QStringLiteral("permission_mode"));
    // A request for an isolated copy is ignored for a shell, which works in the project's own
    // folder.
    const bool isolated = optionalBool(body, kWorktree).value_or(false) && kind != QLatin1String("shell");
    const auto session = optionalString(body, QStringLiteral("session"));
    const auto cliId = optionalString(body, kCli);
    const auto command = optionalString(body, kCommand);
    const double x = optionalNumber(body, QStringLiteral("x")).value_or(0);
    const double y = optionalNumber(body, QStringLiteral("y")).value_or(0);
    const double w = optionalNumber(body, QStringLiteral("w")).value_or(720);
    const double h = optionalNumber(body, QStringLiteral("h")).value_or(456);
    if (w <= 0 || h <= 0)
        badRequest(QStringLiteral("El tamaño de la tarjeta debe ser positivo."));
    // The check is a callback that may be unset; in that case the account id is accepted as it
    // comes.
    if (accountId && accountExists && !accountExists(*accountId))
        notFound(QStringLiteral("No existe esa cuenta."));

    QJsonObject cli;
    if (kind == QLatin1String("cli")) {
        if (!cliId)
            badRequest(QStringLiteral("Falta «cli»."));
        if (*cliId == QLatin1String("custom")) {
            if (!command)
                badRequest(QStringLiteral("Falta el comando que debe correr."));
            // Split here only to refuse an empty or malformed command early. The command is stored
            // as one string and split again at each launch.
            if (QString error; splitCommand(*command, &error).isEmpty())
                badRequest(error);
            cli = {{key::id, *cliId}, {kCommand, command->trimmed()}};
        } else {
            if (m_tools.cli(*cliId).isEmpty())
                badRequest(QStringLiteral("No conozco la herramienta «%1».").arg(excerpt(*cliId)));
            cli = {{key::id, *cliId}, {kCommand, *cliId}};
        }
    }
    const QString projectPath = m_projects.path(projectId);
    const QString folderPath = folder && !folder->isEmpty() ? m_projects.resolveFolder(projectId, *folder)
                                                            : projectPath;

    const QString id = newId();
    QJsonObject wire{{key::id, id},
                     {key::name, name.isEmpty() ? QStringLiteral("agente") : name},
                     {key::kind, kind},
                     {key::projectId, projectId},
                     {kCwd, folderPath},
                     {key::status, QStringLiteral("starting")},
                     {QStringLiteral("x"), x},
                     {QStringLiteral("y"), y},
                     {QStringLiteral("w"), w},
                     {QStringLiteral("h"), h}};
    if (autoName)
        wire.insert(QStringLiteral("name_source"), QStringLiteral("auto"));
    if (!cli.isEmpty())
        wire.insert(kCli, cli);
    if (folder && !folder->isEmpty())
        wire.insert(QStringLiteral("folder"), *folder);
    if (isDeep(kind)) {
        setOrRemove(wire, QStringLiteral("account_id"), accountId);
        setOrRemove(wire, QStringLiteral("model"), model);
        setOrRemove(wire, QStringLiteral("effort"), effort);
        setOrRemove(wire, QStringLiteral("permission_mode"), mode);
        setOrRemove(wire, kSession, session);
    }

    // The only step here that changes the disk, so it comes after the checks on the body. If git
    // refuses, its error is thrown and no agent is added.
    if (isolated) {
        if (!m_projects.isGit(projectId))
            badRequest(QStringLiteral("La copia aislada necesita un proyecto con git."));
        const QString branch = git::freeBranch(projectPath,
                                               QStringLiteral("corvane/") + slug(wire.value(key::name).toString()));
        // Named by the agent's id, so agents with equal names get separate folders.
        const QString copy = m_home.folder(QStringLiteral("worktrees")) + u'/' + id;
        const git::Result added = git::run(
            projectPath, {QStringLiteral("worktree"), QStringLiteral("add"), QStringLiteral("-b"), branch, copy});
        if (!added.ok)
            throw ApiError{409, added.error};
        wire.insert(kWorktree, QJsonObject{{key::path, copy}, {QStringLiteral("branch"), branch}});
        // Moves the chosen folder into the copy: with the project at /p and the folder /p/app/ui,
        // the agent works in app/ui under the copy. A folder that git does not track is absent
        // from a new worktree, and the agent then starts at the copy's root.
        const QString relative = QDir(projectPath).relativeFilePath(folderPath);
        const QString inCopy = QDir::cleanPath(copy + u'/' + relative);
        wire.insert(kCwd, QFileInfo(inCopy).isDir() ? inCopy : copy);
    }

    QJsonObject extra{{kKeepBranch, keepBranch}};
    // The prompt is kept out of `wire` and held for launch(), which passes it on the first start
    // only. A shell gets none.
    if (prompt && !prompt->isEmpty() && kind != QLatin1String("shell"))
        extra.insert(key::prompt, *prompt);
    Agent agent{wire, extra};
    prepareStart(agent);
    m_index.insert(id, m_agents.size());
    m_agents.append(std::move(agent));
    announce(id, true);
    return id;
}

// Must run before each start(). The first call finds no `launched` mark and makes this the first
// run; later calls find it and do not. The mark is saved with the agent, so a restarted runner
// does not repeat the opening prompt either.
void AgentRegistry::prepareStart(Agent &agent)
{
    agent.firstRun = !agent.extra.value(kLaunched).toBool();
    agent.extra.insert(kLaunched, true);
    agent.wire.insert(key::status, QStringLiteral("starting"));
    agent.wire.remove(kDetail);
}

void AgentRegistry::start(const QString &id)
{
    // Gone meanwhile, or its making taken back.
    if (!contains(id))
        return;
    Agent &agent = at(id);
    // The old terminal is let go before the launch, so an agent has at most one and a failed
    // launch leaves it with none.
    retire(agent);
    announce(id, launch(agent));
}

// Builds the command line for the agent's kind and starts it in a new terminal. On failure it sets
// the "error" status with the reason, which announces itself, and returns false. The result tells
// start() whether `wire` gained something worth saving: true only on the first successful run of a
// "cli" agent.
bool AgentRegistry::launch(Agent &agent)
{
    const QString id = agent.wire.value(key::id).toString();
    const QString kind = agent.wire.value(key::kind).toString();
    // Reading the flag also clears it, so even a launch that fails below uses up the prompt.
    const QString prompt = std::exchange(agent.firstRun, false) ? agent.extra.value(key::prompt).toString() : QString();

    Terminal::Launch launch;
    launch.workingDirectory = agent.wire.value(kCwd).toString();
    QByteArray typeAfterStart;
    if (kind == QLatin1String("shell")) {
        launch.program = Terminal::loginShell();
        launch.arguments = {QStringLiteral("-l")};
    } else if (kind == QLatin1String("cli")) {
        QString error;
        QStringList words = splitCommand(agent.wire.value(kCli).toObject().value(kCommand).toString(), &error);
        if (words.isEmpty()) {
            setStatus(id, QStringLiteral("error"), error);
            return false;
        }
        launch.program = words.takeFirst();
        launch.arguments = words;
        // There is no common way to hand a prompt to an arbitrary program, so it is typed into the
        // terminal once the program is up; the carriage return acts as Enter.
        if (!prompt.isEmpty())
            typeAfterStart = prompt.toUtf8() + '\r';
    } else {
        launch.program = m_tools.path(kind);
        if (launch.program.isEmpty()) {
            setStatus(id, QStringLiteral("error"),
                      QStringLiteral("No encontré %1 en este equipo. Instálalo y pulsa Reiniciar.").arg(kind));
            return false;
        }
        const QString model = agent.wire.value(QStringLiteral("model")).toString();
        const QString session = agent.wire.value(kSession).toString();
        if (kind == QLatin1String("claude")) {
            if (!model.isEmpty())
                launch.arguments << QStringLiteral("--model") << model;
            const QString mode = agent.wire.value(QStringLiteral("permission_mode")).toString();
            if (!mode.isEmpty())
                launch.arguments << QStringLiteral("--permission-mode") << mode;
            if (!session.isEmpty())
                launch.arguments << QStringLiteral("--resume") << session;
        } else {
            // For this tool "resume" is a subcommand and has to precede the options. Session s1,
            // model m1 and prompt hi give: resume s1 -m m1 hi.
            if (!session.isEmpty())
                launch.arguments << QStringLiteral("resume") << session;
            if (!model.isEmpty())
                launch.arguments << QStringLiteral("-m") << model;
        }
        // One argument, however many words it has, and after the options.
        if (!prompt.isEmpty())
            launch.arguments << prompt;
    }

    auto *terminal = new Terminal(m_home.path(), this);
    QString error;
    if (!terminal->start(launch, &error)) {
        delete terminal;
        setStatus(id, QStringLiteral("error"), error);
        return false;
    }
    agent.terminal = terminal;
    agent.stopping = false;
    agent.wire.insert(key::status, QStringLiteral("starting"));
    agent.wire.remove(kDetail);
    QJsonObject cli = agent.wire.value(kCli).toObject();
    const bool ranFirst = agent.wire.contains(kCli) && !cli.value(QStringLiteral("ran")).toBool();
    if (ranFirst) {
        cli.insert(QStringLiteral("ran"), true);
        agent.wire.insert(kCli, cli);
    }
    // The callback holds the id and not the agent, whose place in memory can change. Comparing
    // terminals ignores a program that is no longer the agent's current one. `stopping` tells an
    // end asked for through stop() from one the program reached by itself.
    connect(terminal, &Terminal::finished, this, [this, id, terminal](int exitCode, int signal) {
        if (!m_index.contains(id) || at(id).terminal != terminal)
            return;
        Agent &agent = at(id);
        if (agent.stopping)
            setStatus(id, QStringLiteral("stopped"));
        else if (signal)
            setStatus(id, QStringLiteral("exited"), QStringLiteral("Terminó por la señal %1.").arg(signal));
        else
            setStatus(id, QStringLiteral("exited"), QStringLiteral("Terminó con código %1.").arg(exitCode));
        agent.stopping = false;
    });
    // A shell is simply running; a program is working or ready by its output.
    TermActivity *activity = nullptr;
    if (kind != QLatin1String("shell")) {
        activity = new TermActivity(terminal, m_options.quietSpell);
        connect(activity, &TermActivity::changed, this,
                [this, id, terminal](bool working) { setActivity(id, terminal, working); });
    }
    // Started: "starting" is seen by the snapshot of this turn, the running status after it.
    QTimer::singleShot(0, terminal, [this, id, terminal, activity, typeAfterStart] {
        // The program may have ended before this turn came, and its "exited" status must not be
        // overwritten. With the terminal as context, both timers are dropped if it is deleted.
        if (!terminal->isRunning())
            return;
        if (activity)
            setActivity(id, terminal, activity->isWorking());
        else
            setStatus(id, QStringLiteral("running"));
        if (!typeAfterStart.isEmpty())
            QTimer::singleShot(promptDelay, terminal, [terminal, typeAfterStart] { terminal->write(typeAfterStart); });
    });
    return ranFirst;
}

// Detaches the terminal from the agent and ends it in the background. The pointer is cleared
// first, so late signals no longer match the agent, and disconnecting keeps its end from being
// reported as the agent's.
void AgentRegistry::retire(Agent &agent)
{
    Terminal *terminal = std::exchange(agent.terminal, nullptr);
    if (!terminal)
        return;
    // Its watchers reconnect and find the agent's next terminal.
    qDeleteAll(terminal->findChildren<TermChannel *>(Qt::FindDirectChildrenOnly));
    terminal->disconnect(this);
    // Also when its program has ended: what that left running ends with the agent.
    if (terminal->isRunning())
        connect(terminal, &Terminal::finished, terminal, &QObject::deleteLater);
    else
        terminal->deleteLater();
    // Still valid after deleteLater(), which deletes only once control returns to the event loop.
    // For a running program the deletion is connected before this call, so its end cannot be
    // missed.
    terminal->terminate(m_options.stopGrace);
}

void AgentRegistry::setStatus(const QString &id, const QString &status, const QString &detail)
{
    if (!m_index.contains(id))
        return;
    QJsonObject &wire = at(id).wire;
    const QString previous = wire.value(key::status).toString();
    // Repeated reports of the same state stop here and cause no signal.
    if (previous == status && wire.value(kDetail).toString() == detail)
        return;
    wire.insert(key::status, status);
    setOrRemove(wire, kDetail, detail.isEmpty() ? std::nullopt : std::optional<QString>(detail));
    // Every live status is loaded as "stopped": moving between them saves nothing new.
    announce(id, !(liveStatuses.contains(previous) && liveStatuses.contains(status)));
}

// Working and ready change often; as live statuses they are not saved, since a runner
// that starts again finds no program running anyway.
void AgentRegistry::setActivity(const QString &id, const Terminal *terminal, bool working)
{
    // A retired terminal can keep producing output while it ends, and its watcher is still
    // connected; the comparison keeps that from changing the status of its successor.
    if (!m_index.contains(id) || at(id).terminal != terminal || !terminal->isRunning())
        return;
    setStatus(id, working ? QStringLiteral("working") : QStringLiteral("ready"));
}

void AgentRegistry::order(const QString &id, const QString &text)
{
    running(id).write(text.toUtf8() + '\r');
}

void AgentRegistry::interrupt(const QString &id)
{
    // The byte a terminal sends for Ctrl+C. It interrupts what the program is doing, while stop()
    // ends the program.
    running(id).write(QByteArrayLiteral("\x03"));
}

void AgentRegistry::stop(const QString &id)
{
    Agent &agent = at(id);
    if (!agent.terminal || !agent.terminal->isRunning())
        return;
    // Set before the program is told to end, so that the finished handler reports "stopped" and
    // not "exited".
    agent.stopping = true;
    agent.terminal->terminate(m_options.stopGrace);
}

// Only marks the agent. Its old program runs on until start() retires it.
void AgentRegistry::restart(const QString &id)
{
    prepareStart(at(id));
    announce(id, true);
}

// Reads and checks every field before writing one, so a bad request leaves the agent as it was. A
// field missing from the body keeps its value.
void AgentRegistry::patch(const QString &id, const QJsonObject &body)
{
    Agent &agent = at(id);
    const auto name = optionalString(body, key::name);
    const auto color = optionalString(body, QStringLiteral("color"));
    const auto autoName = optionalBool(body, QStringLiteral("auto_name"));
    const auto archived = optionalBool(body, QStringLiteral("archived"));
    const auto role = optionalString(body, QStringLiteral("role"));
    const auto instructions = optionalString(body, QStringLiteral("instructions"));
    std::optional<double> frame[4];
    const QString frameKeys[4] = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("w"), QStringLiteral("h")};
    for (int i = 0; i < 4; ++i)
        frame[i] = optionalNumber(body, frameKeys[i]);
    if (name && name->trimmed().isEmpty())
        badRequest(QStringLiteral("El nombre no puede quedar vacío."));
    if ((frame[2] && *frame[2] <= 0) || (frame[3] && *frame[3] <= 0))
        badRequest(QStringLiteral("El tamaño de la tarjeta debe ser positivo."));

    QJsonObject &wire = agent.wire;
    if (name) {
        wire.insert(key::name, name->trimmed());
        wire.insert(QStringLiteral("name_source"), QStringLiteral("user"));
    }
    // Comes after the name on purpose: a body with both a name and a true auto_name ends as
    // "auto". A false auto_name changes nothing.
    if (autoName && *autoName)
        wire.insert(QStringLiteral("name_source"), QStringLiteral("auto"));
    // An empty colour removes the field, whereas an empty role or instructions text is stored as
    // empty.
    if (color)
        setOrRemove(wire, QStringLiteral("color"), color->isEmpty() ? std::nullopt : color);
    if (archived)
        wire.insert(QStringLiteral("archived"), *archived);
    if (role)
        wire.insert(QStringLiteral("role"), *role);
    if (instructions)
        wire.insert(QStringLiteral("instructions"), *instructions);
    for (int i = 0; i < 4; ++i)
        if (frame[i])
            wire.insert(frameKeys[i], *frame[i]);
    announce(id, true);
}

void AgentRegistry::remove(const QString &id)
{
    // Read before take() erases it, so that restore() can put the agent back in the same place. An
    // unknown id gives 0 here, but take() then throws and nothing is parked.
    const qsizetype place = m_index.value(id);
    m_removed.insert(id, {take(id), place});
    announce(id, true);
}

QJsonObject AgentRegistry::finishRemoval(const QString &id)
{
    Agent agent = m_removed.take(id).agent;
    return letGo(agent, false);
}

AgentRegistry::Agent AgentRegistry::take(const QString &id)
{
    at(id);
    const qsizetype index = m_index.take(id);
    Agent agent = m_agents.takeAt(index);
    // Everything behind the gap moves up by one: taking B out of A, B, C changes the index of C
    // from 2 to 1.
    for (qsizetype i = index; i < m_agents.size(); ++i)
        m_index[m_agents[i].wire.value(key::id).toString()] = i;
    return agent;
}

void AgentRegistry::put(Agent agent, qsizetype place)
{
    // Other agents may have been removed meanwhile; an old place of 4 in a list of 2 becomes 2,
    // the end.
    place = std::min(place, m_agents.size());
    m_agents.insert(place, std::move(agent));
    for (qsizetype i = place; i < m_agents.size(); ++i)
        m_index[m_agents[i].wire.value(key::id).toString()] = i;
}

// Ends the agent's program and clears away its isolated copy if it has one. The reply names the
// copy when it was kept and is empty otherwise. `dropBranch` overrides the agent's keep_branch
// setting, for an agent whose creation is taken back.
QJsonObject AgentRegistry::letGo(Agent &agent, bool dropBranch)
{
    retire(agent);
    QJsonObject reply;
    const QJsonObject worktree = agent.wire.value(kWorktree).toObject();
    const QString copy = worktree.value(key::path).toString();
    if (!copy.isEmpty() && QFileInfo(copy).isDir()) {
        const git::Result status = git::run(copy, {QStringLiteral("status"), QStringLiteral("--porcelain")});
        // Porcelain output is empty only when there are no changes or untracked files. A status
        // that fails is treated like pending work, so the folder stays.
        if (!status.ok || !status.output.trimmed().isEmpty()) {
            // Work that is not committed anywhere else is never thrown away.
            reply.insert(QStringLiteral("kept_worktree"), copy);
        } else {
            const QString project = m_projects.contains(agent.wire.value(key::projectId).toString())
                ? m_projects.path(agent.wire.value(key::projectId).toString())
                : copy;
            git::run(project, {QStringLiteral("worktree"), QStringLiteral("remove"), QStringLiteral("--force"), copy});
            // Comes after the worktree is removed, because git refuses to delete a branch that a
            // worktree has checked out. Without a saved setting the branch is kept.
            if (dropBranch || !agent.extra.value(kKeepBranch).toBool(true))
                git::run(project,
                         {QStringLiteral("branch"), QStringLiteral("-D"),
                          worktree.value(QStringLiteral("branch")).toString()});
        }
    }
    return reply;
}

void AgentRegistry::setSetting(const QString &id, const QString &key, const QString &value)
{
    Agent &agent = at(id);
    if (key == QLatin1String("account_id") && accountExists && !accountExists(value))
        notFound(QStringLiteral("No existe esa cuenta."));
    agent.wire.insert(key, value);
    announce(id, true);
}

// Returns whether the caller has to follow with start(). For a shell or "cli" agent the
// conversation is only recorded.
bool AgentRegistry::setConversation(const QString &id, const QString &session)
{
    Agent &agent = at(id);
    agent.wire.insert(kSession, session);
    // A conversation agent continues the chosen conversation at once.
    const bool startAgain = isDeep(agent.wire.value(key::kind).toString());
    if (startAgain)
        prepareStart(agent);
    announce(id, true);
    return startAgain;
}

void AgentRegistry::clearSuggestion(const QString &id)
{
    Agent &agent = at(id);
    if (agent.wire.contains(QStringLiteral("suggestion"))) {
        agent.wire.remove(QStringLiteral("suggestion"));
        announce(id, true);
    }
}

QJsonObject AgentRegistry::push(const QString &id)
{
    const Agent &agent = at(id);
    const QJsonObject worktree = agent.wire.value(kWorktree).toObject();
    const QString copy = worktree.value(key::path).toString();
    if (copy.isEmpty())
        badRequest(QStringLiteral("Este agente no trabaja en una copia aislada."));
    // HEAD pushes the branch the copy is on under its own name, and -u makes it the upstream for
    // later pushes.
    const git::Result pushed = git::run(
        copy, {QStringLiteral("push"), QStringLiteral("-u"), QStringLiteral("origin"), QStringLiteral("HEAD")}, 60000);
    if (!pushed.ok)
        throw ApiError{409, pushed.error};
    const git::Result remote = git::run(
        copy, {QStringLiteral("remote"), QStringLiteral("get-url"), QStringLiteral("origin")});
    const QString compare = git::compareUrl(QString::fromUtf8(remote.output).trimmed(),
                                            worktree.value(QStringLiteral("branch")).toString());
    m_projects.refresh();
    // Without a comparison address the reply is an empty object; the push itself has succeeded by
    // then.
    return compare.isEmpty() ? QJsonObject() : QJsonObject{{QStringLiteral("compare_url"), compare}};
}

// A separate login shell in the agent's folder, which is inside the copy for an isolated agent. It
// belongs to the sessions and not to the agent, so it leaves the agent's terminal and status alone
// and works while the agent is stopped.
QString AgentRegistry::openShell(const QString &id)
{
    const Agent &agent = at(id);
    return m_sessions.open(
        {Terminal::loginShell(), {QStringLiteral("-l")}, agent.wire.value(kCwd).toString(), {}, {120, 32}});
}

} // namespace corvane::runner
