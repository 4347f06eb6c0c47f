/*
 * Answers the runner's API from the RunnerState. The constructor fills a table of routes, each a
 * method, a split pattern and a handler; answer() looks first for a listed fault, then leaves the
 * request to route(), which matches it segment by segment and calls the handler with what stood at
 * each "*". Handlers change the state through its edit methods, which publish the new snapshot.
 * held() reads the state without changing it, so it tells the old values only when asked before
 * answer().
 */
#include "support/state/StateRoutes.h"

#include "support/state/RunnerState.h"
#include "support/state/StatePage.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QUrl>
#include <QUrlQuery>

namespace corvane::test {

namespace {

const QString agents = QStringLiteral("agents");
const QString projects = QStringLiteral("projects");
const QString routines = QStringLiteral("routines");
const QString accounts = QStringLiteral("accounts");

FakeReply ok()
{
    return FakeReply::json(QJsonObject());
}

enum class Missing { agent, project, routine, account };

FakeReply missing(Missing what)
{
    switch (what) {
    case Missing::agent: return FakeReply::error(404, QStringLiteral("No existe ese agente."));
    case Missing::project: return FakeReply::error(404, QStringLiteral("No existe ese proyecto."));
    case Missing::routine: return FakeReply::error(404, QStringLiteral("No existe esa rutina."));
    case Missing::account: return FakeReply::error(404, QStringLiteral("No existe esa cuenta."));
    }
    // Each enumerator returns above; this gives the function a value on the path the compiler
    // still sees after the switch.
    return FakeReply::empty(404);
}

// The path's segments, each decoded: ids may hold any character.
QStringList segmentsOf(const QString &path)
{
    // Split first, decoded after: "api/agents/a%2Fb" stays three segments and the last becomes
    // "a/b". Decoded first, it would make four and match another pattern.
    QStringList segments = path.split(u'/');
    for (QString &segment : segments)
        segment = QUrl::fromPercentEncoding(segment.toUtf8());
    return segments;
}

// Seconds since the epoch with the milliseconds as a fraction: 1500 ms gives 1.5.
double now()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000;
}

// The status an agent settles in when it has nothing to do: a shell or a command keeps running.
QString restingStatus(const QJsonObject &agent)
{
    const QString kind = agent.value(QStringLiteral("kind")).toString();
    return kind == u"shell" || kind == u"cli" ? QStringLiteral("running") : QStringLiteral("ready");
}

// Copies the entries of `from` named in `keys` into `into`.
void copy(const QJsonObject &from, QJsonObject &into, const QStringList &keys)
{
    for (const QString &key : keys) {
        if (from.contains(key))
            into.insert(key, from.value(key));
    }
}

// A new agent as the runner would list it, from the body the new-agent sheet sent.
QJsonObject newAgent(const QJsonObject &body, const std::optional<QJsonObject> &project)
{
    QJsonObject agent;
    // Only these fields pass straight from the body to the agent. The rest, such as the prompt or
    // the worktree flag, are read one by one below and shape other fields.
    copy(body, agent,
         {QStringLiteral("kind"), QStringLiteral("project_id"), QStringLiteral("account_id"), QStringLiteral("folder"),
          QStringLiteral("model"), QStringLiteral("effort"), QStringLiteral("permission_mode"), QStringLiteral("x"),
          QStringLiteral("y"), QStringLiteral("w"), QStringLiteral("h")});
    // Settled before the command block and the status below, since both read the kind from the
    // agent and not from the body.
    if (!agent.contains(QStringLiteral("kind")))
        agent.insert(QStringLiteral("kind"), QStringLiteral("claude"));
    const QString name = body.value(QStringLiteral("name")).toString();
    agent.insert(QStringLiteral("name"), name.isEmpty() ? QStringLiteral("Agente nuevo") : name);
    if (name.isEmpty())
        agent.insert(QStringLiteral("name_source"), QStringLiteral("placeholder"));
    // The project's path, then the folder under it: "/srv/web" with folder "api" gives
    // "/srv/web/api", and a worktree of it gets "/srv/web/api-copia". A null or absent folder adds
    // nothing, and an agent without a project starts from "/tmp".
    QString cwd = project ? project->value(QStringLiteral("path")).toString() : QStringLiteral("/tmp");
    if (body.value(QStringLiteral("folder")).isString())
        cwd += u'/' + body.value(QStringLiteral("folder")).toString();
    agent.insert(QStringLiteral("cwd"), cwd);
    if (body.value(QStringLiteral("worktree")).toBool())
        agent.insert(QStringLiteral("worktree"),
                     QJsonObject{{QStringLiteral("path"), cwd + QStringLiteral("-copia")},
                                 {QStringLiteral("branch"), QStringLiteral("corvane/nuevo")}});
    if (agent.value(QStringLiteral("kind")).toString() == u"cli")
        agent.insert(QStringLiteral("cli"),
                     QJsonObject{{QStringLiteral("id"), body.value(QStringLiteral("cli"))},
                                 {QStringLiteral("command"), body.value(QStringLiteral("command"))}});
    // Where a new card goes when the sheet did not say.
    for (const auto &[side, fallback] :
         {std::pair{"x", 0}, std::pair{"y", 0}, std::pair{"w", 520}, std::pair{"h", 360}}) {
        // Checked side by side, so a body that gives only "x" and "y" keeps them and gets the
        // default size.
        if (!agent.contains(QLatin1String(side)))
            agent.insert(QLatin1String(side), fallback);
    }
    // A first prompt means the agent has work at once; otherwise it starts in its resting status.
    const bool ordered = !body.value(QStringLiteral("prompt")).toString().isEmpty();
    agent.insert(QStringLiteral("status"), ordered ? QStringLiteral("working") : restingStatus(agent));
    return agent;
}

} // namespace

