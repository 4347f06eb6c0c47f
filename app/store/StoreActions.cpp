// The request path of every user action, and the actions on agents.

#include "link/Names.h"
#include "store/Held.h"
#include "store/Store.h"

#include "link/Guarded.h"
#include "link/LinkScope.h"
#include "link/RunnerApi.h"
#include "link/RunnerError.h"
#include "platform/Defaults.h"
#include "store/Desktop.h"
#include "store/StoreLog.h"

#include <QJsonDocument>

namespace corvane {

// Runs one request against the runner; attemptOnce, place, deleteAgent and publishBranch all go
// through it. With no endpoint it returns without calling body, so nothing is sent and no problem
// is shown. A failure ends here as a text in m_problem and is not rethrown: a caller awaiting this
// can't tell success from failure unless its body leaves a mark, as place does with stored.
QCoro::Task<> Store::attempt(Action body)
{
    const std::optional<Endpoint> current = endpoint.peek();
    if (!current)
        co_return;
    // The body is usually a lambda that is itself a coroutine, and its captures live in the lambda
    // object, not in the task it returns. Keeping body as a by-value parameter holds those
    // captures in this frame until the request ends; calling a temporary here would leave the task
    // reading freed memory.
    QCoro::Task<> request = body(*current);
    try {
        co_await guarded(this, std::move(request));
    } catch (const Abandoned &) {
        // The user left that runner: what became of the request is no longer news.
    } catch (const std::exception &error) {
        qCInfo(storeLog) << "a request to the runner failed:" << error.what();
        m_problem.set(userMessage(error));
    }
}

// Lets a request go only if its subject can be taken, so a repeat of something still on its way is
// dropped. The endpoint is tested first: the short circuit keeps a subject from being taken when
// nothing can be sent.
QCoro::Task<> Store::attemptOnce(Underway::Subject subject, QString choice, Action body)
{
    // Without a runner nothing goes, and nothing is on its way.
    if (!endpoint.peek() || !m_underway.take(subject, choice))
        co_return;
    co_await attempt(std::move(body));
    // Reached after a failed request too, since attempt turns errors into m_problem. Without this
    // the subject would stay taken and the user could not try again.
    m_underway.release(subject);
}

// The subject is built from the agent and the text together, and no choice goes with it.
void Store::order(const QString &agentID, const QString &text)
{
    sendOnce(Underway::order(agentID, text), {}, api::order, agentID, text);
}

// Sends the command of the agent's kind as an ordinary order, so it shares order's guard against
// repeats. An agent that isn't live, or a kind with no such command, gets nothing.
void Store::newConversation(const Agent &agent)
{
    if (!isLive(agent.status))
        return;
    if (const std::optional<QString> command = newConversationCommand(agent.kind))
        order(agent.id, *command);
}

void Store::stop(const Agent &agent)
{
    send(api::stop, agent.id);
}

// Resuming is a restart for the runner, and it goes through sendOnce with the agent as its
// subject, unlike stop and interrupt, which use plain send.
void Store::resume(const Agent &agent)
{
    sendOnce(Underway::restart(agent.id), {}, api::restart, agent.id);
}

void Store::interrupt(const Agent &agent)
{
    send(api::interrupt, agent.id);
}

void Store::setModel(const Agent &agent, const QString &value)
{
    send(api::setModel, agent.id, value);
}

void Store::setEffort(const Agent &agent, const QString &value)
{
    send(api::setEffort, agent.id, value);
}

void Store::setMode(const Agent &agent, const QString &value)
{
    send(api::setMode, agent.id, value);
}

// Takes the agent by value because the coroutine suspends while the question is open, and a
// reference into a snapshot could dangle by then. An agent already in this mode is not asked
// about.
QCoro::Task<> Store::skipPermissions(Agent agent)
{
    const QString bypass = QStringLiteral("bypassPermissions");
    if (agent.permissionMode == bypass)
        co_return;
    const Held<Agent> held(*this, agent.id);
    // The question gets its own copy of the handle, so it can tell whether the agent is still
    // there while it waits for an answer.
    std::function<bool()> holds = [held] { return bool(held); };
    QCoro::Task<bool> asking = confirm(
        tr("¿Omitir todos los permisos en %1?").arg(Names::inLine(agent.shownName())),
        tr("Claude va a editar, borrar y correr comandos sin preguntarte. Úsalo solo en carpetas que "
           "puedas recuperar, como un repositorio con todo subido. Se aplica al retomar la conversación."),
        tr("Omitir permisos"), true, {}, std::nullopt, std::move(holds));
    const bool confirmed = co_await guarded(this, std::move(asking));
    // The handle is tested again after the wait, and the mode is set on the agent it holds now,
    // not on the copy from before the question.
    if (confirmed && held)
        setMode(*held.get(), bypass);
}

void Store::switchAccount(const Agent &agent, const Account &account)
{
    send(api::switchAccount, agent.id, account.id);
}

// The subject is the agent and the question; the decision travels apart from it, as the choice.
// Allowing and denying the same question therefore share one subject instead of counting as two
// unrelated requests.
void Store::answer(const QString &agentID, const QString &questionID, const QString &decision,
                   const std::optional<QHash<QString, QString>> &answers, const std::optional<QString> &message)
{
    sendOnce(Underway::answer(agentID, questionID), decision, api::answer, agentID, questionID, decision, answers,
             message);
}

// An empty optional means that field was not given. With both empty there is nothing to change and
// no request goes.
void Store::setProfile(const Agent &agent, const std::optional<QString> &role,
                       const std::optional<QString> &instructions)
{
    if (role || instructions)
        send(api::setProfile, agent.id, role, instructions);
}

// Tells the caller whether the runner took the frame. The result is false with no runner, after an
// error or when the request was abandoned, because stored is set only once the guarded call has
// returned.
QCoro::Task<bool> Store::place(QString agentID, QRectF frame)
{
    bool stored = false;
    // Capturing stored by reference holds because this coroutine, which owns it, stays suspended
    // until attempt has finished with the request.
    Action request = [this, &stored, agentID, frame](Endpoint runner) -> QCoro::Task<> {
        co_await guarded(this, api::place(runner, agentID, frame));
        stored = true;
    };
    co_await attempt(std::move(request));
    co_return stored;
}

void Store::rename(const Agent &agent, const QString &name)
{
    send(api::rename, agent.id, name);
}

void Store::setColor(const Agent &agent, const QString &color)
{
    send(api::setColor, agent.id, color);
}

void Store::autoName(const Agent &agent)
{
    send(api::autoName, agent.id);
}

void Store::archive(const Agent &agent, bool archived)
{
    send(api::archive, agent.id, archived);
}

// Gathers what deleting would mean for this agent, asks, and only then sends. The agent comes by
// value, and its name is read up front, because both are used after the wait for an answer.
QCoro::Task<> Store::deleteAgent(Agent agent)
{
    const bool shell = agent.kind == Agent::Kind::shell;
    const bool isArchived = agent.archived.value_or(false);
    const QString name = agent.shownName();
    // Its question would close at once (a yes stands only on a connection): say why instead.
    if (!endpoint.peek()) {
        m_problem.set(tr("No se eliminó «%1»: no hay conexión.").arg(name));
        co_return;
    }

    std::vector<ConfirmRequest::Fact> facts;
    const auto fact = [&facts](const char *symbol, QString text, bool warns) {
        ConfirmRequest::Fact line;
        line.symbol = QString::fromLatin1(symbol);
        line.text = std::move(text);
        line.warns = warns;
        facts.push_back(std::move(line));
    };
    // A shell that is working or starting gets no warning about a turn cut short, but one that
    // needs the user still gets the second fact.
    if (!shell && (agent.status == Status::working || agent.status == Status::starting))
        fact("circle.fill", tr("Está trabajando: se detiene a medio turno."), true);
    else if (agent.status == Status::needsYou)
        fact("circle.fill", tr("Te está esperando con una pregunta."), true);
    if (agent.worktree) {
        fact("arrow.triangle.branch",
             tr("Trabaja en su copia aislada, en la rama %1. Si tiene cambios, Corvane conserva la carpeta.")
                 .arg(agent.worktree->branch),
             false);
    }
    fact("terminal", tr("Se cierra su terminal y su tarjeta sale del tablero."), false);
    if (!isArchived)
        fact("archivebox", tr("Para traerlo de vuelta después, mejor archívalo."), false);

    // Archiving is offered in place of deleting only when the agent isn't archived already.
    std::optional<ConfirmRequest::Other> other;
    if (!isArchived) {
        // The alternative may be chosen long after this line, so it checks both the store and the
        // agent at that moment, and archives the agent as it then is.
        QPointer<Store> self(this);
        other = ConfirmRequest::Other{tr("Archivar"), [self, live = Held<Agent>(*this, agent.id)] {
                                          if (self && live)
                                              self->archive(*live.get(), true);
                                      }};
    }
    const QString action = !shell && isLive(agent.status) ? tr("Detener y eliminar") : tr("Eliminar agente");
    QCoro::Task<bool> asking = confirm(tr("¿Eliminar «%1»?").arg(name), QString(), action, true, std::move(facts),
                                       std::move(other), agentStillThere(*this, agent.id));
    // A yes stands only on the connection it was asked on (see agentStillThere): a delete that
    // could not be sent never looks done.
    if (!co_await guarded(this, std::move(asking)))
        co_return;
    Action request = [this, agentID = agent.id, name](Endpoint runner) -> QCoro::Task<> {
        // A returned value means the delete went through but changes were kept there. The user
        // learns it through m_problem, the same channel as errors.
        if (const auto kept = co_await guarded(this, api::deleteAgent(runner, agentID)))
            m_problem.set(tr("Conservé los cambios de %1 en %2.").arg(name, *kept));
    };
    co_await attempt(std::move(request));
}

// Only an agent with a worktree has a branch to publish. After a yes, the runner publishes it and
// may reply with an address, which opens in the browser; no address ends the action quietly.
QCoro::Task<> Store::publishBranch(Agent agent)
{
    if (!agent.worktree)
        co_return;
    QCoro::Task<bool> asking = confirm(
        tr("¿Subir %1?").arg(agent.worktree->branch),
        tr("Se publican los commits de %1 en su remoto. Lo que no tenga commit se queda aquí.")
            .arg(Names::inLine(agent.shownName())),
        tr("Subir"), false, {}, std::nullopt, agentStillThere(*this, agent.id));
    if (!co_await guarded(this, std::move(asking)))
        co_return;
    Action request = [this, agentID = agent.id](Endpoint runner) -> QCoro::Task<> {
        const auto address = co_await guarded(this, api::publishBranch(runner, agentID));
        if (!address)
            co_return;
        // The address comes from the runner: only web pages are opened.
        const QUrl url(*address, QUrl::StrictMode);
        if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
            m_services.desktop->openUrl(url);
    };
    co_await attempt(std::move(request));
}

// Launches an agent at most once at a time for the same body. QJsonObject keeps its keys sorted,
// so equal bodies give the same compact text whatever order they were filled in.
QCoro::Task<> Store::create(QJsonObject body)
{
    // Told by what it is made with, before the board gives it a place (which may differ).
    Underway::Subject launch = Underway::launch(QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)));
    const QJsonValue project = body.value(QStringLiteral("project_id"));
    // A missing or null project_id becomes no value rather than an empty text, so it is neither
    // remembered as the last project nor handed to the board as one.
    const std::optional<QString> projectID = project.isString() ? std::optional(project.toString()) : std::nullopt;
    // This size at the origin is what goes to the runner when there is no board to choose a place.
    QRectF frame(0, 0, 720, 456);
    if (const CanvasHost *board = canvas())
        frame = board->newCardFrame(projectID);
    body.insert(QStringLiteral("x"), frame.x());
    body.insert(QStringLiteral("y"), frame.y());
    body.insert(QStringLiteral("w"), frame.width());
    body.insert(QStringLiteral("h"), frame.height());

    Action request = [this, projectID, body](Endpoint runner) -> QCoro::Task<> {
        // Remembered before the request goes, so the choice stays even if the launch fails.
        if (projectID)
            defaults().setString(QStringLiteral("lastProject"), *projectID);
        const auto id = co_await guarded(this, api::createAgent(runner, body));
        if (!id)
            co_return;
        // The runner's news of the agent may come before or after this reply, and the board
        // makes its card over the next frames: until the card stands, the board takes the
        // focus over once it does.
        const CanvasHost *board = canvas();
        if (snapshot.peek().findAgent(*id) && (!board || board->canFly(*id)))
            focus(*id);
        else
            m_navigation.setPendingFocus(*id);
    };
    // Named, not temporaries of the awaited expression: the compiler mishandles those.
    QCoro::Task<> sending = attemptOnce(std::move(launch), QString(), std::move(request));
    co_await std::move(sending);
}

