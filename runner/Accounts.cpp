/*
 * Keeps the list of accounts as JSON objects and runs their sign-ins as terminal sessions. A
 * sign-in starts in login, which stores the session's id in the account; when Sessions reports
 * that session ended, the constructor's handler removes the id and, on success, marks the account
 * as signed in. Changes are announced through changed, whose flag tells whether there is something
 * to save. Failures such as an unknown id or a missing program leave as exceptions, before the
 * list is altered.
 */
#include "runner/Accounts.h"

#include "runner/Json.h"
#include "runner/Sessions.h"
#include "runner/Tools.h"
#include "runner/WireKeys.h"

#include <QDir>

namespace corvane::runner {

namespace {

const QString kProvider = QStringLiteral("provider");
const QString kLoginSession = QStringLiteral("login_session");
const QString kLimits = QStringLiteral("limits");

const QStringList palette{QStringLiteral("#D97757"), QStringLiteral("#4F8EF7"), QStringLiteral("#3FB37F"),
                          QStringLiteral("#B07CE8"), QStringLiteral("#E5B83B"), QStringLiteral("#E0607E")};

} // namespace

Accounts::Accounts(Sessions &sessions, Tools &tools, QObject *parent)
    : QObject(parent), m_sessions(sessions), m_tools(tools)
{
    // Ended sessions that belong to no account match nothing here and are ignored.
    connect(&m_sessions, &Sessions::ended, this, [this](const QString &session, int exitCode) {
        for (QJsonObject &account : m_accounts) {
            if (account.value(kLoginSession).toString() != session)
                continue;
            account.remove(kLoginSession);
            // A failed or cancelled sign-in leaves the earlier state as it was; only exit code 0
            // replaces it.
            if (exitCode == 0)
                account.insert(QStringLiteral("auth"), QJsonObject{{QStringLiteral("logged_in"), true}});
            emit changed(true);
        }
    });
}

// Replaces the whole list without emitting changed. Entries with no id are dropped, as no other
// method could reach them.
void Accounts::load(const QJsonArray &saved)
{
    m_accounts.clear();
    for (const QJsonValue &value : saved) {
        QJsonObject account = value.toObject();
        if (account.value(key::id).toString().isEmpty())
            continue;
        // A sign-in in progress ended with the runner that ran it.
        account.remove(kLoginSession);
        m_accounts.append(account);
    }
}

QJsonArray Accounts::accounts() const
{
    QJsonArray list;
    for (const QJsonObject &account : m_accounts)
        list.append(account);
    return list;
}

bool Accounts::contains(const QString &id) const
{
    return std::any_of(m_accounts.begin(), m_accounts.end(),
                       [&](const QJsonObject &account) { return account.value(key::id).toString() == id; });
}

// The reference points into the list, so it is good only until an account is added or removed.
QJsonObject &Accounts::at(const QString &id)
{
    for (QJsonObject &account : m_accounts)
        if (account.value(key::id).toString() == id)
            return account;
    // Has to throw, since there is no account to return; callers therefore need no check of their
    // own.
    notFound(QStringLiteral("No existe esa cuenta."));
}

QString Accounts::add(const QJsonObject &body)
{
    const QString label = requireString(body, QStringLiteral("label")).trimmed();
    if (label.isEmpty())
        badRequest(QStringLiteral("La cuenta necesita un nombre."));
    const QString provider = optionalString(body, kProvider).value_or(QStringLiteral("claude"));
    if (provider != QLatin1String("claude") && provider != QLatin1String("codex"))
        badRequest(QStringLiteral("«provider» debe ser \"claude\" o \"codex\"."));
    const QString id = newId();
    // The colour follows the number of accounts already there and starts over after six: the first
    // gets index 0, the seventh 6 % 6 = 0 again. After a removal, a colour still in use can come
    // up.
    m_accounts.append({{key::id, id},
                       {QStringLiteral("label"), label},
                       {QStringLiteral("color"), palette.at(m_accounts.size() % palette.size())},
                       {kProvider, provider},
                       {kLimits, QJsonObject()},
                       {QStringLiteral("tokens"),
                        QJsonObject{{QStringLiteral("h5"), 0},
                                    {QStringLiteral("d1"), 0},
                                    {QStringLiteral("d7"), 0},
                                    {QStringLiteral("d30"), 0}}}});
    emit changed(true);
    return id;
}

void Accounts::remove(const QString &id)
{
    // Called only for its exception, so an unknown id is an error instead of a removal that does
    // nothing.
    at(id);
    m_accounts.removeIf([&](const QJsonObject &account) { return account.value(key::id).toString() == id; });
    emit changed(true);
}

void Accounts::refresh(const QString &id)
{
    QJsonObject &account = at(id);
    // This is a copy, so it has to be inserted back. Only the time changes; the other limits stay.
    QJsonObject limits = account.value(kLimits).toObject();
    limits.insert(QStringLiteral("updated_at"), nowSeconds());
    account.insert(kLimits, limits);
    emit changed(true);
}

QString Accounts::login(const QString &id)
{
    QJsonObject &account = at(id);
    const QString tool = account.value(kProvider).toString(QStringLiteral("claude"));
    const QString program = m_tools.path(tool);
    // Checked before a session is opened, so a missing program leaves the account untouched.
    if (program.isEmpty())
        throw ApiError{409,
                       QStringLiteral("No encontré %1 en este equipo. Instálalo y vuelve a intentarlo.").arg(tool)};
    // The two programs start their sign-in with different arguments: one takes a subcommand, the
    // other a slash command.
    const QStringList arguments = tool == QLatin1String("codex") ? QStringList{QStringLiteral("login")}
                                                                 : QStringList{QStringLiteral("/login")};
    const QString session = m_sessions.open({program, arguments, QDir::homePath(), {}, {100, 30}});
    // The handler in the constructor finds the account by this id when the session ends.
    account.insert(kLoginSession, session);
    // A sign-in ends with the runner that runs it: there is nothing to save, and so nothing
    // that a full disk could refuse once its program has started.
    emit changed(false);
    return session;
}

} // namespace corvane::runner
