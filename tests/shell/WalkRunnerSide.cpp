// The walk's steps that the runner in use takes on its own, between the user's: what another
// client, a schedule or an agent changes while the window shows it. An agent renamed, archived,
// brought back, deleted or added, its status or profile changed; a routine run, renamed,
// rescheduled, paused or resumed, removed or added; a project or an account come, renamed or
// gone; a route that answers late. A change meets, more often than chance would have it, what a
// control left open acts on.

#include "WindowWalk.h"

#include "link/Status.h"
#include "sessions/RoutinesPage.h"
#include "support/Wait.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollBar>

using namespace std::chrono_literals;

namespace corvane::test {

namespace {

// These strings are both the keys of the arrays in the runner's state and the list names given to
// change(), add(), remove(), underControl() and itemWent().
const QString agentsList = QStringLiteral("agents");
const QString routinesList = QStringLiteral("routines");
const QString projectsList = QStringLiteral("projects");
const QString accountsList = QStringLiteral("accounts");

// Names the runner gives, of every script a name may have.
const QStringList runnerNames{QStringLiteral("Revisión nocturna"),
                              QStringLiteral("Ñandú"),
                              QStringLiteral("Βήτα"),
                              QStringLiteral("Despliegue"),
                              QStringLiteral("Informe de marzo"),
                              QStringLiteral("Cobros pendientes 2"),
                              QStringLiteral("Limpieza semanal")};

// Schedules as the routine editor sends them back untouched.
const QList<QJsonObject> schedules{
    {{"kind", "daily"}, {"time", "08:30"}, {"days", QJsonArray{1, 2, 3, 4, 5}}},
    {{"kind", "every"}, {"minutes", 15}},
    {{"kind", "every"}, {"minutes", 120}},
    {{"kind", "daily"}, {"time", "20:00"}, {"days", QJsonArray{}}},
    {{"kind", "once"}, {"at", 1830003600}},
};

// Items keep the order of the state, which the project removal relies on to spare the first. A
// list the state lacks reads as an empty array, so callers only need to check for an empty result.
// Without `which`, every item is kept.
QList<QJsonObject> itemsOf(const QJsonObject &state, const QString &list,
                           const std::function<bool(const QJsonObject &)> &which = {})
{
    QList<QJsonObject> items;
    for (const QJsonValue &item : state.value(list).toArray())
        if (!which || which(item.toObject()))
            items << item.toObject();
    return items;
}

QString idOf(const QJsonObject &item)
{
    return item[QStringLiteral("id")].toString();
}

// The item as a step's line names it: {"id": "p2", "name": "fotos"} gives «fotos» (p2). Accounts
// carry a label instead of a name, so the label is looked for first. Both values go into one arg()
// call, so a percent sign in a name is not taken for a place to fill.
QString nameOf(const QJsonObject &item)
{
    const QString name = item.contains(QStringLiteral("label")) ? item[QStringLiteral("label")].toString()
                                                                : item[QStringLiteral("name")].toString();
    return QStringLiteral("«%1» (%2)").arg(name, idOf(item));
}

// Only a JSON true counts. A missing or null value reads as false, which is why writing null is
// enough to bring an agent back.
bool archived(const QJsonObject &agent)
{
    return agent[QStringLiteral("archived")].toBool();
}

// A name the runner gives `item` in place of the one it has.
QString newName(const QJsonObject &item, std::mt19937 &random)
{
    // Leaving out the present name makes each rename a real change; otherwise the wait for the new
    // name could be met by the old one. The seven names differ, so at least six are left to pick
    // from.
    QStringList others = runnerNames;
    others.removeAll(item[QStringLiteral("name")].toString());
    return pick(others, random);
}

// JSON numbers are doubles, and whole seconds of this size are held exactly in one. The waits that
// compare lastRun and nextRun with == depend on that.
double now()
{
    return double(QDateTime::currentSecsSinceEpoch());
}

} // namespace

// Gives nothing when there is no runner in use or when either wait runs out, about eleven seconds
// at the longest. The second wait starts only after the first has succeeded, and the step is then
// dropped before anything has changed.
std::optional<RunnerControl> WindowWalk::runnerToChange()
{
    // The runner the window is connected to, once its streams are up again: what it changes
    // reaches the window at once, and the user's next step meets it.
    const std::optional<RunnerControl> runner = currentRunner();
    if (!runner || !waitUntil([this] { return runnerUp(store->connectionName()); }, 5s)
        || !waitUntil([this] { return store->phase.peek() == Phase::ready(); }, 6s))
        return std::nullopt;
    return runner;
}

// Waits up to five seconds for `shown` to hold. The result is not looked at: a window that never
// shows the change does not end the step here, and queued work is run in both cases.
void WindowWalk::windowTakes(const std::function<bool()> &shown)
{
    waitUntil(shown, 5s);
    runQueued();
}

// Prefers the items that a visible open control acts on. `items` must not be empty, which callers
// check first, since the last line picks from it. An item with two open controls is listed twice
// and so weighs double among those under control.
QJsonObject WindowWalk::underControl(const QList<QJsonObject> &items, const QString &list, std::mt19937 &random) const
{
    QList<QJsonObject> under;
    for (const OpenControl &control : m_controls)
        if (control.widget && control.widget->isVisible() && control.subject.list == list)
            for (const QJsonObject &item : items)
                if (idOf(item) == control.subject.id)
                    under << item;
    // The draw is 0, 1 or 2, so two times in three the pick is limited to items under control.
    // With one such agent among four and an even pick, its chance is 2/3 + 1/3 × 1/4 = 3/4 instead
    // of 1/4. The remaining third keeps other items changing while a control is open.
    if (!under.isEmpty() && std::uniform_int_distribution(0, 2)(random) > 0)
        return pick(under, random);
    return pick(items, random);
}

QList<Action> WindowWalk::runnerActions()
{
    // The runner in use makes one of `changes`; the line names the runner.
    const auto oneOf = [this](QList<RunnerChange> changes) {
        // The returned function holds its own copy of `changes`, since it runs after
        // runnerActions() has returned. It gives the line for the step, or nothing when no change
        // was made.
        return [this, changes](std::mt19937 &random) -> std::optional<QString> {
            const std::optional<RunnerControl> runner = runnerToChange();
            // The state is read once the runner is ready and before the change, so the change
            // picks among items that exist now. Lines built from it afterwards still tell the old
            // name of a renamed item.
            const std::optional<QJsonObject> state = runner ? runner->state() : std::nullopt;
            if (!state)
                return std::nullopt;
            const QString name = store->connectionName();
            // One change is drawn and not replaced by another when it finds nothing to act on.
            // With no routines left, for example, pausing one gives nothing and so does the step.
            const std::optional<QString> done = pick(changes, random)(*runner, *state, random);
            return done ? std::optional(QStringLiteral("the runner of «%1» %2").arg(name, *done)) : std::nullopt;
        };
    };
    // Not on the wall clock: whether it can be taken is the same whenever a walk is taken again.
    const auto up = [this] { return currentRunner().has_value(); };
    // The lists of changes are built once, here. They hold no items of their own: what they act on
    // comes from the state handed to them at each step.
    return {
        {QStringLiteral("the runner changes an agent"), 3, up, oneOf(agentChanges())},
        {QStringLiteral("the runner changes a routine"), 3, up, oneOf(routineChanges())},
        {QStringLiteral("the runner changes a project or an account"), 1, up, oneOf(projectAndAccountChanges())},
        {QStringLiteral("a route answers slowly"), 1, up,
         oneOf({[](const RunnerControl &runner, const QJsonObject &state,
                   std::mt19937 &random) -> std::optional<QString> {
             // One route at a time is slow; now and then none is.
             const QList<QJsonObject> agents = itemsOf(state, agentsList);
             const QList<QJsonObject> routines = itemsOf(state, routinesList);
             // 0 clears the delays, and 1 to 3 choose one of the routes below. The paths need the
             // id of an agent and of a routine, so a state without either also clears them.
             const int choice = std::uniform_int_distribution(0, 3)(random);
             if (choice == 0 || agents.isEmpty() || routines.isEmpty()) {
                 runner.setFaults({});
                 return QStringLiteral("answers every route at once again");
             }
             // Both ends are included: the answer comes 1.5 to 4 seconds late.
             const int delay = std::uniform_int_distribution(1500, 4000)(random);
             const QString agent = idOf(pick(agents, random));
             const QString routine = idOf(pick(routines, random));
             const QList<std::pair<QString, QString>> routes{{"PATCH", "api/agents/" + agent},
                                                             {"POST", "api/agents/" + agent + "/permission"},
                                                             {"PUT", "api/routines/" + routine}};
             // Choice 0 has returned by now, so the index runs from 0 to 2: choice 2 takes the
             // permission route.
             const auto &[method, path] = routes[choice - 1];
             runner.setFaults({QJsonObject{{"method", method}, {"path", path}, {"delay_ms", delay}}});
             return QStringLiteral("answers %1 /%2 only after %3 ms").arg(method, path).arg(delay);
         }})},
    };
}

// A change picks an item from the state, tells the runner, notes new texts in m_texts, waits for
// the window and returns its line. When an item left the board or came back, itemWent() is told as
// well. With nothing to act on, it returns nothing before it touches the runner.
QList<WindowWalk::RunnerChange> WindowWalk::agentChanges()
{
    // Builds the condition for windowTakes(). It looks the agent up anew each time it is asked, so
    // it sees what the window holds at that moment, and it is false while the window has no such
    // agent. The id and the test are copied because the condition outlives this call.
    const auto agentShown = [this](const QString &id, const std::function<bool(const Agent &)> &holds) {
        return [this, id, holds] {
            const std::optional<Agent> shown = windowAgent(id);
            return shown && holds(*shown);
        };
    };
    return {
        [this, agentShown](const RunnerControl &runner, const QJsonObject &state,
                           std::mt19937 &random) -> std::optional<QString> {
            const QList<QJsonObject> agents = itemsOf(state, agentsList);
            if (agents.isEmpty())
                return std::nullopt;
            const QJsonObject agent = underControl(agents, agentsList, random);
            const QString name = newName(agent, random);
            runner.change(agentsList, idOf(agent), {{"name", name}, {"name_source", "user"}});
            m_texts << name;
            windowTakes(agentShown(idOf(agent), [name](const Agent &shown) { return shown.name == name; }));
            return QStringLiteral("renames the agent %1 «%2»").arg(nameOf(agent), name);
        },
        [this](const RunnerControl &runner, const QJsonObject &state, std::mt19937 &random) -> std::optional<QString> {
            // Agents already archived are left out, as archiving them again would leave the window
            // nothing new to show.
            const QList<QJsonObject> agents = itemsOf(state, agentsList, [](auto &agent) { return !archived(agent); });
            if (agents.isEmpty())
                return std::nullopt;
            const QJsonObject agent = underControl(agents, agentsList, random);
            runner.change(agentsList, idOf(agent), {{"archived", true}});
            // Looks for the agent among the archived ones instead of for its absence from the
            // board, so the wait ends when it has arrived there, not merely when it has left.
            windowTakes([&] {
                const QList<Agent> &shelved = store->archived.peek();
                return std::ranges::find(shelved, idOf(agent), &Agent::id) != shelved.end();
            });
            // Told after the wait, so that the window has had its time to take the change first.
            itemWent(agentsList, idOf(agent), Went::archived);
            return QStringLiteral("archives the agent %1").arg(nameOf(agent));
        },
        [this](const RunnerControl &runner, const QJsonObject &state, std::mt19937 &random) -> std::optional<QString> {
            // The reverse of the change above: only archived agents qualify, and the wait looks
            // for the agent in the snapshot.
            const QList<QJsonObject> agents = itemsOf(state, agentsList, archived);
            if (agents.isEmpty())
                return std::nullopt;
            const QJsonObject agent = underControl(agents, agentsList, random);
            runner.change(agentsList, idOf(agent), {{"archived", QJsonValue::Null}});
            windowTakes([&] { return store->snapshot.peek().findAgent(idOf(agent)) != nullptr; });
            itemWent(agentsList, idOf(agent), Went::broughtBack);
            return QStringLiteral("brings the agent %1 back to the board").arg(nameOf(agent));
        },
        [this](const RunnerControl &runner, const QJsonObject &state, std::mt19937 &random) -> std::optional<QString> {
            // Unlike archiving, deletion may take any agent, archived or not. The wait therefore
            // asks windowAgent() instead of looking in one particular list.
            const QList<QJsonObject> agents = itemsOf(state, agentsList);
            if (agents.isEmpty())
                return std::nullopt;
            const QJsonObject agent = underControl(agents, agentsList, random);
            runner.remove(agentsList, idOf(agent));
            windowTakes([&] { return !windowAgent(idOf(agent)); });
            itemWent(agentsList, idOf(agent), Went::removed);
            return QStringLiteral("deletes the agent %1").arg(nameOf(agent));
        },
        [this](const RunnerControl &runner, const QJsonObject &state, std::mt19937 &random) -> std::optional<QString> {
            // A new agent belongs to a project and takes its working directory from the project's
            // path, so without projects none is added.
            const QList<QJsonObject> projects = itemsOf(state, projectsList);
            if (projects.isEmpty())
                return std::nullopt;
            const QJsonObject project = underControl(projects, projectsList, random);
            const bool shell = std::uniform_int_distribution(0, 1)(random) == 0;
            const QString name = pick(runnerNames, random);
            // Out of the way of the walk's own cards.
            const int slot = int(itemsOf(state, agentsList).size()) % 8;
            // The first status has to fit the kind. Both used here are among those the status
            // change below may draw for that kind.
            const QJsonObject agent{{"name", name},
                                    {"kind", shell ? "shell" : "claude"},
                                    {"project_id", idOf(project)},
                                    {"cwd", project[QStringLiteral("path")]},
                                    {"status", shell ? "running" : "ready"},
                                    {"x", 3100 + 40 * slot},
                                    {"y", 40 * slot},
                                    {"w", 480},
                                    {"h", 300}};
            // The id comes from the runner, and the wait and the line go by it, since the name may
            // be one that another agent already has.
            const std::optional<QString> id = runner.add(agentsList, agent, QStringLiteral("n"));
            if (!id)
                return std::nullopt;
            // Noted only once the runner has taken the agent, so a failed add leaves no text
            // behind.
            m_texts << name;
            windowTakes([&] { return windowAgent(*id).has_value(); });
            return QStringLiteral("adds the %1 «%2» (%3) to the project %4")
                .arg(shell ? QStringLiteral("terminal") : QStringLiteral("agent"), name, *id, nameOf(project));
        },
        [this, agentShown](const RunnerControl &runner, const QJsonObject &state,
                           std::mt19937 &random) -> std::optional<QString> {
            const QList<QJsonObject> agents = itemsOf(state, agentsList, [](auto &agent) { return !archived(agent); });
            if (agents.isEmpty())
                return std::nullopt;
            const QJsonObject agent = underControl(agents, agentsList, random);
            const bool shell = agent[QStringLiteral("kind")].toString() == u"shell";
            // A terminal and an agent have separate sets of statuses. The one drawn may be the one
            // the agent already has; the wait can then be met at once.
            const QString status = pick(
                shell ? QStringList{"running", "exited"} : QStringList{"working", "ready", "stopped", "error"}, random);
            runner.change(agentsList, idOf(agent), {{"status", status}});
            // The runner is sent the status as text, while the window holds a Status, so the text
            // is converted once for the comparison.
            const Status wanted = statusFromWire(status.toStdString());
            windowTakes(agentShown(idOf(agent), [wanted](const Agent &shown) { return shown.status == wanted; }));
            return QStringLiteral("finds the agent %1 %2").arg(nameOf(agent), status);
        },
        // What another client sets in the agent's profile.
        [this, agentShown](const RunnerControl &runner, const QJsonObject &state,
                           std::mt19937 &random) -> std::optional<QString> {
            const QList<QJsonObject> agents = itemsOf(state, agentsList);
            if (agents.isEmpty())
                return std::nullopt;
            const QJsonObject agent = underControl(agents, agentsList, random);
            const QString role = pick(QStringList{"revisor", "backend", "SEO"}, random);
            const QString instructions = QStringLiteral("Responde en español.");
            runner.change(agentsList, idOf(agent), {{"role", role}, {"instructions", instructions}});
            m_texts << role << instructions;
            // The wait looks at the role alone, as the instructions went out in the same change.
            windowTakes(agentShown(idOf(agent), [role](const Agent &shown) { return shown.role == role; }));
            return QStringLiteral("gives the agent %1 the role «%2» and instructions").arg(nameOf(agent), role);
        },
    };
}

QList<WindowWalk::RunnerChange> WindowWalk::routineChanges()
{
    // The same kind of condition as agentShown, for routines. The snapshot may hold no list of
    // routines at all; value_or() makes that an empty one, so the condition is false instead of
    // reading a missing value.
    const auto routineShown = [this](const QString &id, const std::function<bool(const Routine &)> &holds) {
        return [this, id, holds] {
            for (const Routine &routine : store->snapshot.peek().routines.value_or(QList<Routine>()))
                if (routine.id == id)
                    return holds(routine);
            return false;
        };
    };
    // A routine of the state, and the routines page's scroll before a change of its row, which
    // must not move it.
    const auto aRoutine = [this](const QJsonObject &state, std::mt19937 &random) -> std::optional<QJsonObject> {
        // Changes to an existing routine start here, so that the scroll is noted before the runner
        // is told anything. Without routines it returns first and leaves m_keptScroll as it was.
        const QList<QJsonObject> routines = itemsOf(state, routinesList);
        if (routines.isEmpty())
            return std::nullopt;
        // findChild() gives null when the window has no routines page. A hidden page is passed
        // over too, and m_keptScroll then keeps its earlier value.
        if (const auto *page = window->findChild<RoutinesPage *>(); page && page->isVisible())
            m_keptScroll = page->verticalScrollBar()->value();
        return underControl(routines, routinesList, random);
    };
    return {
        [this, routineShown, aRoutine](const RunnerControl &runner, const QJsonObject &state,
                                       std::mt19937 &random) -> std::optional<QString> {
            const std::optional<QJsonObject> routine = aRoutine(state, random);
            if (!routine)
                return std::nullopt;
            // The clock is read once, and the same value is sent and waited for; a second reading
            // could fall in the next second and never match. The next run is put 15 minutes on,
            // whatever the routine's schedule says.
            const double ran = now();
            runner.change(routinesList, idOf(*routine), {{"last_run", ran}, {"next_run", ran + 900}});
            windowTakes(routineShown(idOf(*routine), [ran](const Routine &shown) { return shown.lastRun == ran; }));
            return QStringLiteral("runs the routine %1").arg(nameOf(*routine));
        },
        [this, routineShown, aRoutine](const RunnerControl &runner, const QJsonObject &state,
                                       std::mt19937 &random) -> std::optional<QString> {
            const std::optional<QJsonObject> routine = aRoutine(state, random);
            if (!routine)
                return std::nullopt;
            const QString name = newName(*routine, random);
            runner.change(routinesList, idOf(*routine), {{"name", name}});
            m_texts << name;
            windowTakes(routineShown(idOf(*routine), [name](const Routine &shown) { return shown.name == name; }));
            return QStringLiteral("renames the routine %1 «%2»").arg(nameOf(*routine), name);
        },
        [this, routineShown, aRoutine](const RunnerControl &runner, const QJsonObject &state,
                                       std::mt19937 &random) -> std::optional<QString> {
            const std::optional<QJsonObject> routine = aRoutine(state, random);
            if (!routine)
                return std::nullopt;
            const QJsonObject schedule = pick(schedules, random);
            // One hour ahead, not worked out from the schedule. It also serves as the mark to wait
            // for: the schedule drawn may equal the present one, so the schedule alone would not
            // show that the change arrived.
            const double next = now() + 3600;
            runner.change(routinesList, idOf(*routine), {{"schedule", schedule}, {"next_run", next}});
            windowTakes(routineShown(idOf(*routine), [next](const Routine &shown) { return shown.nextRun == next; }));
            return QStringLiteral("reschedules the routine %1 to %2")
                .arg(nameOf(*routine), QString::fromUtf8(QJsonDocument(schedule).toJson(QJsonDocument::Compact)));
        },
        [this, routineShown, aRoutine](const RunnerControl &runner, const QJsonObject &state,
                                       std::mt19937 &random) -> std::optional<QString> {
            const std::optional<QJsonObject> routine = aRoutine(state, random);
            if (!routine)
                return std::nullopt;
            // Turns the present value round, so there is a change to wait for. A routine without
            // the field reads as paused and is resumed.
            const bool enabled = !(*routine)[QStringLiteral("enabled")].toBool();
            runner.change(routinesList, idOf(*routine), {{"enabled", enabled}});
            windowTakes(
                routineShown(idOf(*routine), [enabled](const Routine &shown) { return shown.enabled == enabled; }));
            return QStringLiteral("%1 the routine %2")
                .arg(enabled ? QStringLiteral("resumes") : QStringLiteral("pauses"), nameOf(*routine));
        },
        [this, routineShown, aRoutine](const RunnerControl &runner, const QJsonObject &state,
                                       std::mt19937 &random) -> std::optional<QString> {
            const std::optional<QJsonObject> routine = aRoutine(state, random);
            if (!routine)
                return std::nullopt;
            // Rows below it move up: the page's scroll may follow.
            m_keptScroll.reset();
            // The reset has to stand between aRoutine(), which may just have noted the scroll, and
            // the removal, which moves the rows.
            runner.remove(routinesList, idOf(*routine));
            // The condition is built and called at once on each check, with a test that accepts
            // any routine, so only the id counts. A snapshot without a list of routines also
            // counts as the routine being gone.
            windowTakes([&] { return !routineShown(idOf(*routine), [](const Routine &) { return true; })(); });
            itemWent(routinesList, idOf(*routine), Went::removed);
            return QStringLiteral("removes the routine %1").arg(nameOf(*routine));
        },
        [this, routineShown](const RunnerControl &runner, const QJsonObject &state,
                             std::mt19937 &random) -> std::optional<QString> {
            // Adding needs a project but no existing routine, so aRoutine() is not used and no
            // scroll is noted.
            const QList<QJsonObject> projects = itemsOf(state, projectsList);
            if (projects.isEmpty())
                return std::nullopt;
            const QString name = pick(runnerNames, random);
            // The routine starts enabled, with its next run two hours ahead whichever schedule is
            // drawn.
            const QJsonObject routine{{"name", name},
                                      {"project_id", idOf(pick(projects, random))},
                                      {"agent_kind", "claude"},
                                      {"prompt", "Revisa lo nuevo."},
                                      {"permission_mode", "default"},
                                      {"schedule", pick(schedules, random)},
                                      {"into", "new_agent"},
                                      {"enabled", true},
                                      {"next_run", now() + 7200}};
            const std::optional<QString> id = runner.add(routinesList, routine, QStringLiteral("rn"));
            if (!id)
                return std::nullopt;
            m_texts << name;
            // Being in the snapshot under its new id is enough; its values are not compared.
            windowTakes(routineShown(*id, [](const Routine &) { return true; }));
            return QStringLiteral("adds the routine «%1» (%2)").arg(name, *id);
        },
    };
}

QList<WindowWalk::RunnerChange> WindowWalk::projectAndAccountChanges()
{
    // Answers at once instead of returning a condition as agentShown and routineShown do, so
    // callers wrap it in a lambda to have it asked again during the wait.
    const auto accountShown = [this](const QString &id) {
        const QList<Account> &held = store->snapshot.peek().accounts;
        return std::ranges::find(held, id, &Account::id) != held.end();
    };
    return {
        [this](const RunnerControl &runner, const QJsonObject &, std::mt19937 &random) -> std::optional<QString> {
            // The same name may be drawn again on a later step. The wait and the line go by the
            // id, which tells such projects apart.
            const QString name = pick(QStringList{"recetas", "fotos", "παράδειγμα", "web nueva"}, random);
            const QString path = QStringLiteral("/home/ana/") + name;
            const std::optional<QString> id = runner.add(
                projectsList, {{"name", name}, {"path", path}, {"is_git", false}}, QStringLiteral("pn"));
            if (!id)
                return std::nullopt;
            // The path is new text as well, so it is noted along with the name.
            m_texts << name << path;
            windowTakes([&] { return store->snapshot.peek().findProject(*id) != nullptr; });
            return QStringLiteral("adds the project «%1» (%2)").arg(name, *id);
        },
        [this](const RunnerControl &runner, const QJsonObject &state, std::mt19937 &random) -> std::optional<QString> {
            const QList<QJsonObject> projects = itemsOf(state, projectsList);
            if (projects.isEmpty())
                return std::nullopt;
            const QJsonObject project = underControl(projects, projectsList, random);
            const QString name = newName(project, random);
            runner.change(projectsList, idOf(project), {{"name", name}});
            m_texts << name;
            // The project is looked up on each check, and the null test covers a window that does
            // not hold it at that moment.
            windowTakes([&] {
                const Project *shown = store->snapshot.peek().findProject(idOf(project));
                return shown && shown->name == name;
            });
            return QStringLiteral("renames the project %1 «%2»").arg(nameOf(project), name);
        },
        [this](const RunnerControl &runner, const QJsonObject &state, std::mt19937 &random) -> std::optional<QString> {
            // The first project, the board's own, stays: the walk needs cards to act on.
            const QList<QJsonObject> projects = itemsOf(state, projectsList).mid(1);
            // With a single project mid(1) is empty, so the step does nothing and that project
            // stays. With p1, p2 and p3, only p2 and p3 can go.
            if (projects.isEmpty())
                return std::nullopt;
            const QJsonObject project = underControl(projects, projectsList, random);
            // Its agents go with it, as with a runner that another client told to forget them all.
            const QList<QJsonObject> agents = itemsOf(state, agentsList, [&](const QJsonObject &agent) {
                // No test for archived agents here: those of the project go too.
                return agent[QStringLiteral("project_id")].toString() == idOf(project);
            });
            // The agents go before their project, so the runner is not left holding agents whose
            // project has already gone.
            for (const QJsonObject &agent : agents) {
                runner.remove(agentsList, idOf(agent));
                itemWent(agentsList, idOf(agent), Went::removed);
            }
            runner.remove(projectsList, idOf(project));
            // One wait, for the project, covers the whole step; the agents are not waited for one
            // by one.
            windowTakes([&] { return store->snapshot.peek().findProject(idOf(project)) == nullptr; });
            itemWent(projectsList, idOf(project), Went::removed);
            return QStringLiteral("forgets the project %1 and its %2 agents").arg(nameOf(project)).arg(agents.size());
        },
        [this, accountShown](const RunnerControl &runner, const QJsonObject &state,
                             std::mt19937 &random) -> std::optional<QString> {
            const QList<QJsonObject> accounts = itemsOf(state, accountsList);
            // At least one account is left after a removal.
            if (accounts.size() < 2)
                return std::nullopt;
            const QJsonObject account = pick(accounts, random);
            runner.remove(accountsList, idOf(account));
            windowTakes([&] { return !accountShown(idOf(account)); });
            return QStringLiteral("removes the account %1").arg(nameOf(account));
        },
        [this, accountShown](const RunnerControl &runner, const QJsonObject &state,
                             std::mt19937 &random) -> std::optional<QString> {
            // Together with the check in the removal above, this keeps these steps within bounds:
            // an account is added only to two or fewer, so adding leads to three at most.
            if (itemsOf(state, accountsList).size() > 2)
                return std::nullopt;
            const bool codex = std::uniform_int_distribution(0, 1)(random) == 0;
            const QString label = codex ? QStringLiteral("Otra de Codex") : QStringLiteral("Otra de Claude");
            // The label and the provider come from the same draw, so the name shown fits the kind
            // of account.
            const QJsonObject account{{"label", label},
                                      {"color", "#ef4444"},
                                      {"provider", codex ? "codex" : "claude"},
                                      {"auth", QJsonObject{{"logged_in", true}, {"email", "otra@example.com"}}},
                                      {"limits", QJsonObject()},
                                      {"tokens", QJsonObject{{"h5", 0}, {"d1", 0}, {"d7", 0}, {"d30", 0}}}};
            const std::optional<QString> id = runner.add(accountsList, account, QStringLiteral("cn"));
            if (!id)
                return std::nullopt;
            m_texts << label;
            // The account is looked for by the id the runner gave it, since a label may occur
            // twice.
            windowTakes([&] { return accountShown(*id); });
            return QStringLiteral("adds the account «%1» (%2)").arg(label, *id);
        },
    };
}

} // namespace corvane::test