// The handlers keep references to the state, and some keep this object's address, so the state
// must live as long as the routes do and this object must stay where it was built.
StateRoutes::StateRoutes(RunnerState &state) : m_state(state)
{
    addAgentRoutes();
    addProjectRoutes();
    addOtherRoutes();
}

void StateRoutes::add(const char *method, const QString &pattern, Handler handler)
{
    m_routes.append({QByteArray(method), pattern.split(u'/'), std::move(handler)});
}

std::optional<QJsonObject> StateRoutes::fault(const RecordedRequest &request) const
{
    // The first entry that fits wins, so one for a single method must stand before one for the
    // whole path. The path is compared as it came, not decoded, so an entry for an encoded id has
    // to be written encoded.
    for (const QJsonValue &value : m_state.extra(QStringLiteral("faults")).toArray()) {
        const QJsonObject fault = value.toObject();
        if (fault.value(QStringLiteral("path")).toString() != request.path)
            continue;
        if (fault.contains(QStringLiteral("method"))
            && fault.value(QStringLiteral("method")).toString().toLatin1() != request.method)
            continue;
        return fault;
    }
    return std::nullopt;
}

FakeReply StateRoutes::answer(const RecordedRequest &request)
{
    const std::optional<QJsonObject> failing = fault(request);
    if (!failing)
        return route(request);
    // Checked first: a failure leaves the state as it was.
    const std::optional<FakeReply> failed = failure(*failing);
    FakeReply reply = failed ? *failed : route(request);
    // Set for both outcomes: a fault with status 503 and "delay_ms" 200 fails after 200 ms, and
    // one with only the delay sends the route's answer after 200 ms. Without the key the delay is
    // 0.
    reply.delay = std::chrono::milliseconds(failing->value(QStringLiteral("delay_ms")).toInt());
    return reply;
}

std::optional<FakeReply> StateRoutes::failure(const QJsonObject &fault)
{
    // The order decides when a fault holds several keys: "drop" wins over "hang", and both win
    // over a status, an error or a delay.
    if (fault.value(QStringLiteral("drop")).toBool())
        return FakeReply::drop();
    if (fault.value(QStringLiteral("hang")).toBool())
        return FakeReply::hang();
    // A fault that only makes the answer slow leaves the answer to the route.
    if (fault.contains(QStringLiteral("delay_ms")) && !fault.contains(QStringLiteral("status"))
        && !fault.contains(QStringLiteral("error")))
        return std::nullopt;
    // A fault with just an "error" answers 500 with that text; one with just a status, such as
    // 503, answers 503 with an empty object.
    const int status = fault.value(QStringLiteral("status")).toInt(500);
    const QJsonValue error = fault.value(QStringLiteral("error"));
    return error.isString() ? FakeReply::error(status, error.toString()) : FakeReply::json(QJsonObject(), status);
}

