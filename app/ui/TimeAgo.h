#pragma once

#include <QDateTime>
#include <QString>

namespace corvane {

// How long ago `then` was, in Spanish words ("hace 5 minutos", "ayer", "ahora"), in the largest
// whole unit, the way a relative date reads in running text.
QString spanishAgo(const QDateTime &then, const QDateTime &now);

} // namespace corvane
