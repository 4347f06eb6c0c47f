#include "link/Format.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

namespace corvane::Format {

std::optional<QString> resets(std::optional<double> resetsAt, double now)
{
    if (!resetsAt)
        return std::nullopt;
    const double d = *resetsAt - now;
    if (!(d > 0))
        return std::nullopt;
    const double hours = std::trunc(d / 3600);
    // A count of hours beyond a 64-bit integer is no sensible reset time: no text.
    if (!(hours < 0x1p63))
        return std::nullopt;
    const auto h = qint64(hours);
    if (h >= 24)
        return QCoreApplication::translate("Format", "se renueva en %1 d").arg(h / 24);
    if (h >= 1)
        return QCoreApplication::translate("Format", "se renueva en %1 h").arg(h);
    const qint64 m = std::max<qint64>(1, qint64(d / 60));
    return QCoreApplication::translate("Format", "se renueva en %1 min").arg(m);
}

QString tokens(double count)
{
    // printf formatting: "." as the separator and no grouping, whatever the locale.
    if (count >= 1e9)
        return QCoreApplication::translate("Format", "%1 mil M").arg(QString::asprintf("%.1f", count / 1e9));
    if (count >= 1e6)
        return QCoreApplication::translate("Format", "%1 M").arg(QString::asprintf("%.1f", count / 1e6));
    if (count >= 1e3)
        return QCoreApplication::translate("Format", "%1 mil").arg(QString::asprintf("%.0f", count / 1e3));
    return QString::asprintf("%.0f", count);
}

} // namespace corvane::Format