FakeReply StateRoutes::route(const RecordedRequest &request)
{
    const QStringList segments = segmentsOf(request.path);
    // Tells a wrong method from a wrong path. A GET of "api/agents/a1/stop" fits a pattern but no
    // method and gets 405, while "api/nothing" fits none and gets 404. The search goes on after a
    // wrong method because several routes share a pattern.
    bool pathKnown = false;
    for (const Route &route : std::as_const(m_routes)) {
        if (route.pattern.size() != segments.size())
            continue;
        QStringList ids;
        bool matches = true;
        for (qsizetype i = 0; i < segments.size() && matches; ++i) {
            // What stands at each "*" is collected from left to right, so ids[0] in a handler is
            // the first one. A segment that differs ends the loop, and the ids gathered so far go
            // with it.
            if (route.pattern[i] == u"*")
                ids << segments[i];
            else
                matches = route.pattern[i] == segments[i];
        }
        if (!matches)
            continue;
        pathKnown = true;
        if (route.method == request.method)
            return route.handler(ids, request);
    }
    return pathKnown ? FakeReply::error(405, QStringLiteral("Ese método no sirve para esta ruta."))
                     : FakeReply::error(404, QStringLiteral("No existe esa ruta."));
}

// Gives the values a request is about to replace or, for a project's removal, the agents that go
// with it. Only paths of the form "api/<list>/<id>" for an item the state holds count; actions
// such as "api/agents/a1/stop" give none.
std::optional<QJsonObject> StateRoutes::held(const RecordedRequest &request) const
{
    const QStringList segments = segmentsOf(request.path);
    if (segments.size() != 3 || segments[0] != u"api")
        return std::nullopt;
    const QString &list = segments[1];
    const QString &id = segments[2];
    const std::optional<QJsonObject> item = m_state.item(list, id);
    if (!item)
        return std::nullopt;
    if (request.method == "DELETE" && list == projects) {
        // Picks agents by the same "project_id" test that the project's DELETE handler uses to
        // remove them; the two must agree, or this answer would name the wrong agents.
        QJsonArray going;
        for (const QJsonValue &agent : m_state.snapshot().value(agents).toArray()) {
            if (agent[QStringLiteral("project_id")].toString() == id)
                going.append(agent[QStringLiteral("id")]);
        }
        return QJsonObject{{agents, going}};
    }
    // Projects and agents are edited with PATCH but routines with PUT, as their routes below are
    // registered.
    const bool edits = (request.method == "PATCH" && (list == agents || list == projects))
        || (request.method == "PUT" && list == routines);
    if (!edits)
        return std::nullopt;
    const QJsonObject body = request.json();
    QJsonObject held;
    // Takes the keys from the body and the values from the item: for a body with "name" and
    // "model" on an item that has only the name "A", the result is "name": "A" and "model": null.
    // The null marks a field that was not there.
    for (auto it = body.begin(); it != body.end(); ++it)
        held.insert(it.key(), item->contains(it.key()) ? item->value(it.key()) : QJsonValue(QJsonValue::Null));
    return held;
}

// A request that names a project or an account the runner does not hold is refused, as the
// runner refuses it.
std::optional<FakeReply> StateRoutes::unknownIn(const QJsonObject &body) const
{
    // An absent or empty id names nothing and passes. The project is looked up first, so it is the
    // one reported when both are unknown.
    const QString project = body.value(QStringLiteral("project_id")).toString();
    if (!project.isEmpty() && !m_state.item(projects, project))
        return missing(Missing::project);
    const QString account = body.value(QStringLiteral("account_id")).toString();
    if (!account.isEmpty() && !m_state.item(accounts, account))
        return missing(Missing::account);
    return std::nullopt;
}

