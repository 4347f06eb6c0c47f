/*
 * Keeps the six keep-awake modes in one table that ties each enum value to its stored name and its
 * two titles, and works out when a timed mode ends. The text functions reach the table through
 * row(), while awakeModeFromRaw searches it the other way, from stored name to mode. No state is
 * kept here, so whoever calls endOf has to hold on to the end it returns.
 */
#include "awake/AwakeMode.h"

#include <QCoreApplication>
#include <QTimeZone>

namespace corvane {

namespace {

struct ModeRow {
    AwakeMode mode;
    const char *raw;
    const char *title;
    const char *shortTitle;
};

// The rows must stand in the enum's order, because row() uses the enum value as an index:
// `morning` is 3 and takes the fourth row. The titles are only marked for translation here and
// looked up at each call, so they follow the translator installed by then.
constexpr std::array<ModeRow, 6> rows{{
    {AwakeMode::agents, "agents", QT_TRANSLATE_NOOP("AwakeMode", "Mientras trabajen los agentes"),
     QT_TRANSLATE_NOOP("AwakeMode", "Mientras trabajen")},
    {AwakeMode::hour, "hour", QT_TRANSLATE_NOOP("AwakeMode", "Durante 1 hora"),
     QT_TRANSLATE_NOOP("AwakeMode", "1 hora")},
    {AwakeMode::threeHours, "threeHours", QT_TRANSLATE_NOOP("AwakeMode", "Durante 3 horas"),
     QT_TRANSLATE_NOOP("AwakeMode", "3 horas")},
    {AwakeMode::morning, "morning", QT_TRANSLATE_NOOP("AwakeMode", "Hasta mañana a las 8:00"),
     QT_TRANSLATE_NOOP("AwakeMode", "Hasta las 8:00")},
    {AwakeMode::always, "always", QT_TRANSLATE_NOOP("AwakeMode", "Hasta que lo apague"),
     QT_TRANSLATE_NOOP("AwakeMode", "Siempre")},
    {AwakeMode::off, "off", QT_TRANSLATE_NOOP("AwakeMode", "No, que duerma solo"),
     QT_TRANSLATE_NOOP("AwakeMode", "No")},
}};

const ModeRow &row(AwakeMode mode)
{
    return rows[static_cast<std::size_t>(mode)];
}

} // namespace

QString rawValue(AwakeMode mode)
{
    return QString::fromLatin1(row(mode).raw);
}

AwakeMode awakeModeFromRaw(const QString &raw)
{
    for (const ModeRow &candidate : rows) {
        if (raw == QLatin1String(candidate.raw))
            return candidate.mode;
    }
    return AwakeMode::agents;
}

QString title(AwakeMode mode)
{
    return QCoreApplication::translate("AwakeMode", row(mode).title);
}

QString shortTitle(AwakeMode mode)
{
    return QCoreApplication::translate("AwakeMode", row(mode).shortTitle);
}

bool isTimed(AwakeMode mode)
{
    return mode == AwakeMode::hour || mode == AwakeMode::threeHours || mode == AwakeMode::morning;
}

std::optional<QDateTime> endOf(AwakeMode mode, const QDateTime &from)
{
    switch (mode) {
    case AwakeMode::hour: return from.addSecs(3600);
    case AwakeMode::threeHours: return from.addSecs(10800);
    case AwakeMode::morning: {
        // Qt moves a local 8:00 that a clock change skips to the next existing
        // time, and takes the first of a repeated one.
        const QDateTime local = from.toLocalTime();
        // The test is strict: at 07:30 today's 8:00 is taken, while at 8:00 sharp or at 23:00 it
        // is not later than `from`, and the second pass takes tomorrow's.
        for (int days = 0; days <= 1; ++days) {
            const QDateTime candidate(local.date().addDays(days), QTime(8, 0), QTimeZone::systemTimeZone());
            if (candidate.isValid() && candidate > from)
                return candidate;
        }
        return std::nullopt;
    }
    case AwakeMode::agents:
    case AwakeMode::always:
    case AwakeMode::off: break;
    }
    return std::nullopt;
}

} // namespace corvane
