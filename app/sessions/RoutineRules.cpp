/*
 * Derives the texts and short lists that show routines: a name from a prompt, the time to the next
 * run, the sidebar's selection, its toggle and the order of the week. The functions work from
 * their arguments and the locale, with the present time passed in, and keep no results between
 * calls. foldText counts what sidebarRoutines leaves out, and both rest on the same limit of
 * three, so that number has to change in both.
 */
#include "sessions/RoutineRules.h"

#include "link/Plural.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <QTimeZone>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvane::RoutineRules {

namespace {

QString tr(const char *text)
{
    // A free function has no class to give the translation context, so it is named here; it must
    // match the context in the translation files.
    return QCoreApplication::translate("RoutineRules", text);
}

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Grapheme boundaries of `text`, the first at 0 and the last at its end.
QList<qsizetype> characterBounds(const QString &text)
{
    QList<qsizetype> bounds{0};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // toNextBoundary gives -1 after the end, which stops the loop. "ab" gives {0, 1, 2}: one entry
    // more than there are characters.
    while (finder.toNextBoundary() > 0)
        bounds << finder.position();
    return bounds;
}

} // namespace

QLocale wordsLocale()
{
    return QLocale(QLocale::Spanish, QLocale().territory());
}

QString autoName(const QString &prompt)
{
    QString line = prompt;
    qsizetype start = 0;
    // Looks for the first line with anything in it. A break at `start` leaves end == start and the
    // scan steps over it, so CR LF counts as two breaks with an empty line between.
    while (start < prompt.size()) {
        qsizetype end = start;
        while (end < prompt.size() && !isLineBreak(prompt[end]))
            ++end;
        if (end > start) {
            line = prompt.mid(start, end - start);
            break;
        }
        start = end + 1;
    }

    QStringList words = line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    words = words.mid(0, 6);
    QString name = words.join(u' ');

    static const QString punctuation = QStringLiteral(".,:;¿?¡! ");
    qsizetype begin = 0;
    qsizetype end = name.size();
    // "¿Revisar los tests?" becomes "Revisar los tests". Punctuation alone ends with begin == end,
    // and the empty name is replaced below.
    while (begin < end && punctuation.contains(name[begin]))
        ++begin;
    while (end > begin && punctuation.contains(name[end - 1]))
        --end;
    name = name.mid(begin, end - begin);

    const QList<qsizetype> bounds = characterBounds(name);
    // A name of 49 characters or more keeps its first 47, and "…" is the 48th. Cutting at a
    // grapheme boundary keeps an emoji or a combined accent whole.
    if (bounds.size() - 1 > 48)
        name = name.left(bounds[47]) + u'…';
    if (name.isEmpty())
        return tr("Tarea programada");
    // The first grapheme can be longer than one QChar, so its end is looked up rather than taken
    // as 1.
    const qsizetype first = characterBounds(name).value(1, name.size());
    return name.left(first).toUpper() + name.mid(first);
}

bool hasNextRun(const Routine &routine)
{
    // nextRun turns the seconds into qint64 milliseconds, so values that are not finite or would
    // not fit count as no next run.
    return routine.enabled && routine.nextRun && std::isfinite(*routine.nextRun) && std::abs(*routine.nextRun) <= 1e13;
}

