#include "ui/TimeAgo.h"

#include <unicode/reldatefmt.h>
#include <unicode/unistr.h>

#include <cmath>

namespace corvane {

QString spanishAgo(const QDateTime &then, const QDateTime &now, AgoStyle style)
{
    const double seconds = double(then.secsTo(now));
    struct Step {
        double size;
        URelativeDateTimeUnit unit;
    };
    // The largest unit that fits at least once; under a minute is "now".
    const Step steps[] = {{365 * 86400.0, UDAT_REL_UNIT_YEAR}, {30 * 86400.0, UDAT_REL_UNIT_MONTH},
                          {7 * 86400.0, UDAT_REL_UNIT_WEEK},   {86400.0, UDAT_REL_UNIT_DAY},
                          {3600.0, UDAT_REL_UNIT_HOUR},        {60.0, UDAT_REL_UNIT_MINUTE}};
    double amount = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const Step &step : steps) {
        if (std::abs(seconds) >= step.size) {
            amount = -std::trunc(seconds / step.size);
            unit = step.unit;
            break;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    // Under a minute is "ahora" in both styles: no row counts seconds.
    const bool numeric = style == AgoStyle::numericShort && unit != UDAT_REL_UNIT_SECOND;
    // The short month and year are "m" and "a": "hace 1 m" reads as a minute. Those two keep
    // their whole word ("hace 1 mes", "hace 2 años"), short enough as it is.
    const bool shortUnit = numeric && unit != UDAT_REL_UNIT_MONTH && unit != UDAT_REL_UNIT_YEAR;
    icu::RelativeDateTimeFormatter formatter(icu::Locale("es"), nullptr, shortUnit ? UDAT_STYLE_SHORT : UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    if (numeric)
        formatter.formatNumeric(amount, unit, text, status);
    else
        formatter.format(amount, unit, text, status);
    if (U_FAILURE(status))
        return {};
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace corvane
