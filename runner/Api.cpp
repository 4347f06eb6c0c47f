/*
 * Turns HTTP requests under "api/" into calls on the runner and what it holds, and answers once
 * the changes are saved. The constructor fills one table of routes; handle() walks it, collects
 * the ids from the path and runs the first handler whose path and method both fit. A handler works
 * in two steps: it does its checks and changes at once, then returns a Finish that gives the reply
 * and does what must wait for the save, such as starting a program or deleting a file. When the
 * save fails, the Finish is dropped without running. An ApiError thrown in either step becomes an
 * error reply.
 */
#include "runner/Api.h"

#include "runner/Accounts.h"
#include "runner/AgentRegistry.h"
#include "runner/Json.h"
#include "runner/ProjectRegistry.h"
#include "runner/Runner.h"
#include "runner/Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace corvane::runner {

namespace {

// The reply of requests that have nothing to tell: an empty JSON object.
const Reply ok = Reply::json(QJsonObject());

using Finish = std::function<Reply()>;

// A reply known already.
Finish finished(Reply reply)
{
    // The reply is fixed here, before the save. Use this only when nothing has to wait for the
    // disk; otherwise the handler returns a Finish of its own.
    return [reply = std::move(reply)] { return reply; };
}

// Removes a picture no project uses any more, once that is saved.
Finish removing(const QString &file)
{
    // The file is deleted in the Finish, not in the handler, because handle() never runs the
    // Finish when the save is refused: the picture is then still there for the record that goes on
    // using it.
    return [file] {
        // An empty name means that the change left no picture behind to delete.
        if (!file.isEmpty())
            QFile::remove(file);
        return ok;
    };
}

// Reads a single string from a JSON body, under "value" unless the route names another key. It
// parses the whole body on each call, so handlers that need several fields parse once themselves.
QString value(const Api::Request &request, const QString &key = QStringLiteral("value"))
{
    return requireString(parseObject(request.body), key);
}

} // namespace

// The handlers keep references to the runner and its parts for as long as the routes exist, so the
// runner must outlive this object.
Api::Api(Runner &runner) : m_runner(runner)
{
    addAgentRoutes();
    addProjectRoutes();
    addOtherRoutes();
}

void Api::add(const char *method, const QString &pattern, Handler handler)
{
    m_routes.push_back({QByteArray(method), pattern.split(u'/'), std::move(handler)});
}

// Runs at most one handler and calls `answer` from one place only, either inside whenSaved() or at
// the end when no route fits.
void Api::handle(const Request &request, std::function<void(const Reply &)> answer)
{
    // Tells a wrong method from a wrong path: GET on agents/a1/order fits the pattern of a POST
    // route, so it gets 405, while agents/a1/nothing fits no pattern and gets 404.
    bool pathKnown = false;
    for (const Route &route : m_routes) {
        if (route.pattern.size() != request.path.size())
            continue;
        // The segments that stood at a "*", in path order: agents/a1/order gives ids = ["a1"]. A
        // handler may read ids[0] only because its own pattern holds a "*".
        QStringList ids;
        bool matches = true;
        for (qsizetype i = 0; i < route.pattern.size() && matches; ++i) {
            if (route.pattern[i] == QLatin1String("*"))
                ids << request.path[i];
            else
                matches = route.pattern[i] == request.path[i];
        }
        if (!matches)
            continue;
        pathKnown = true;
        if (route.method != request.method)
            continue;
        // Made before the handler runs, so that it is already in place for whatever the handler
        // changes.
        Runner::Serving serving(m_runner);
        Finish finish;
        try {
            finish = route.handler(ids, request);
        } catch (const ApiError &error) {
            // A refused request takes the same way out as a successful one: its error becomes a
            // Finish, and `answer` is still called through whenSaved().
            finish = finished(Reply::error(error.status, error.message));
        }
        serving.whenSaved([finish = std::move(finish), answer = std::move(answer)](bool saved) {
            // A second try is needed because the Finish runs outside the one above, perhaps after
            // handle() has returned, and may itself throw an ApiError, as may the failed save.
            try {
                // Checked before finish() is called, so a change that was not saved starts no
                // program and deletes no file.
                if (!saved)
                    throw changeNotSaved();
                answer(finish());
            } catch (const ApiError &error) {
                answer(Reply::error(error.status, error.message));
            }
        });
        // The search must end here: `answer` has been moved into the callback and cannot be used
        // again.
        return;
    }
    answer(pathKnown ? Reply::error(405, QStringLiteral("Ese método no sirve para esta ruta."))
                     : Reply::error(404, QStringLiteral("No existe esa ruta.")));
}

