/*
 * Keeps the state as one JSON snapshot that is edited by copy: Qt's JSON arrays and objects are
 * values, so an edit takes a list out, changes it, inserts it again and then calls publish(),
 * which sends the whole snapshot to whoever listens. Terminal text, pictures and the keys beside
 * the snapshot live apart from it and change without a signal.
 */
#include "support/state/RunnerState.h"

namespace corvane::test {

namespace {

const QString idKey = QStringLiteral("id");

// The first item wins when two share an id. A list the snapshot lacks reads as an empty array, so
// it ends in -1 too.
qsizetype indexOf(const QJsonArray &items, const QString &id)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i][idKey].toString() == id)
            return i;
    }
    return -1;
}

} // namespace

void RunnerState::load(const QJsonObject &document)
{
    m_document = document;
    m_snapshot = document.value(QStringLiteral("snapshot")).toObject();
    // Cleared before publish(), so a listener that reads back at the signal finds nothing of the
    // old document.
    m_logos.clear();
    m_written.clear();
    publish();
}

std::optional<QJsonObject> RunnerState::item(const QString &list, const QString &id) const
{
    const QJsonArray items = m_snapshot.value(list).toArray();
    const qsizetype index = indexOf(items, id);
    return index < 0 ? std::nullopt : std::optional(items[index].toObject());
}

bool RunnerState::editItem(const QString &list, const QString &id, const Edit &edit)
{
    QJsonArray items = m_snapshot.value(list).toArray();
    const qsizetype index = indexOf(items, id);
    if (index < 0)
        return false;
    // This is a copy: without the writes into the list and the snapshot below, the edit would be
    // lost.
    QJsonObject item = items[index].toObject();
    edit(item);
    items[index] = item;
    m_snapshot.insert(list, items);
    publish();
    return true;
}

bool RunnerState::removeItem(const QString &list, const QString &id)
{
    QJsonArray items = m_snapshot.value(list).toArray();
    const qsizetype index = indexOf(items, id);
    if (index < 0)
        return false;
    items.removeAt(index);
    m_snapshot.insert(list, items);
    publish();
    return true;
}

QString RunnerState::addItem(const QString &list, QJsonObject item, const QString &prefix)
{
    QJsonArray items = m_snapshot.value(list).toArray();
    QString id;
    // Counts from one past the list's size and steps over ids in use: with a1 and a3 held, a3 is
    // tried first, then a4 is given. An id that was removed can come back.
    for (int number = int(items.size()) + 1; id.isEmpty() || indexOf(items, id) >= 0; ++number)
        id = prefix + QString::number(number);
    item.insert(idKey, id);
    items.append(item);
    m_snapshot.insert(list, items);
    publish();
    return id;
}

void RunnerState::editSnapshot(const Edit &edit)
{
    edit(m_snapshot);
    publish();
}

std::optional<QJsonObject> RunnerState::signingInOn(const QString &session) const
{
    for (const QJsonValue &account : m_snapshot.value(QStringLiteral("accounts")).toArray()) {
        if (account[QStringLiteral("login_session")].toString() == session)
            return account.toObject();
    }
    return std::nullopt;
}

void RunnerState::finishSignIn(const QString &session)
{
    const std::optional<QJsonObject> account = signingInOn(session);
    if (!account)
        return;
    // Dropping "login_session" ends the sign-in: a second call for the same session finds no
    // account and does nothing. An email the account already has is kept.
    editItem(QStringLiteral("accounts"), account->value(idKey).toString(), [](QJsonObject &signingIn) {
        signingIn.remove(QStringLiteral("login_session"));
        QJsonObject auth = signingIn.value(QStringLiteral("auth")).toObject();
        auth.insert(QStringLiteral("logged_in"), true);
        if (!auth.contains(QStringLiteral("email")))
            auth.insert(QStringLiteral("email"), QStringLiteral("ana@example.com"));
        signingIn.insert(QStringLiteral("auth"), auth);
    });
}

void RunnerState::setLogo(const QString &projectID, const QByteArray &png)
{
    if (png.isEmpty())
        m_logos.remove(projectID);
    else
        m_logos.insert(projectID, png);
}

QByteArray RunnerState::terminal(const QString &id) const
{
    QString text = m_document.value(QStringLiteral("terminals"))[id].toString();
    if (text.isEmpty()) {
        const std::optional<QJsonObject> signingIn = signingInOn(id);
        text = signingIn ? QStringLiteral("Inicio de sesión de prueba de «%1»: pulsa Intro para entrar.")
                               .arg(signingIn->value(QStringLiteral("label")).toString())
                         : QStringLiteral("Terminal de prueba «%1»: lo que escribas vuelve.").arg(id);
    }
    if (!text.endsWith(u'\n'))
        text += u'\n';
    // A terminal goes back to the first column only on a carriage return. The line end added above
    // puts the prompt on its own line.
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text.toUtf8() + prompt + m_written.value(id);
}

void RunnerState::writeTerminal(const QString &id, const QByteArray &bytes)
{
    m_written[id] += bytes;
}

void RunnerState::publish()
{
    emit snapshotChanged(m_snapshot);
}

} // namespace corvane::test