void StateRoutes::addAgentRoutes()
{
    // The lambdas below capture this by reference, which binds them to the RunnerState itself and
    // not to the local name, so they stay valid after this method returns.
    RunnerState &state = m_state;
    // Edits agent `id`, or answers that there is none.
    auto editAgent = [&state](const QString &id, const RunnerState::Edit &edit) {
        return state.editItem(agents, id, edit) ? ok() : missing(Missing::agent);
    };
    add("POST", QStringLiteral("api/agents"), [this, &state](const QStringList &, const RecordedRequest &request) {
        const QJsonObject body = request.json();
        // Refused before anything is added, so a bad request leaves the list as it was and
        // publishes nothing.
        if (std::optional<FakeReply> refused = unknownIn(body))
            return *refused;
        const QJsonObject agent = newAgent(body,
                                           state.item(projects, body.value(QStringLiteral("project_id")).toString()));
        return FakeReply::json(QJsonObject{{QStringLiteral("id"), state.addItem(agents, agent, QStringLiteral("a"))}});
    });
    add("PATCH", QStringLiteral("api/agents/*"), [editAgent](const QStringList &ids, const RecordedRequest &request) {
        const QJsonObject body = request.json();
        // The edit is called before editAgent returns, so it can refer to the body of this
        // request. The same holds for the other edits that capture by reference.
        return editAgent(ids[0], [&body](QJsonObject &agent) {
            for (auto it = body.begin(); it != body.end(); ++it) {
                // The key itself is the command: its value is not read, and it is not stored on
                // the agent. The name stays until something sets another.
                if (it.key() == u"auto_name")
                    agent.insert(QStringLiteral("name_source"), QStringLiteral("auto"));
                else
                    agent.insert(it.key(), it.value());
            }
            // Done after the loop, so a name in the body settles the source as "user" even when
            // "auto_name" or "name_source" came with it.
            if (body.contains(QStringLiteral("name")))
                agent.insert(QStringLiteral("name_source"), QStringLiteral("user"));
        });
    });
    add("DELETE", QStringLiteral("api/agents/*"), [&state](const QStringList &ids, const RecordedRequest &) {
        // Copied before the removal, because the answer needs the agent's worktree after it has
        // left the list.
        const std::optional<QJsonObject> agent = state.item(agents, ids[0]);
        if (!agent || !state.removeItem(agents, ids[0]))
            return missing(Missing::agent);
        // Undefined when the agent has no worktree, which gives an empty answer; otherwise the
        // path is reported as kept.
        const QJsonValue worktree = agent->value(QStringLiteral("worktree"))[QStringLiteral("path")];
        return FakeReply::json(worktree.isString() ? QJsonObject{{QStringLiteral("kept_worktree"), worktree}}
                                                   : QJsonObject());
    });
    // Makes a handler for one fixed status. An empty one stands for the resting status, which
    // depends on the agent and so is worked out inside the edit. The status is captured by value
    // because the handler outlives this call.
    auto setStatus = [editAgent](const QString &status) {
        return [editAgent, status](const QStringList &ids, const RecordedRequest &) {
            return editAgent(ids[0], [&status](QJsonObject &agent) {
                agent.insert(QStringLiteral("status"), status.isEmpty() ? restingStatus(agent) : status);
            });
        };
    };
    add("POST", QStringLiteral("api/agents/*/order"),
        [editAgent](const QStringList &ids, const RecordedRequest &request) {
            // The order becomes the agent's current step, in place of the one before, and the
            // agent counts as working until another request changes its status.
            const QString text = request.json().value(QStringLiteral("text")).toString();
            return editAgent(ids[0], [&text](QJsonObject &agent) {
                agent.insert(QStringLiteral("status"), QStringLiteral("working"));
                agent.insert(QStringLiteral("step"),
                             QJsonObject{{QStringLiteral("kind"), QStringLiteral("command")},
                                         {QStringLiteral("subject"), text}});
            });
        });
    // Interrupt, restart and session end alike: "running" for a shell or a command, "ready" for
    // the other kinds. Only stop sets a status that does not depend on the kind.
    add("POST", QStringLiteral("api/agents/*/interrupt"), setStatus({}));
    add("POST", QStringLiteral("api/agents/*/stop"), setStatus(QStringLiteral("stopped")));
    add("POST", QStringLiteral("api/agents/*/restart"), setStatus({}));
    add("POST", QStringLiteral("api/agents/*/session"), setStatus({}));
    // A new value drops its label, which the application then finds in its catalogues.
    for (const auto &[suffix, key, label] :
         {std::tuple{"model", "model", "model_label"}, std::tuple{"effort", "effort", "effort_label"},
          std::tuple{"mode", "permission_mode", ""}}) {
        // Made into strings here and captured by value, since the loop's variables are gone when
        // the handler runs.
        const QString field = QString::fromLatin1(key);
        const QString labelField = QString::fromLatin1(label);
        add("POST", QStringLiteral("api/agents/*/") + QString::fromLatin1(suffix),
            [editAgent, field, labelField](const QStringList &ids, const RecordedRequest &request) {
                // A body without "value" gives undefined, and inserting that removes the field
                // instead of storing something.
                const QJsonValue value = request.json().value(QStringLiteral("value"));
                return editAgent(ids[0], [&](QJsonObject &agent) {
                    agent.insert(field, value);
                    agent.remove(labelField);
                });
            });
    }
    add("POST", QStringLiteral("api/agents/*/account"),
        [editAgent](const QStringList &ids, const RecordedRequest &request) {
            // One of two fields gets the new account: for a working agent "account_id" keeps the
            // old one and "pending_account" holds the new.
            const QJsonValue account = request.json().value(QStringLiteral("account_id"));
            return editAgent(ids[0], [&account](QJsonObject &agent) {
                // A working agent moves when its turn ends.
                agent.insert(agent.value(QStringLiteral("status")).toString() == u"working"
                                 ? QStringLiteral("pending_account")
                                 : QStringLiteral("account_id"),
                             account);
            });
        });
    add("POST", QStringLiteral("api/agents/*/permission"),
        [&state](const QStringList &ids, const RecordedRequest &request) {
            // Only the question's id is read; which way it was answered makes no difference to the
            // state.
            const QString question = request.json().value(QStringLiteral("id")).toString();
            const std::optional<QJsonObject> agent = state.item(agents, ids[0]);
            if (!agent)
                return missing(Missing::agent);
            // A copy of the list, so the erase below does not touch the state until editItem
            // writes it back.
            QJsonArray pending = agent->value(QStringLiteral("permissions")).toArray();
            const auto asked = std::find_if(pending.begin(), pending.end(), [&question](const QJsonValue &value) {
                return value[QStringLiteral("id")].toString() == question;
            });
            // Answers a question that was already settled, or never asked, with 404 and leaves the
            // agent alone. This differs from the 404 above only in its text.
            if (asked == pending.end())
                return FakeReply::error(404, QStringLiteral("Esa pregunta ya no está pendiente."));
            pending.erase(asked);
            state.editItem(agents, ids[0], [&pending](QJsonObject &each) {
                each.insert(QStringLiteral("permissions"), pending);
                // The agent goes back to work only with its last question: with two pending, the
                // first answer keeps the status and the second sets "working".
                if (pending.isEmpty())
                    each.insert(QStringLiteral("status"), QStringLiteral("working"));
            });
            return ok();
        });
    add("POST", QStringLiteral("api/agents/*/push"), [&state](const QStringList &ids, const RecordedRequest &) {
        const std::optional<QJsonObject> agent = state.item(agents, ids[0]);
        if (!agent)
            return missing(Missing::agent);
        // Changes nothing in the state: the answer is a comparison address that ends in the
        // worktree's branch.
        const QString branch = agent->value(QStringLiteral("worktree"))[QStringLiteral("branch")].toString();
        return FakeReply::json(
            QJsonObject{{QStringLiteral("compare_url"), QStringLiteral("https://example.com/compare/") + branch}});
    });
    add("POST", QStringLiteral("api/agents/*/shell"), [&state](const QStringList &ids, const RecordedRequest &) {
        if (!state.item(agents, ids[0]))
            return missing(Missing::agent);
        // The session's name comes from the agent's id, so asking again gives the same one,
        // "a1-shell" for a1. Nothing is stored: RunnerState::terminal() has a line for a session
        // the state file does not list.
        return FakeReply::json(QJsonObject{{QStringLiteral("session"), ids[0] + QStringLiteral("-shell")}});
    });
    add("DELETE", QStringLiteral("api/agents/*/suggestion"),
        [editAgent](const QStringList &ids, const RecordedRequest &) {
            // Removing a suggestion that is not there is no error: the answer is still ok for any
            // agent that exists.
            return editAgent(ids[0], [](QJsonObject &agent) { agent.remove(QStringLiteral("suggestion")); });
        });
    add("GET", QStringLiteral("api/agents/*/sessions"), [&state](const QStringList &ids, const RecordedRequest &) {
        if (!state.item(agents, ids[0]))
            return missing(Missing::agent);
        // An agent that exists but has no entry in the file answers an empty list, not a 404.
        return FakeReply::json(state.extra(QStringLiteral("agent_sessions"))[ids[0]].toArray());
    });
}