// Routes that start or end a program return a Finish of their own for that part; the others do all
// their work in the handler and return a known reply.
void Api::addAgentRoutes()
{
    // A reference, so the handlers that capture it by reference are bound to the runner's registry
    // and not to this function's local name.
    AgentRegistry &agents = m_runner.agents();
    add("POST", QStringLiteral("agents"), [&agents](const QStringList &, const Request &request) -> Finish {
        const QString id = agents.create(parseObject(request.body));
        // The id is known once the record is made, but the program starts only after the save. A
        // refused save therefore leaves no program running for an agent the disk does not hold.
        return [&agents, id] {
            agents.start(id);
            return Reply::json(QJsonObject{{QStringLiteral("id"), id}});
        };
    });
    add("PATCH", QStringLiteral("agents/*"), [&agents](const QStringList &ids, const Request &request) {
        agents.patch(ids[0], parseObject(request.body));
        return finished(ok);
    });
    add("DELETE", QStringLiteral("agents/*"), [&agents](const QStringList &ids, const Request &) -> Finish {
        agents.remove(ids[0]);
        // The id is copied because `ids` is a local of handle() and may be gone when this runs.
        // The reply is made here since only finishRemoval() knows whether a copy with changes was
        // kept.
        return [&agents, id = ids[0]] { return Reply::json(agents.finishRemoval(id)); };
    });
    add("POST", QStringLiteral("agents/*/order"), [&agents](const QStringList &ids, const Request &request) {
        const QString text = value(request, QStringLiteral("text"));
        agents.order(ids[0], text);
        return finished(ok);
    });
    add("POST", QStringLiteral("agents/*/interrupt"), [&agents](const QStringList &ids, const Request &) {
        agents.interrupt(ids[0]);
        return finished(ok);
    });
    add("POST", QStringLiteral("agents/*/stop"), [&agents](const QStringList &ids, const Request &) {
        agents.stop(ids[0]);
        return finished(ok);
    });
    // restart() only prepares the record; the running program is replaced by start(), after the
    // save.
    add("POST", QStringLiteral("agents/*/restart"), [&agents](const QStringList &ids, const Request &) -> Finish {
        agents.restart(ids[0]);
        return [&agents, id = ids[0]] {
            agents.start(id);
            return ok;
        };
    });
    for (const auto &[suffix, key] :
         {std::pair{"model", "model"}, std::pair{"effort", "effort"}, std::pair{"mode", "permission_mode"}}) {
        // Captured by value below, since the loop's variables are gone by the time a request
        // arrives.
        const QString field = QString::fromUtf8(key);
        add("POST", QStringLiteral("agents/*/") + QString::fromUtf8(suffix),
            [&agents, field](const QStringList &ids, const Request &request) {
                agents.setSetting(ids[0], field, value(request));
                return finished(ok);
            });
    }
    add("POST", QStringLiteral("agents/*/account"), [&agents](const QStringList &ids, const Request &request) {
        agents.setSetting(ids[0], QStringLiteral("account_id"), value(request, QStringLiteral("account_id")));
        return finished(ok);
    });
    add("POST", QStringLiteral("agents/*/permission"), [&agents](const QStringList &ids, const Request &request) {
        const QJsonObject body = parseObject(request.body);
        // Only its presence is checked; the body is examined before the agent, so a malformed body
        // is reported even for an unknown id.
        requireString(body, QStringLiteral("id"));
        const QString decision = requireString(body, QStringLiteral("decision"));
        if (decision != QLatin1String("allow") && decision != QLatin1String("always")
            && decision != QLatin1String("deny"))
            badRequest(QStringLiteral("«decision» debe ser \"allow\", \"always\" o \"deny\"."));
        if (!agents.contains(ids[0]))
            notFound(QStringLiteral("No existe ese agente."));
        // The agents here run in plain terminals and never wait on a question.
        notFound(QStringLiteral("Esa pregunta ya no está pendiente."));
        return finished(ok);
    });
    add("POST", QStringLiteral("agents/*/push"),
        [&agents](const QStringList &ids, const Request &) { return finished(Reply::json(agents.push(ids[0]))); });
    add("POST", QStringLiteral("agents/*/shell"), [&agents](const QStringList &ids, const Request &) {
        return finished(Reply::json(QJsonObject{{QStringLiteral("session"), agents.openShell(ids[0])}}));
    });
    add("POST", QStringLiteral("agents/*/session"),
        [&agents](const QStringList &ids, const Request &request) -> Finish {
            const QString session = value(request, QStringLiteral("id"));
            // Only a change of conversation that needs the program started again has something to
            // do after the save; otherwise the reply is already known.
            if (!agents.setConversation(ids[0], session))
                return finished(ok);
            return [&agents, id = ids[0]] {
                agents.start(id);
                return ok;
            };
        });
    add("DELETE", QStringLiteral("agents/*/suggestion"), [&agents](const QStringList &ids, const Request &) {
        agents.clearSuggestion(ids[0]);
        return finished(ok);
    });
    add("GET", QStringLiteral("agents/*/sessions"), [&agents](const QStringList &ids, const Request &) {
        if (!agents.contains(ids[0]))
            notFound(QStringLiteral("No existe ese agente."));
        // Shell and command agents hold no conversations the runner could list.
        return finished(Reply::json(QJsonArray()));
    });
}