QString nextRun(const Routine &routine, const QDateTime &now, const QLocale &locale)
{
    if (!routine.enabled)
        return tr("En pausa");
    // Active, yet nothing planned (a one-off that already ran): not paused, as its menu says.
    if (!hasNextRun(routine))
        return tr("Sin próxima corrida");
    // The run is put in the time zone of `now`, so that both dates below come from the same
    // calendar.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(*routine.nextRun * 1000), now.timeZone());
    const qint64 seconds = now.secsTo(when);
    // Counts midnights, not spans of 24 hours: at 20:00, a run at 09:00 the next day is 13 hours
    // off and still gives 1, "mañana".
    const qint64 days = now.date().daysTo(when.date());

    // The largest unit that fits, as a person says it: within a day in hours or minutes,
    // beyond it in calendar days ("mañana"), then weeks, months and years.
    double amount = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    const qint64 span = std::abs(seconds);
    if (span < 60) {
        amount = double(seconds);
    } else if (span < 3600) {
        amount = double(seconds / 60);
        unit = UDAT_REL_UNIT_MINUTE;
    } else if (days == 0 || span < 6 * 3600) {
        // A run past midnight but under six hours away stays in hours: at 23:00, one at 02:00 is 3
        // hours off, not tomorrow. Division drops the rest, so 119 minutes give 1 hour.
        amount = double(seconds / 3600);
        unit = UDAT_REL_UNIT_HOUR;
    } else if (std::abs(days) < 7) {
        amount = double(days);
        unit = UDAT_REL_UNIT_DAY;
    } else if (std::abs(days) < 30) {
        amount = double(days / 7);
        unit = UDAT_REL_UNIT_WEEK;
    } else if (std::abs(days) < 365) {
        // A month counts as 30 days: 59 days give 1 month and 364 give 12.
        amount = double(days / 30);
        unit = UDAT_REL_UNIT_MONTH;
    } else {
        amount = double(days / 365);
        unit = UDAT_REL_UNIT_YEAR;
    }

    // ICU calls do nothing once the status holds an error, so one check after both is enough; on
    // failure the plain date is shown.
    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter format(icu::Locale(locale.name().toUtf8().constData()), nullptr, UDAT_STYLE_LONG,
                                          UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE, status);
    icu::UnicodeString text;
    format.format(amount, unit, text, status);
    if (U_FAILURE(status))
        return locale.toString(when, QLocale::ShortFormat);
    // The buffer is UTF-16 and need not end in a null, hence the explicit length.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QList<Routine> sidebarRoutines(const QList<Routine> &ordered, bool unfolded)
{
    if (unfolded)
        return ordered;
    QList<Routine> shown;
    for (const Routine &routine : ordered) {
        if (routine.enabled && shown.size() < 3)
            shown << routine;
    }
    return shown;
}

std::optional<QString> foldText(const QList<Routine> &ordered, bool unfolded)
{
    if (unfolded)
        return ordered.size() > 3 ? std::optional(tr("Ver menos")) : std::nullopt;
    // With five routines, two of them paused, three show and 2 are hidden: "Ver 2 más · 2 en
    // pausa". Paused ones are not shown while folded, so they are all among the hidden.
    const qsizetype hidden = ordered.size() - sidebarRoutines(ordered, false).size();
    if (hidden == 0)
        return std::nullopt;
    const auto paused = std::count_if(ordered.begin(), ordered.end(), [](const Routine &r) { return !r.enabled; });
    const QString more = hidden == 1 ? tr("Ver 1 más") : tr("Ver %1 más").arg(hidden);
    if (paused == 0)
        return more;
    return tr("%1 · %2 en pausa").arg(more).arg(paused);
}

QString archivedCount(qsizetype count)
{
    return Plural::of(count, tr("1 tarjeta guardada"), tr("%1 tarjetas guardadas"));
}

QList<int> weekOrder(const QLocale &locale)
{
    // Qt counts Monday = 1 … Sunday = 7; our day numbers count Sunday = 0.
    const int first = int(locale.firstDayOfWeek()) % 7;
    // A week from Sunday gives 7 % 7 = 0 and {0, 1, … 6}; one from Monday gives {1, 2, … 6, 0}.
    QList<int> days;
    for (int i = 0; i < 7; ++i)
        days << (first + i) % 7;
    return days;
}

QString dayLetter(int day, const QLocale &locale)
{
    return locale.dayName(day == 0 ? 7 : day, QLocale::NarrowFormat);
}

} // namespace corvane::RoutineRules
