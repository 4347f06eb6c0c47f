#pragma once

#include <QDateTime>

namespace corvane {

// Seconds since 1 January 2001, the time base of the mascots' lives and LED
// effects, so every mascot blinks and pulses in step with the status lights.
inline double zozevSeconds(const QDateTime &date)
{
    // Subtract in whole milliseconds first: the epoch's size would eat the fraction.
    constexpr qint64 referenceOffsetMs = 978307200000;
    return double(date.toMSecsSinceEpoch() - referenceOffsetMs) / 1000.0;
}

} // namespace corvane