void Api::addProjectRoutes()
{
    ProjectRegistry &projects = m_runner.projects();
    Runner &runner = m_runner;
    add("POST", QStringLiteral("projects"), [&projects](const QStringList &, const Request &request) {
        const QString path = value(request, QStringLiteral("path"));
        // add() takes a list, so the one path is wrapped; value(0) gives an empty id instead of
        // reading past the end when the list that comes back is empty.
        return finished(Reply::json(QJsonObject{{QStringLiteral("id"), projects.add({path}).value(0)}}));
    });
    add("PATCH", QStringLiteral("projects/*"), [&projects](const QStringList &ids, const Request &request) {
        projects.patch(ids[0], parseObject(request.body));
        return finished(ok);
    });
    // Goes through the runner rather than the registry; what it returns is the picture file to
    // delete after the save, as with the logo routes below.
    add("DELETE", QStringLiteral("projects/*"),
        [&runner](const QStringList &ids, const Request &) { return removing(runner.removeProject(ids[0])); });
    add("GET", QStringLiteral("projects/*/logo"), [&projects](const QStringList &ids, const Request &) {
        return finished(Reply{200, projects.logo(ids[0]), QByteArrayLiteral("image/png")});
    });
    add("PUT", QStringLiteral("projects/*/logo"), [&projects](const QStringList &ids, const Request &request) {
        // A prefix test, so a header with parameters after the type is accepted too. It looks at
        // the header alone, not at the bytes of the body.
        if (!request.contentType.startsWith("image/png"))
            badRequest(QStringLiteral("La imagen debe llegar como image/png."));
        return removing(projects.setImage(ids[0], request.body));
    });
    add("DELETE", QStringLiteral("projects/*/logo"),
        [&projects](const QStringList &ids, const Request &) { return removing(projects.removeImage(ids[0])); });
    add("POST", QStringLiteral("projects/*/git"), [&projects](const QStringList &ids, const Request &request) {
        const QJsonObject body = parseObject(request.body);
        const QString action = requireString(body, QStringLiteral("action"));
        // Stays optional, so that runGit() can tell a folder left out from one that was given.
        const auto folder = optionalString(body, QStringLiteral("folder"));
        projects.runGit(ids[0], action, folder);
        return finished(ok);
    });
    add("GET", QStringLiteral("import"), [&projects](const QStringList &, const Request &) {
        return finished(Reply::json(projects.importCandidates(QDir::homePath())));
    });
    add("POST", QStringLiteral("import"), [&projects](const QStringList &, const Request &request) {
        // A body without "paths" counts as an empty list and is answered like any other import.
        const QJsonArray paths =
            optionalArray(parseObject(request.body), QStringLiteral("paths")).value_or(QJsonArray());
        QStringList folders;
        for (const QJsonValue &path : paths) {
            // Every path is checked before add() is called, so one bad entry refuses the whole
            // import and no project is added.
            if (!path.isString() || !QFileInfo(path.toString()).isDir())
                badRequest(QStringLiteral("«paths» debe ser una lista de carpetas."));
            folders << path.toString();
        }
        projects.add(folders);
        return finished(ok);
    });
    // Without a "path" in the query the value is empty, which subFolders() takes as the home
    // folder.
    add("GET", QStringLiteral("fs/dirs"), [](const QStringList &, const Request &request) {
        return finished(
            Reply::json(subFolders(request.query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded))));
    });
}

