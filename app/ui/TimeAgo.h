#pragma once

#include <QDateTime>
#include <QString>

namespace corvane {

// How a relative time is written: in words ("hace 5 minutos", "ayer", "ahora"), or as a number
// with short units ("hace 5 min", "hace 3 d", "hace 2 meses"), the way list rows give it.
enum class AgoStyle { named, numericShort };

// How long ago `then` was, in Spanish, in the largest whole unit.
QString spanishAgo(const QDateTime &then, const QDateTime &now, AgoStyle style = AgoStyle::named);

} // namespace corvane
