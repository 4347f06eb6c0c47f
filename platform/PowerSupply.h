#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane::platform {

// The power supply as UPower reports it. Without a battery, or when it cannot
// be read: not on battery and no percent.
struct PowerSupply {
    bool onBattery = false;
    // The battery's charge in whole percent.
    std::optional<int> percent;

    bool operator==(const PowerSupply &) const = default;

    // Reads UPower's OnBattery and its display device's Percentage.
    static QCoro::Task<PowerSupply> read();
};

// Whether any thermal zone under `root` has reached one of its passive, hot or
// critical trip points: the point where the kernel itself starts to cool the
// machine down. Zones that cannot be read count as cool.
bool runsHot(const QString &root = QStringLiteral("/sys/class/thermal"));

} // namespace corvane::platform