void Api::addOtherRoutes()
{
    Runner &runner = m_runner;
    add("GET", QStringLiteral("state"), [&runner](const QStringList &, const Request &) {
        // The snapshot is already serialised, so it goes in as the body directly instead of
        // through Reply::json().
        return finished(Reply{200, runner.snapshotJson()});
    });
    add("POST", QStringLiteral("recheck"), [&runner](const QStringList &, const Request &) {
        runner.tools().detect();
        return finished(ok);
    });
    add("PUT", QStringLiteral("settings/accounts"), [&runner](const QStringList &, const Request &request) {
        runner.setAccountSettings(parseObject(request.body));
        return finished(ok);
    });
    add("PUT", QStringLiteral("settings/browser"), [&runner](const QStringList &, const Request &request) {
        runner.setBrowserSettings(parseObject(request.body));
        return finished(ok);
    });
    add("GET", QStringLiteral("sessions"), [](const QStringList &, const Request &) {
        // Conversations of shell and command agents are not kept; the list is empty.
        return finished(Reply::json(QJsonObject{{QStringLiteral("sessions"), QJsonArray()}}));
    });

    Scheduler &scheduler = runner.scheduler();
    add("POST", QStringLiteral("routines"), [&scheduler](const QStringList &, const Request &request) {
        return finished(Reply::json(QJsonObject{{QStringLiteral("id"), scheduler.create(parseObject(request.body))}}));
    });
    add("PUT", QStringLiteral("routines/*"), [&scheduler](const QStringList &ids, const Request &request) {
        scheduler.update(ids[0], parseObject(request.body));
        return finished(ok);
    });
    add("DELETE", QStringLiteral("routines/*"), [&scheduler](const QStringList &ids, const Request &) {
        scheduler.remove(ids[0]);
        return finished(ok);
    });
    add("POST", QStringLiteral("routines/*/run"), [&scheduler](const QStringList &ids, const Request &) {
        scheduler.runNow(ids[0]);
        return finished(ok);
    });

    Accounts &accounts = runner.accounts();
    add("POST", QStringLiteral("accounts"), [&accounts](const QStringList &, const Request &request) {
        return finished(Reply::json(QJsonObject{{QStringLiteral("id"), accounts.add(parseObject(request.body))}}));
    });
    add("DELETE", QStringLiteral("accounts/*"), [&accounts](const QStringList &ids, const Request &) {
        accounts.remove(ids[0]);
        return finished(ok);
    });
    add("POST", QStringLiteral("accounts/*/refresh"), [&accounts](const QStringList &ids, const Request &) {
        accounts.refresh(ids[0]);
        return finished(ok);
    });
    add("POST", QStringLiteral("accounts/*/login"), [&accounts](const QStringList &ids, const Request &) {
        // The reply carries a session id, as the agents' shell route does, and not the account's
        // id.
        return finished(Reply::json(QJsonObject{{QStringLiteral("session"), accounts.login(ids[0])}}));
    });
}

QJsonArray subFolders(const QString &given)
{
    // Only "~" alone and "~/" are replaced by the home folder; mid(1) keeps the slash, so with
    // home /home/u "~/Doc" becomes "/home/u/Doc".
    QString path = given.trimmed();
    if (path.isEmpty() || path == QLatin1String("~"))
        path = QDir::homePath();
    else if (path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    QString parent = path;
    QString prefix;
    // If /home/u/Doc is no folder, the parent is /home/u and the prefix "Doc", which finds
    // "Documents" and "docs" alike. For an existing folder the prefix stays empty and lets every
    // name through.
    if (!QFileInfo(path).isDir()) {
        parent = QFileInfo(path).path();
        prefix = QFileInfo(path).fileName();
    }
    QJsonArray folders;
    const QDir directory(parent);
    // A relative path such as "foo" has the parent "." and gives an empty list, so the result
    // never depends on the runner's working directory.
    if (!QDir::isAbsolutePath(parent) || !directory.exists())
        return folders;
    for (const QFileInfo &entry :
         directory.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        // Counts the folders accepted, not those looked at, so skipped names do not use up the
        // 200.
        if (folders.size() >= 200)
            break;
        // Names with a leading dot are left out even when the typed prefix begins with a dot.
        if (entry.fileName().startsWith(u'.') || !entry.fileName().startsWith(prefix, Qt::CaseInsensitive))
            continue;
        folders.append(QDir::cleanPath(entry.absoluteFilePath()));
    }
    return folders;
}

} // namespace corvane::runner
