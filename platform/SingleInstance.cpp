#include "platform/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace corvane::platform {

namespace {

// A frozen first instance leaves this one waiting no longer than this.
constexpr int activateTimeoutMs = 5000;
// How often a successor looks whether the one before has let go.
constexpr int retryMs = 100;

} // namespace

const QString SingleInstance::serviceName = QStringLiteral("dev.corvane.Corvane");
const QString SingleInstance::objectPath = QStringLiteral("/dev/corvane/Corvane");
const char *const SingleInstance::successorVariable = "CORVANE_SUCCESSOR";

SingleInstance::SingleInstance(QDBusConnection bus, QObject *parent) : QObject(parent), m_bus(std::move(bus))
{
}

SingleInstance::~SingleInstance()
{
    if (!m_claimed)
        return;
    m_bus.interface()->unregisterService(serviceName);
    m_bus.unregisterObject(objectPath);
}

bool SingleInstance::claim(std::chrono::milliseconds patience)
{
    if (!m_bus.isConnected())
        return true;
    // The object first: the name never answers without it.
    m_bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    const QDeadlineTimer deadline(patience);
    while (!registerName()) {
        if (deadline.hasExpired()) {
            m_bus.unregisterObject(objectPath);
            QDBusMessage activate = QDBusMessage::createMethodCall(
                serviceName, objectPath, QStringLiteral("org.freedesktop.Application"), QStringLiteral("Activate"));
            activate << QVariantMap();
            m_bus.call(activate, QDBus::BlockWithGui, activateTimeoutMs);
            return false;
        }
        QEventLoop pause;
        QTimer::singleShot(retryMs, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return true;
}

bool SingleInstance::registerName()
{
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_bus.interface()->registerService(
        serviceName, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    // A bus that would not say leaves this one to go on as the only one.
    if (!reply.isValid())
        return true;
    m_claimed = reply.value() == QDBusConnectionInterface::ServiceRegistered;
    return m_claimed;
}

void SingleInstance::Activate(const QVariantMap &)
{
    emit activated();
}

} // namespace corvane::platform