void StateRoutes::addProjectRoutes()
{
    RunnerState &state = m_state;
    // Shared by the direct route and the import. The name is the last part of the path, "web" for
    // "/srv/web", and the path is not looked up on disk.
    auto addProject = [&state](const QString &path) {
        return state.addItem(projects,
                             QJsonObject{{QStringLiteral("name"), QFileInfo(path).fileName()},
                                         {QStringLiteral("path"), path},
                                         {QStringLiteral("is_git"), false}},
                             QStringLiteral("p"));
    };
    add("POST", QStringLiteral("api/projects"), [addProject](const QStringList &, const RecordedRequest &request) {
        return FakeReply::json(
            QJsonObject{{QStringLiteral("id"), addProject(request.json().value(QStringLiteral("path")).toString())}});
    });
    add("PATCH", QStringLiteral("api/projects/*"), [&state](const QStringList &ids, const RecordedRequest &request) {
        const QJsonObject body = request.json();
        // The loop stores every field as it came; the lines after it then correct those the runner
        // keeps in another form, so they must follow it.
        const bool known = state.editItem(projects, ids[0], [&body](QJsonObject &project) {
            for (auto it = body.begin(); it != body.end(); ++it)
                project.insert(it.key(), it.value());
            // Kept as a runner keeps them: the browser setting as true/false, or absent to follow
            // the settings; an empty colour or icon as the automatic one.
            if (body.contains(QStringLiteral("browser"))) {
                const QString browser = body.value(QStringLiteral("browser")).toString();
                if (browser == QLatin1String("default"))
                    project.remove(QStringLiteral("browser"));
                else
                    project.insert(QStringLiteral("browser"), browser == QLatin1String("on"));
            }
            for (const char *key : {"color", "icon"}) {
                // Only an empty string in the body clears the field. A key the body lacks reads as
                // undefined, which is not equal to it, so that field stays.
                if (body.value(QLatin1String(key)) == QString())
                    project.remove(QLatin1String(key));
            }
        });
        return known ? ok() : missing(Missing::project);
    });
    add("DELETE", QStringLiteral("api/projects/*"), [&state](const QStringList &ids, const RecordedRequest &) {
        // Comes first so that an unknown project returns before any agent is touched. Each of the
        // two steps publishes: listeners get a snapshot without the project, then one without its
        // agents.
        if (!state.removeItem(projects, ids[0]))
            return missing(Missing::project);
        state.editSnapshot([&ids](QJsonObject &snapshot) {
            QJsonArray kept;
            for (const QJsonValue &agent : snapshot.value(agents).toArray()) {
                if (agent[QStringLiteral("project_id")].toString() != ids[0])
                    kept.append(agent);
            }
            snapshot.insert(agents, kept);
        });
        return ok();
    });
    add("GET", QStringLiteral("api/projects/*/logo"), [&state](const QStringList &ids, const RecordedRequest &) {
        // Empty stands for no picture throughout: RunnerState::setLogo drops the entry for empty
        // bytes instead of storing them.
        const QByteArray png = state.logo(ids[0]);
        return png.isEmpty() ? FakeReply::error(404, QStringLiteral("Este proyecto no tiene imagen."))
                             : FakeReply::raw(png, 200, QByteArrayLiteral("image/png"));
    });
    // A new picture gets a new key, so the application fetches it afresh.
    auto setLogo = [&state](const QString &id, const QByteArray &png) {
        const bool known = state.editItem(projects, id, [&](QJsonObject &project) {
            // Inside the edit for two reasons: an unknown project stores no picture, and the bytes
            // are in place before the snapshot with the new key goes out, so a fetch that follows
            // it finds them.
            state.setLogo(id, png);
            if (png.isEmpty())
                project.remove(QStringLiteral("image"));
            else
                project.insert(QStringLiteral("image"), QString::number(qHash(png), 16));
        });
        return known ? ok() : missing(Missing::project);
    };
    add("PUT", QStringLiteral("api/projects/*/logo"),
        [setLogo](const QStringList &ids, const RecordedRequest &request) {
            // Empty bytes mean removal to setLogo, so an empty upload has to be turned away here.
            // This check precedes the lookup: a wrong type gets 400 even for an unknown project.
            if (!request.header("Content-Type").startsWith("image/png") || request.body.isEmpty())
                return FakeReply::error(400, QStringLiteral("La imagen debe llegar como image/png."));
            return setLogo(ids[0], request.body);
        });
    add("DELETE", QStringLiteral("api/projects/*/logo"),
        [setLogo](const QStringList &ids, const RecordedRequest &) { return setLogo(ids[0], {}); });
    add("POST", QStringLiteral("api/projects/*/git"), [&state](const QStringList &ids, const RecordedRequest &) {
        return state.item(projects, ids[0]) ? ok() : missing(Missing::project);
    });
    add("GET", QStringLiteral("api/import"), [&state](const QStringList &, const RecordedRequest &) {
        return FakeReply::json(state.extra(QStringLiteral("import")).toArray());
    });
    add("POST", QStringLiteral("api/import"),
        [&state, addProject](const QStringList &, const RecordedRequest &request) {
            const QJsonArray paths = request.json().value(QStringLiteral("paths")).toArray();
            QJsonArray left;
            // Splits the candidates by path: with A, B and C listed and B asked for, A and C stay
            // and B becomes a project.
            for (const QJsonValue &candidate : state.extra(QStringLiteral("import")).toArray()) {
                if (!paths.contains(candidate[QStringLiteral("path")]))
                    left.append(candidate);
            }
            // Written before the projects are added, because setExtra sends no signal and
            // addProject does: a listener that reads the candidates again at that signal finds the
            // shorter list.
            state.setExtra(QStringLiteral("import"), left);
            for (const QJsonValue &path : paths)
                addProject(path.toString());
            return ok();
        });
    // The folders under a path, or, for a path that is not listed, those of its parent whose
    // names start with its last part: what typing a path shows.
    add("GET", QStringLiteral("api/fs/dirs"), [&state](const QStringList &, const RecordedRequest &request) {
        QString path = QUrlQuery(request.query).queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded);
        const QJsonObject folders = state.extra(QStringLiteral("folders")).toObject();
        // "/srv/" is looked up as "/srv"; the size test keeps the root "/" from becoming empty.
        if (path.size() > 1 && path.endsWith(u'/'))
            path.chop(1);
        if (folders.contains(path))
            return FakeReply::json(folders.value(path).toArray());
        // For "/srv/We" this gives the parent "/srv" and the start "We", which keeps "/srv/web"
        // because case does not count. A parent that is not listed either answers an empty list.
        const QFileInfo typed(path);
        QJsonArray matching;
        for (const QJsonValue &folder : folders.value(typed.path()).toArray()) {
            if (QFileInfo(folder.toString()).fileName().startsWith(typed.fileName(), Qt::CaseInsensitive))
                matching.append(folder);
        }
        return FakeReply::json(matching);
    });
}