// Whether the agent still stands is checked while the field is open and again after the answer.
QCoro::Task<> Store::askRename(Agent agent)
{
    std::function<bool()> holds = agentStillThere(*this, agent.id);
    QCoro::Task<std::optional<QString>> asking = m_services.desktop->askName(
        tr("Renombrar %1").arg(Names::inLine(agent.shownName())),
        tr("Si lo dejas como está, Claude le sigue poniendo nombre con la tarea."), agent.name, holds);
    const std::optional<QString> typed = co_await guarded(this, std::move(asking));
    if (!typed || !holds())
        co_return;
    // Only a name the user changed is sent: the field left as it showed keeps whatever name the
    // runner gives the agent meanwhile.
    const QString name = typed->trimmed();
    // With the name "Build", typing " Build " trims to the same text and sends nothing; a blank
    // field doesn't either.
    if (!name.isEmpty() && name != agent.name)
        rename(agent, name);
}

// Reviewed means ready, with a last message, and no longer among the unseen results. Shells never
// count.
QList<Agent> Store::reviewed(const QString &projectID) const
{
    QList<Agent> agents;
    for (const Agent &agent : snapshot.get().agents) {
        if (agent.projectId == projectID && agent.kind != Agent::Kind::shell && agent.status == Status::ready
            && agent.lastMessage && !unseen().contains(agent.id))
            agents.append(agent);
    }
    return agents;
}

// The same list serves both ways, so undoing brings back exactly the agents archived here, even if
// others have become reviewed since.
void Store::archiveReviewed(const QString &projectID)
{
    const QList<Agent> agents = reviewed(projectID);
    if (agents.isEmpty())
        return;
    for (const Agent &agent : agents)
        archive(agent, true);
    // The undo entry can outlive the store, so it holds a weak pointer and does nothing once the
    // store is gone.
    QPointer<Store> self(this);
    m_services.desktop->registerUndo(tr("Archivar los revisados"), [self, agents] {
        if (!self)
            return;
        for (const Agent &agent : agents)
            self->archive(agent, false);
    });
}

} // namespace corvane
