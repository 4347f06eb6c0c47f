#pragma once

#include <QString>

namespace corvane {

// Counted texts: Spanish says the count of one in the singular ("1 agente") and every other
// count, 0 included, in the plural ("0 agentes", "3 agentes").
namespace Plural {

// `one` as it stands for a count of 1; otherwise `other` with the count in place of its "%1".
QString of(qint64 count, const QString &one, const QString &other);

// "1 agente", "N agentes".
QString agents(qint64 count);
// "1 te espera", "N te esperan".
QString waiting(qint64 count);
// "1 nuevo", "N nuevos": results not seen yet.
QString fresh(qint64 count);

} // namespace Plural

} // namespace corvane
