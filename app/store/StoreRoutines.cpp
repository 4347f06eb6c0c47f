// Actions on routines, accounts and the runner's account settings.

#include "link/Names.h"
#include "store/Held.h"
#include "store/Store.h"

#include "link/Guarded.h"
#include "link/RunnerApi.h"

#include <QJsonArray>

#include <cmath>

namespace corvane {

namespace {

// An account switch takes its new place at once, connected or not: the flag goes into the
// current snapshot before the request, and the runner's next snapshot has the last word.
void showAccountFlag(BoardState &board, std::optional<bool> Snapshot::*flag, bool on)
{
    Snapshot next = board.snapshot().peek();
    next.*flag = on;
    board.replace(std::move(next));
}

// The body the runner takes for a routine, with every absent value left out.
QJsonObject routineBody(const Routine &routine, bool enabled)
{
    const Routine::Schedule &when = routine.schedule;
    QJsonObject schedule{{QStringLiteral("kind"), when.kind}};
    if (when.time)
        schedule.insert(QStringLiteral("time"), *when.time);
    if (when.days) {
        QJsonArray days;
        for (const qint64 day : *when.days)
            days.append(day);
        schedule.insert(QStringLiteral("days"), days);
    }
    if (when.minutes)
        schedule.insert(QStringLiteral("minutes"), *when.minutes);
    // Sent as whole seconds; a time that no integer can hold is left out.
    if (when.at && std::isfinite(*when.at) && std::abs(*when.at) < 9.2e18)
        schedule.insert(QStringLiteral("at"), qint64(std::trunc(*when.at)));

    QJsonObject body{
        {QStringLiteral("name"), routine.name},
        {QStringLiteral("project_id"), routine.projectId},
        {QStringLiteral("agent_kind"), rawText(routine.agentKind)},
        {QStringLiteral("prompt"), routine.prompt},
        {QStringLiteral("schedule"), schedule},
        {QStringLiteral("into"), routine.into},
        {QStringLiteral("enabled"), enabled},
    };
    const auto optional = [&body](const char *key, const std::optional<QString> &value) {
        if (value)
            body.insert(QLatin1String(key), *value);
    };
    optional("folder", routine.folder);
    optional("account_id", routine.accountId);
    optional("model", routine.model);
    optional("effort", routine.effort);
    optional("permission_mode", routine.permissionMode);
    return body;
}

} // namespace

QCoro::Task<> Store::saveRoutine(std::optional<QString> id, QJsonObject body, std::optional<QString> clearingOfferOf)
{
    Action request = [id, body, clearingOfferOf](Endpoint runner) -> QCoro::Task<> {
        co_await api::saveRoutine(runner, id, body);
        if (clearingOfferOf)
            co_await api::clearSuggestion(runner, *clearingOfferOf);
    };
    co_await attempt(std::move(request));
}

void Store::toggleRoutine(const Routine &routine)
{
    saveRoutine(routine.id, routineBody(routine, !routine.enabled), std::nullopt);
}

void Store::runRoutine(const Routine &routine)
{
    sendOnce(Underway::run(routine.id), {}, api::runRoutine, routine.id);
}

QCoro::Task<bool> Store::deleteRoutine(Routine routine)
{
    // Its question would close at once (a yes stands only on a connection): say why instead.
    if (!endpoint.peek()) {
        m_problem.set(tr("No se eliminó la tarea «%1»: no hay conexión.").arg(Names::inLine(routine.name)));
        co_return false;
    }
    const Held<Routine> held(*this, routine.id);
    std::optional<ConfirmRequest::Other> pause;
    if (routine.enabled) {
        QPointer<Store> self(this);
        // Pauses the routine as the runner holds it then, and only while it still runs.
        pause = ConfirmRequest::Other{tr("Pausar"), [self, held] {
                                          if (self && held && held->enabled)
                                              self->toggleRoutine(*held.get());
                                      }};
    }
    std::function<bool()> holds = [held] { return bool(held); };
    QCoro::Task<bool> asking = confirm(
        tr("¿Eliminar la tarea «%1»?").arg(Names::inLine(routine.name)),
        tr("Deja de correr y se borran su horario y sus instrucciones. Las tarjetas que ya abrió se "
           "quedan en el tablero."),
        tr("Eliminar tarea"), true, {}, std::move(pause), std::move(holds));
    // A yes stands only on the connection it was asked on, so the deletion is sent whenever the
    // editor is told it was.
    if (!co_await guarded(this, std::move(asking)))
        co_return false;
    send(api::deleteRoutine, routine.id);
    co_return true;
}

void Store::addAccount(const QString &label, Account::Provider provider)
{
    send(api::addAccount, label, provider);
}

QCoro::Task<> Store::removeAccount(Account account)
{
    std::function<bool()> holds = [held = Held<Account>(*this, account.id)] { return bool(held); };
    QCoro::Task<bool> asking = confirm(tr("¿Eliminar %1?").arg(Names::inLine(account.label)),
                                       tr("Corvane olvidará esta cuenta. Tu suscripción no cambia."), tr("Eliminar"),
                                       true, {}, std::nullopt, std::move(holds));
    if (co_await guarded(this, std::move(asking)))
        send(api::removeAccount, account.id);
}

QCoro::Task<> Store::signIn(Account account)
{
    Action request = [this, accountID = account.id](Endpoint runner) -> QCoro::Task<> {
        if (const auto session = co_await guarded(this, api::signIn(runner, accountID)))
            m_login.set(LoginRequest{*session, accountID});
    };
    // Named, not temporaries of the awaited expression: the compiler mishandles those.
    QCoro::Task<> sending = attemptOnce(Underway::signIn(account.id), QString(), std::move(request));
    co_await std::move(sending);
}

void Store::refresh(const Account &account)
{
    send(api::refreshAccount, account.id);
}

void Store::setAutoSwitch(bool on)
{
    showAccountFlag(m_board, &Snapshot::autoSwitch, on);
    send(api::setAutoSwitch, on);
}

void Store::setStopAtLimit(bool on)
{
    showAccountFlag(m_board, &Snapshot::stopAtLimit, on);
    send(api::setStopAtLimit, on);
}

} // namespace corvane
