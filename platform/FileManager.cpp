/*
 * Shows an item in the desktop's file manager over the session bus, or opens its parent folder
 * when that fails. showInFileManager() first asks the bus, through offered(), whether the service
 * can answer, then sends the call; each wait suspends the coroutine instead of blocking the
 * thread.
 */
#include "platform/FileManager.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace corvane::platform {

namespace {

const QString fileManager = QStringLiteral("org.freedesktop.FileManager1");

QDBusMessage askBus(const QString &method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                          QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

bool answered(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ReplyMessage;
}

// Whether a file manager answers on this bus: one runs now, or the bus starts one on demand.
QCoro::Task<bool> offered(QDBusConnection bus)
{
    QDBusMessage owner = askBus(QStringLiteral("NameHasOwner"));
    owner << fileManager;
    const QDBusMessage owned = co_await bus.asyncCall(owner);
    if (answered(owned) && owned.arguments().value(0).toBool())
        co_return true;
    // A service that is not running may still be startable, so the names the bus can activate are
    // searched too. An error reply counts as not offered.
    const QDBusMessage names = co_await bus.asyncCall(askBus(QStringLiteral("ListActivatableNames")));
    co_return answered(names) && names.arguments().value(0).toStringList().contains(fileManager);
}

} // namespace

QCoro::Task<> showInFileManager(QString path)
{
    // Drops a trailing slash: for "/home/a/" the fallback below would otherwise open "/home/a"
    // itself rather than "/home", the folder that holds it.
    const QString item = QDir::cleanPath(path);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && co_await offered(bus)) {
        QDBusMessage call = QDBusMessage::createMethodCall(fileManager, QStringLiteral("/org/freedesktop/FileManager1"),
                                                           fileManager, QStringLiteral("ShowItems"));
        // The items as file addresses, and no start-up notification id.
        call << QStringList{QUrl::fromLocalFile(item).toString(QUrl::FullyEncoded)} << QString();
        // An error reply falls through to the fallback, so a service that was offered but refuses
        // the call still leads to a folder being opened.
        if (answered(co_await bus.asyncCall(call)))
            co_return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(item).absolutePath()));
}

} // namespace corvane::platform