void StateRoutes::addOtherRoutes()
{
    RunnerState &state = m_state;
    add("GET", QStringLiteral("api/state"),
        [&state](const QStringList &, const RecordedRequest &) { return FakeReply::json(state.snapshot()); });
    // An empty pattern splits into one empty segment, and so does the empty path of "/", so the
    // two match like any other route.
    add("GET", QString(), [&state](const QStringList &, const RecordedRequest &request) {
        return StatePage::answer(state, QUrlQuery(request.query));
    });
    add("POST", QStringLiteral("api/recheck"), [](const QStringList &, const RecordedRequest &) { return ok(); });
    // Makes a handler that stores the body in one of two ways. With a key, the body replaces all
    // that stood under it, so a field left out is gone; without one, its fields are merged into
    // the top of the snapshot and the others stay.
    auto settings = [&state](const QString &into) {
        return [&state, into](const QStringList &, const RecordedRequest &request) {
            const QJsonObject body = request.json();
            state.editSnapshot([&](QJsonObject &snapshot) {
                if (!into.isEmpty()) {
                    snapshot.insert(into, body);
                    return;
                }
                for (auto it = body.begin(); it != body.end(); ++it)
                    snapshot.insert(it.key(), it.value());
            });
            return ok();
        };
    };
    // The body's keys land beside "agents" and "projects", so one with such a name would replace
    // that list.
    add("PUT", QStringLiteral("api/settings/accounts"), settings({}));
    add("PUT", QStringLiteral("api/settings/browser"), settings(QStringLiteral("browser_settings")));
    add("GET", QStringLiteral("api/sessions"), [&state](const QStringList &, const RecordedRequest &) {
        // Wrapped in an object, unlike an agent's own conversations, which are answered as a bare
        // list.
        return FakeReply::json(
            QJsonObject{{QStringLiteral("sessions"), state.extra(QStringLiteral("sessions")).toArray()}});
    });

    add("POST", QStringLiteral("api/routines"), [this, &state](const QStringList &, const RecordedRequest &request) {
        QJsonObject routine = request.json();
        if (std::optional<FakeReply> refused = unknownIn(routine))
            return *refused;
        // Only an absent flag becomes true; a routine sent with false stays off.
        if (!routine.contains(QStringLiteral("enabled")))
            routine.insert(QStringLiteral("enabled"), true);
        return FakeReply::json(
            QJsonObject{{QStringLiteral("id"), state.addItem(routines, routine, QStringLiteral("r"))}});
    });
    add("PUT", QStringLiteral("api/routines/*"), [&state](const QStringList &ids, const RecordedRequest &request) {
        const QJsonObject body = request.json();
        const bool known = state.editItem(routines, ids[0], [&body](QJsonObject &routine) {
            // Fields the body does not name keep their values, although the method is PUT.
            for (auto it = body.begin(); it != body.end(); ++it)
                routine.insert(it.key(), it.value());
        });
        return known ? ok() : missing(Missing::routine);
    });
    add("DELETE", QStringLiteral("api/routines/*"), [&state](const QStringList &ids, const RecordedRequest &) {
        return state.removeItem(routines, ids[0]) ? ok() : missing(Missing::routine);
    });
    add("POST", QStringLiteral("api/routines/*/run"), [&state](const QStringList &ids, const RecordedRequest &) {
        const bool known = state.editItem(routines, ids[0], [](QJsonObject &routine) {
            // Records the run and nothing more: no agent is started, and whether the routine is
            // enabled is not asked. An earlier error goes, as after a run that went well.
            routine.insert(QStringLiteral("last_run"), now());
            routine.remove(QStringLiteral("last_error"));
        });
        return known ? ok() : missing(Missing::routine);
    });

    add("POST", QStringLiteral("api/accounts"), [&state](const QStringList &, const RecordedRequest &request) {
        QJsonObject account = request.json();
        // Set after the body was taken, so these win over fields of the same name in it. A new
        // account starts signed out, with no limits known and no tokens used.
        account.insert(QStringLiteral("color"), QStringLiteral("#5e8bde"));
        account.insert(QStringLiteral("auth"), QJsonObject{{QStringLiteral("logged_in"), false}});
        account.insert(QStringLiteral("limits"), QJsonObject());
        account.insert(QStringLiteral("tokens"),
                       QJsonObject{{QStringLiteral("h5"), 0},
                                   {QStringLiteral("d1"), 0},
                                   {QStringLiteral("d7"), 0},
                                   {QStringLiteral("d30"), 0}});
        return FakeReply::json(
            QJsonObject{{QStringLiteral("id"), state.addItem(accounts, account, QStringLiteral("c"))}});
    });
    add("DELETE", QStringLiteral("api/accounts/*"), [&state](const QStringList &ids, const RecordedRequest &) {
        return state.removeItem(accounts, ids[0]) ? ok() : missing(Missing::account);
    });
    add("POST", QStringLiteral("api/accounts/*/refresh"), [&state](const QStringList &ids, const RecordedRequest &) {
        const bool known = state.editItem(accounts, ids[0], [](QJsonObject &account) {
            // Taken out, stamped and put back, so the limits the state file gave stay and only
            // their time changes.
            QJsonObject limits = account.value(QStringLiteral("limits")).toObject();
            limits.insert(QStringLiteral("updated_at"), now());
            account.insert(QStringLiteral("limits"), limits);
        });
        return known ? ok() : missing(Missing::account);
    });
    // The sign-in runs in a terminal session of its own, which the echoing terminal serves.
    add("POST", QStringLiteral("api/accounts/*/login"), [&state](const QStringList &ids, const RecordedRequest &) {
        // The name ties three steps together: stored on the account as "login_session", it lets
        // RunnerState::terminal() show that account's label and finishSignIn() find whom to sign
        // in. For account c1 it is "login-c1", the same at each attempt.
        const QString session = QStringLiteral("login-") + ids[0];
        const bool known = state.editItem(accounts, ids[0], [&session](QJsonObject &account) {
            account.insert(QStringLiteral("login_session"), session);
        });
        return known ? FakeReply::json(QJsonObject{{QStringLiteral("session"), session}}) : missing(Missing::account);
    });
}

} // namespace corvane::test
