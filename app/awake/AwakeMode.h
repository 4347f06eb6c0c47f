#pragma once

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace corvane {

// How the user wants keep-awake to behave, in the order the menus list them.
enum class AwakeMode { agents, hour, threeHours, morning, always, off };

inline constexpr std::array allAwakeModes{AwakeMode::agents,  AwakeMode::hour,   AwakeMode::threeHours,
                                          AwakeMode::morning, AwakeMode::always, AwakeMode::off};

// The stored name; a missing or unknown name reads as `agents`.
QString rawValue(AwakeMode mode);
AwakeMode awakeModeFromRaw(const QString &raw);

QString title(AwakeMode mode);
QString shortTitle(AwakeMode mode);
// A timed mode ends by itself and then returns to the mode chosen before it.
bool isTimed(AwakeMode mode);
// When a timed mode chosen at `from` ends: an hour or three later, or the next
// 8:00 local time; none for the other modes.
std::optional<QDateTime> endOf(AwakeMode mode, const QDateTime &from);

} // namespace corvane
