/*
 * Answers two separate questions about the machine: its battery state, asked of UPower over the
 * system bus, and whether it is hot, judged from the kernel's thermal files. Both treat a value
 * that cannot be read as absent and go on with a default, so callers get no error. The battery
 * part is a coroutine that suspends at each property; the thermal part reads its files directly on
 * the calling thread.
 */
#include "platform/PowerSupply.h"

#include "platform/ServiceCalls.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>

namespace corvane::platform {

namespace {

const QString upower = QStringLiteral("org.freedesktop.UPower");

// None when the file cannot be opened or its first line is not a whole number.
std::optional<qint64> number(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const qint64 value = in.readLine(64).trimmed().toLongLong(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

// An unreadable file gives an empty string, which matches none of the trip types looked for in
// runsHot().
QString word(const QString &file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? QString::fromLatin1(in.readLine(64).trimmed()) : QString();
}

} // namespace

QCoro::Task<PowerSupply> PowerSupply::read()
{
    // Named first: the compiler mishandles temporaries inside a co_await.
    const QDBusConnection bus = QDBusConnection::systemBus();
    const QString root = QStringLiteral("/org/freedesktop/UPower");
    const QString onBattery = QStringLiteral("OnBattery");
    const QString display = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
    const QString device = QStringLiteral("org.freedesktop.UPower.Device");
    const QString present = QStringLiteral("IsPresent");
    const QString percentage = QStringLiteral("Percentage");

    PowerSupply supply;
    const std::optional<QVariant> battery = co_await readProperty(bus, upower, root, upower, onBattery, replyTimeout);
    supply.onBattery = battery.value_or(false).toBool();
    // The display device stands for all batteries together; a desktop without one reports it
    // as not present.
    const std::optional<QVariant> isPresent = co_await readProperty(bus, upower, display, device, present,
                                                                    replyTimeout);
    if (!isPresent.value_or(false).toBool())
        co_return supply;
    const std::optional<QVariant> charge = co_await readProperty(bus, upower, display, device, percentage,
                                                                 replyTimeout);
    bool ok = false;
    // A missing charge becomes an invalid QVariant, which leaves `ok` false and the percent unset.
    const double percent = charge.value_or(QVariant()).toDouble(&ok);
    // NaN would pass through clamp unchanged, and converting it to int is undefined, hence the
    // check. The fraction is cut, not rounded: 79.6 gives 79, and 100.4 is first held to 100.
    if (ok && std::isfinite(percent))
        supply.percent = int(std::clamp(percent, 0.0, 100.0));
    co_return supply;
}

bool runsHot(const QString &root)
{
    const QDir dir(root);
    const QStringList zones = dir.entryList({QStringLiteral("thermal_zone*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &zone : zones) {
        const QString base = dir.filePath(zone) + u'/';
        const auto temperature = number(base + QStringLiteral("temp"));
        // One unreadable zone does not end the search: the others can still report heat.
        if (!temperature)
            continue;
        const QStringList trips = QDir(base).entryList({QStringLiteral("trip_point_*_type")}, QDir::Files);
        for (const QString &trip : trips) {
            const QString type = word(base + trip);
            // Other types, such as "active", where a fan starts, do not count as hot.
            if (type != u"passive" && type != u"hot" && type != u"critical")
                continue;
            // Type and limit are sibling files: "trip_point_0_type" goes with "trip_point_0_temp".
            QString tempFile = trip;
            tempFile.replace(QStringLiteral("_type"), QStringLiteral("_temp"));
            // Both values are in thousandths of a degree Celsius, so they compare directly: a zone
            // at 95000 with a passive limit of 90000 is hot, and so is one at exactly 90000.
            const auto limit = number(base + tempFile);
            // Zero or less marks a trip point the firmware left unset.
            if (limit && *limit > 0 && *temperature >= *limit)
                return true;
        }
    }
    return false;
}

} // namespace corvane::platform
