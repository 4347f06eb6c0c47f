#include "platform/PowerSupply.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace corvane::platform {

namespace {

constexpr int replyTimeout = 2000;

std::optional<QVariant> property(const QString &path, const QString &interface, const QString &name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.UPower"), path,
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("Get"));
    call << interface << name;
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, replyTimeout);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().first().value<QDBusVariant>().variant();
}

std::optional<qint64> number(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const qint64 value = in.readLine(64).trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

QString word(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? QString::fromLatin1(in.readLine(64).trimmed()) : QString();
}

} // namespace

PowerSupply PowerSupply::current()
{
    PowerSupply supply;
    supply.onBattery = property(QStringLiteral("/org/freedesktop/UPower"), QStringLiteral("org.freedesktop.UPower"),
                                QStringLiteral("OnBattery"))
                           .value_or(false)
                           .toBool();
    const QString display = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
    const QString device = QStringLiteral("org.freedesktop.UPower.Device");
    // The display device stands for all batteries together; a desktop without
    // one reports it as not present.
    if (property(display, device, QStringLiteral("IsPresent")).value_or(false).toBool()) {
        bool ok = false;
        const double percent =
            property(display, device, QStringLiteral("Percentage")).value_or(QVariant()).toDouble(&ok);
        if (ok && std::isfinite(percent))
            supply.percent = int(std::clamp(percent, 0.0, 100.0));
    }
    return supply;
}

bool runsHot(const QString &root)
{
    const QDir dir(root);
    const QStringList zones = dir.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &zone : zones) {
        const QString base = dir.filePath(zone) + u'/';
        const auto temperature = number(base + QStringLiteral("temp"));
        if (!temperature)
            continue;
        const QStringList trips = QDir(base).entryList({QStringLiteral("trip_point_*_type")}, QDir::Files);
        for (const QString &trip : trips) {
            const QString type = word(base + trip);
            if (type != u"passive" && type != u"hot" && type != u"critical")
                continue;
            QString tempFile = trip;
            tempFile.replace(QStringLiteral("_type"), QStringLiteral("_temp"));
            const auto limit = number(base + tempFile);
            // Zero or less marks a trip point the firmware left unset.
            if (limit && *limit > 0 && *temperature >= *limit)
                return true;
        }
    }
    return false;
}

} // namespace corvane::platform
