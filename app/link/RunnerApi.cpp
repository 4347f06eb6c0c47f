/*
 * Turns calls from the app into HTTP requests to the runner: a path built around an id, a verb
 * and, where needed, a body of named values. Functions that need nothing from the reply mostly
 * just assemble these and return the task of send, whose by-value parameters live in its coroutine
 * frame through the wait. Those that want one text from the reply await Endpoint::call themselves
 * and pick it out with textOf. Session lists and logos go through request and exchange instead,
 * where the HTTP status is judged here.
 */
#include "link/RunnerApi.h"

#include "link/RunnerError.h"

#include <QCoreApplication>
#include <QJsonDocument>

namespace corvane::api {

namespace {

const QByteArray post = QByteArrayLiteral("POST");
const QByteArray patch = QByteArrayLiteral("PATCH");
const QByteArray put = QByteArrayLiteral("PUT");
// Not named after its verb like the others, since delete is a C++ keyword.
const QByteArray deleteMethod = QByteArrayLiteral("DELETE");

QString agentPath(const QString &agentID, const QString &suffix = {})
{
    // Only the id passes through Endpoint::segment. The suffix is appended as it stands, so it
    // must bring its own leading slash: "/stop" ends the path in /stop, and no suffix addresses
    // the agent itself.
    return QStringLiteral("api/agents/") + Endpoint::segment(agentID) + suffix;
}

QString projectPath(const QString &projectID, const QString &suffix = {})
{
    return QStringLiteral("api/projects/") + Endpoint::segment(projectID) + suffix;
}

QString routinePath(const QString &routineID, const QString &suffix = {})
{
    return QStringLiteral("api/routines/") + Endpoint::segment(routineID) + suffix;
}

QString accountPath(const QString &accountID, const QString &suffix = {})
{
    return QStringLiteral("api/accounts/") + Endpoint::segment(accountID) + suffix;
}

std::optional<QJsonValue> entry(const std::optional<QString> &value)
{
    // Keeps "not given" apart from "given but empty": no text stays an empty optional, while an
    // empty text becomes a JSON string of length zero.
    return value ? std::optional<QJsonValue>(*value) : std::nullopt;
}

Body bodyOf(const QJsonObject &object)
{
    // Each member of the object becomes an entry with a value, even a JSON null, so nothing the
    // caller put in is dropped on the way.
    Body body;
    body.reserve(object.size());
    for (auto it = object.begin(); it != object.end(); ++it)
        body.append({it.key(), it.value()});
    return body;
}

std::optional<QString> textOf(const QJsonObject &reply, const QString &key)
{
    // A missing key reads as undefined, and a null or a number is no string either, so all three
    // come out as none instead of an error. An empty string in the reply still counts as a value.
    const QJsonValue value = reply.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// A request whose reply says nothing the caller needs.
QCoro::Task<> send(Endpoint runner, QByteArray method, QString path, std::optional<Body> body = std::nullopt)
{
    // The reply is dropped but a failure is not: what call throws is stored in the task and
    // rethrown to whoever awaits it. A task nobody awaits would therefore hide the failure.
    co_await runner.call(method, path, body);
}

QCoro::Task<> valueOf(Endpoint runner, QString agentID, QString what, QString value)
{
    // The part in `what` is a path suffix with its leading slash, such as "/model". Model, effort
    // and mode differ in nothing else, as each posts its text under the same key.
    return send(std::move(runner), post, agentPath(agentID, what), Body{{QStringLiteral("value"), value}});
}

QCoro::Task<> changeAgent(Endpoint runner, QString agentID, Body changes)
{
    // The shared PATCH on the agent's own path. It carries just the entries a caller lists, so
    // renaming, for one, sends no colour or position along.
    return send(std::move(runner), patch, agentPath(agentID), std::move(changes));
}

// GETs `path` and gives the body of a reply with status exactly 200; anything else throws
// `failure`, and no answer throws a TransportError.
QCoro::Task<QByteArray> readExactly(Endpoint runner, QString path, QString failure)
{
    // Uses request and exchange because the caller wants the undecoded bytes and a stricter test
    // of the status: here even a 204 counts as a failure.
    const RunnerRequest request = runner.request(path, "GET");
    RunnerAnswer answer = co_await request.exchange();
    if (answer.status != 200)
        throw RunnerError(std::move(failure));
    co_return std::move(answer.data);
}

} // namespace

QCoro::Task<> order(Endpoint runner, QString agentID, QString text)
{
    return send(std::move(runner), post, agentPath(agentID, QStringLiteral("/order")),
                Body{{QStringLiteral("text"), text}});
}

QCoro::Task<> stop(Endpoint runner, QString agentID)
{
    return send(std::move(runner), post, agentPath(agentID, QStringLiteral("/stop")));
}

QCoro::Task<> restart(Endpoint runner, QString agentID)
{
    return send(std::move(runner), post, agentPath(agentID, QStringLiteral("/restart")));
}

QCoro::Task<> interrupt(Endpoint runner, QString agentID)
{
    return send(std::move(runner), post, agentPath(agentID, QStringLiteral("/interrupt")));
}

QCoro::Task<> setModel(Endpoint runner, QString agentID, QString value)
{
    return valueOf(std::move(runner), std::move(agentID), QStringLiteral("/model"), std::move(value));
}

QCoro::Task<> setEffort(Endpoint runner, QString agentID, QString value)
{
    return valueOf(std::move(runner), std::move(agentID), QStringLiteral("/effort"), std::move(value));
}

QCoro::Task<> setMode(Endpoint runner, QString agentID, QString value)
{
    return valueOf(std::move(runner), std::move(agentID), QStringLiteral("/mode"), std::move(value));
}

QCoro::Task<> switchAccount(Endpoint runner, QString agentID, QString accountID)
{
    // The agent goes in the path and the account in the body; both are plain QStrings, so the
    // compiler will not notice them swapped.
    return send(std::move(runner), post, agentPath(agentID, QStringLiteral("/account")),
                Body{{QStringLiteral("account_id"), accountID}});
}

QCoro::Task<> answer(Endpoint runner, QString agentID, QString questionID, QString decision,
                     std::optional<QHash<QString, QString>> answers, std::optional<QString> message)
{
    std::optional<QJsonValue> answerObject;
    // No answers and an empty set of answers stay different: the first leaves the entry without a
    // value, the second sends an empty JSON object.
    if (answers) {
        QJsonObject object;
        for (auto it = answers->begin(); it != answers->end(); ++it)
            object.insert(it.key(), it.value());
        answerObject = object;
    }
    return send(std::move(runner), post, agentPath(agentID, QStringLiteral("/permission")),
                Body{{QStringLiteral("id"), questionID},
                     {QStringLiteral("decision"), decision},
                     {QStringLiteral("answers"), answerObject},
                     {QStringLiteral("message"), entry(message)}});
}

QCoro::Task<> setProfile(Endpoint runner, QString agentID, std::optional<QString> role,
                         std::optional<QString> instructions)
{
    // A part not given adds no entry at all, while an empty text is added like any other. With
    // neither part given the PATCH still goes out, with an empty list of changes.
    Body body;
    if (role)
        body.append({QStringLiteral("role"), *role});
    if (instructions)
        body.append({QStringLiteral("instructions"), *instructions});
    return changeAgent(std::move(runner), std::move(agentID), std::move(body));
}

QCoro::Task<> place(Endpoint runner, QString agentID, QRectF frame)
{
    return changeAgent(std::move(runner), std::move(agentID),
                       Body{{QStringLiteral("x"), frame.x()},
                            {QStringLiteral("y"), frame.y()},
                            {QStringLiteral("w"), frame.width()},
                            {QStringLiteral("h"), frame.height()}});
}

QCoro::Task<> rename(Endpoint runner, QString agentID, QString name)
{
    return changeAgent(std::move(runner), std::move(agentID), Body{{QStringLiteral("name"), name}});
}

QCoro::Task<> setColor(Endpoint runner, QString agentID, QString color)
{
    return changeAgent(std::move(runner), std::move(agentID), Body{{QStringLiteral("color"), color}});
}

QCoro::Task<> autoName(Endpoint runner, QString agentID)
{
    // The value is fixed to true, so this function can only switch the setting on.
    return changeAgent(std::move(runner), std::move(agentID), Body{{QStringLiteral("auto_name"), true}});
}

QCoro::Task<> archive(Endpoint runner, QString agentID, bool archived)
{
    // The flag goes out as it is, so the same call archives an agent and, with false, brings it
    // back.
    return changeAgent(std::move(runner), std::move(agentID), Body{{QStringLiteral("archived"), archived}});
}

QCoro::Task<> clearSuggestion(Endpoint runner, QString agentID)
{
    return send(std::move(runner), deleteMethod, agentPath(agentID, QStringLiteral("/suggestion")));
}

QCoro::Task<std::optional<QString>> deleteAgent(Endpoint runner, QString agentID)
{
    const QString path = agentPath(agentID);
    // Awaits call directly instead of returning send, because the reply matters here. A reply
    // without the text below is still a success and gives none; a failed request throws.
    const QJsonObject reply = co_await runner.call(deleteMethod, path);
    co_return textOf(reply, QStringLiteral("kept_worktree"));
}

QCoro::Task<std::optional<QString>> publishBranch(Endpoint runner, QString agentID)
{
    const QString path = agentPath(agentID, QStringLiteral("/push"));
    const QJsonObject reply = co_await runner.call(post, path);
    co_return textOf(reply, QStringLiteral("compare_url"));
}

QCoro::Task<std::optional<QString>> createAgent(Endpoint runner, QJsonObject body)
{
    const QString path = QStringLiteral("api/agents");
    // Converted before the wait and held in the coroutine's frame, as is the path, so both outlast
    // the request.
    const std::optional<Body> content = bodyOf(body);
    const QJsonObject reply = co_await runner.call(post, path, content);
    co_return textOf(reply, QStringLiteral("id"));
}

QCoro::Task<> resumeConversation(Endpoint runner, QString agentID, QString sessionID)
{
    // The id in the body is the conversation's; the agent's is already in the path.
    return send(std::move(runner), post, agentPath(agentID, QStringLiteral("/session")),
                Body{{QStringLiteral("id"), sessionID}});
}

QCoro::Task<std::optional<QString>> openShell(Endpoint runner, QString agentID)
{
    const QString path = agentPath(agentID, QStringLiteral("/shell"));
    const QJsonObject reply = co_await runner.call(post, path);
    co_return textOf(reply, QStringLiteral("session"));
}

QCoro::Task<QByteArray> pastSessions(Endpoint runner)
{
    return readExactly(std::move(runner), QStringLiteral("api/sessions"),
                       QCoreApplication::translate(
                           "RunnerApi", "Tu servidor de Corvane todavía no sabe listar conversaciones. Actualízalo."));
}

QCoro::Task<QByteArray> agentSessions(Endpoint runner, QString agentID)
{
    return readExactly(std::move(runner), agentPath(agentID, QStringLiteral("/sessions")),
                       QCoreApplication::translate("RunnerApi", "No pude leer sus conversaciones."));
}

QCoro::Task<> addProject(Endpoint runner, QString path)
{
    return send(std::move(runner), post, QStringLiteral("api/projects"), Body{{QStringLiteral("path"), path}});
}

QCoro::Task<> setBrowser(Endpoint runner, QString projectID, QString value)
{
    return send(std::move(runner), patch, projectPath(projectID), Body{{QStringLiteral("browser"), value}});
}

QCoro::Task<> setLook(Endpoint runner, QString projectID, std::optional<QString> name, std::optional<QString> color,
                      std::optional<QString> icon)
{
    // Unlike setProfile, this lists all three keys each time, and a part not given goes along as
    // an entry without a value.
    return send(std::move(runner), patch, projectPath(projectID),
                Body{{QStringLiteral("name"), entry(name)},
                     {QStringLiteral("color"), entry(color)},
                     {QStringLiteral("icon"), entry(icon)}});
}

QCoro::Task<> uploadLogo(Endpoint runner, QString projectID, QByteArray png)
{
    RunnerRequest request = runner.request(projectPath(projectID, QStringLiteral("/logo")), "PUT");
    // The body is raw image bytes and not a list of entries, so the type is set by hand, and it
    // must be set before exchange sends the request.
    request.http.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("image/png"));
    const RunnerAnswer answer = co_await request.exchange(png);
    if (answer.status >= 200 && answer.status <= 299)
        co_return;
    // A body that is not JSON parses to a null document, whose object is empty. The lookup then
    // finds no string, and the general sentence below is thrown instead.
    const QJsonValue error = QJsonDocument::fromJson(answer.data).object().value(QStringLiteral("error"));
    throw RunnerError(error.isString() ? error.toString()
                                       : QCoreApplication::translate("RunnerApi", "No se pudo guardar la imagen."));
}

QCoro::Task<std::optional<QByteArray>> logo(Endpoint runner, QString projectID)
{
    const RunnerRequest request = runner.request(projectPath(projectID, QStringLiteral("/logo")), "GET");
    RunnerAnswer answer;
    try {
        answer = co_await request.exchange();
    } catch (const RunnerError &) {
        // A logo that cannot be fetched is no error for the caller: a TransportError is a
        // RunnerError too, so a lost connection ends as none, just like a 404 below. Exceptions of
        // other types still pass through.
        co_return std::nullopt;
    }
    if (answer.status != 200)
        co_return std::nullopt;
    co_return std::move(answer.data);
}

QCoro::Task<> removeLogo(Endpoint runner, QString projectID)
{
    return send(std::move(runner), deleteMethod, projectPath(projectID, QStringLiteral("/logo")));
}

QCoro::Task<> removeProject(Endpoint runner, QString projectID)
{
    return send(std::move(runner), deleteMethod, projectPath(projectID));
}

QCoro::Task<> git(Endpoint runner, QString projectID, QString action, std::optional<QString> folder)
{
    return send(std::move(runner), post, projectPath(projectID, QStringLiteral("/git")),
                Body{{QStringLiteral("folder"), entry(folder)}, {QStringLiteral("action"), action}});
}

QCoro::Task<> recheckTools(Endpoint runner)
{
    return send(std::move(runner), post, QStringLiteral("api/recheck"));
}

QCoro::Task<> saveRoutine(Endpoint runner, std::optional<QString> routineID, QJsonObject body)
{
    // Whether an id is present picks the verb as well as the path; an id that is set but empty
    // still counts as present and takes the PUT.
    if (routineID)
        return send(std::move(runner), put, routinePath(*routineID), bodyOf(body));
    return send(std::move(runner), post, QStringLiteral("api/routines"), bodyOf(body));
}

QCoro::Task<> runRoutine(Endpoint runner, QString routineID)
{
    return send(std::move(runner), post, routinePath(routineID, QStringLiteral("/run")));
}

QCoro::Task<> deleteRoutine(Endpoint runner, QString routineID)
{
    return send(std::move(runner), deleteMethod, routinePath(routineID));
}

QCoro::Task<> addAccount(Endpoint runner, QString label, Account::Provider provider)
{
    // Any provider other than codex goes out as "claude", so a provider added to the enum needs
    // its own case here.
    const QString kind = provider == Account::Provider::codex ? QStringLiteral("codex") : QStringLiteral("claude");
    return send(std::move(runner), post, QStringLiteral("api/accounts"),
                Body{{QStringLiteral("label"), label}, {QStringLiteral("provider"), kind}});
}

QCoro::Task<> removeAccount(Endpoint runner, QString accountID)
{
    return send(std::move(runner), deleteMethod, accountPath(accountID));
}

QCoro::Task<std::optional<QString>> signIn(Endpoint runner, QString accountID)
{
    const QString path = accountPath(accountID, QStringLiteral("/login"));
    const QJsonObject reply = co_await runner.call(post, path);
    co_return textOf(reply, QStringLiteral("session"));
}

QCoro::Task<> refreshAccount(Endpoint runner, QString accountID)
{
    return send(std::move(runner), post, accountPath(accountID, QStringLiteral("/refresh")));
}

QCoro::Task<> setAutoSwitch(Endpoint runner, bool on)
{
    // Shares its path with setStopAtLimit. Each of the two sends its own key alone, so neither
    // carries a possibly stale value of the other setting.
    return send(std::move(runner), put, QStringLiteral("api/settings/accounts"),
                Body{{QStringLiteral("auto_switch"), on}});
}

QCoro::Task<> setStopAtLimit(Endpoint runner, bool on)
{
    return send(std::move(runner), put, QStringLiteral("api/settings/accounts"),
                Body{{QStringLiteral("stop_at_limit"), on}});
}

} // namespace corvane::api
