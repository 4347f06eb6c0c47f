/*
 * Describes when a routine runs, in one line of text, and sorts routines for a list. cadence()
 * picks one of three writers by the schedule's kind: an interval, a single date or a time on
 * certain days. Each fills in a default for a field that the schedule lacks. bySchedule() works
 * apart from them, on the enabled flag, the next run and the name.
 */
#include "link/Routine.h"

#include "link/Plural.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>
#include <QTimeZone>

#include <unicode/datefmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>
#include <set>

namespace corvane {

namespace {

QString everyText(qint64 minutes)
{
    // Hours are used only when they come out whole: 90 reads "Cada 90 minutos", 120 reads "Cada 2
    // horas".
    if (minutes % 60 != 0)
        return Plural::of(minutes, Routine::tr("Cada minuto"), Routine::tr("Cada %1 minutos"));
    if (minutes == 60)
        return Routine::tr("Cada hora");
    return Routine::tr("Cada %1 horas").arg(minutes / 60);
}

// The current locale's abbreviated date followed by its short time, as one date-time
// format writes them (Qt's own formats have no abbreviated date style).
QString onceText(double at)
{
    const icu::Locale locale(QLocale().name().toUtf8().constData());
    // Medium date and short time; ICU hands over ownership of the format, and null when it cannot
    // make one.
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, locale));
    if (!format)
        return {};
    // The format takes ownership of the time zone, so it must not be deleted here.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(QTimeZone::systemTimeZoneId().constData()));
    icu::UnicodeString text;
    // `at` is in seconds since the epoch, while UDate counts milliseconds.
    format->format(UDate(at * 1000), text);
    // Both sides hold UTF-16 units, and QString copies them before `text` goes.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString dailyText(const Routine::Schedule &schedule)
{
    const QString time = schedule.time.value_or(QStringLiteral("09:00"));
    const QList<qint64> listed = schedule.days.value_or(QList<qint64>());
    // The set drops repeated days and puts them in order, so {3, 1, 3} names Monday and then
    // Wednesday, and the comparisons below don't depend on how the days were listed.
    const std::set<qint64> days(listed.begin(), listed.end());
    if (days.empty() || days.size() == 7)
        return Routine::tr("Todos los días, %1").arg(time);
    if (days == std::set<qint64>{1, 2, 3, 4, 5})
        return Routine::tr("Lunes a viernes, %1").arg(time);
    const QLocale locale;
    QStringList names;
    for (const qint64 day : days) {
        // Our days count from Sunday = 0; the locale's from Monday = 1 to Sunday = 7.
        if (day >= 0 && day <= 6)
            names << locale.dayName(day == 0 ? 7 : int(day), QLocale::ShortFormat);
    }
    return names.join(QStringLiteral(", ")) + QStringLiteral(", ") + time;
}

} // namespace

QString Routine::cadence() const
{
    if (schedule.kind == u"every")
        return everyText(schedule.minutes.value_or(60));
    if (schedule.kind == u"once")
        return onceText(schedule.at.value_or(0));
    // Any kind other than "every" and "once" is written as daily.
    return dailyText(schedule);
}

QList<Routine> bySchedule(QList<Routine> routines)
{
    struct Key {
        bool enabled;
        double nextRun;
        QList<uint> name; // code points of the canonical form
    };
    // The keys are built once per routine, since normalizing names inside the comparison would
    // repeat the work. They stay in the input's order, so an index in `order` serves both lists.
    QList<Key> keys;
    keys.reserve(routines.size());
    for (const Routine &routine : routines) {
        // Without a next run the largest double stands in, which puts the routine after the dated
        // ones of its group. Canonical composition makes an accented letter compare the same
        // whether it was typed as one code point or two.
        keys.append({routine.enabled, routine.nextRun.value_or(std::numeric_limits<double>::max()),
                     routine.name.normalized(QString::NormalizationForm_C).toUcs4()});
    }
    QList<qsizetype> order(routines.size());
    std::iota(order.begin(), order.end(), 0);
    // Enabled routines come first, then the earlier run, then the name; stability leaves full ties
    // in the order they came.
    std::ranges::stable_sort(order, [&](qsizetype a, qsizetype b) {
        const Key &l = keys[a];
        const Key &r = keys[b];
        if (l.enabled != r.enabled)
            return l.enabled;
        if (l.nextRun != r.nextRun)
            return l.nextRun < r.nextRun;
        return std::ranges::lexicographical_compare(l.name, r.name);
    });
    QList<Routine> sorted;
    sorted.reserve(routines.size());
    // `order` holds each index once, so no routine is moved from twice.
    for (const qsizetype i : order)
        sorted.append(std::move(routines[i]));
    return sorted;
}

} // namespace corvane
