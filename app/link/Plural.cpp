/*
 * Chooses between a singular and a plural text by count; the named helpers hand of() their two
 * texts, translated in the "Plural" context.
 */
#include "link/Plural.h"

#include <QCoreApplication>

namespace corvane {

QString Plural::of(qint64 count, const QString &one, const QString &other)
{
    // The count is not filled into `one`, so that text must spell out its own 1.
    return count == 1 ? one : QString(other).arg(count);
}

QString Plural::agents(qint64 count)
{
    return of(count, QCoreApplication::translate("Plural", "1 agente"),
              QCoreApplication::translate("Plural", "%1 agentes"));
}

QString Plural::waiting(qint64 count)
{
    return of(count, QCoreApplication::translate("Plural", "1 te espera"),
              QCoreApplication::translate("Plural", "%1 te esperan"));
}

QString Plural::fresh(qint64 count)
{
    return of(count, QCoreApplication::translate("Plural", "1 nuevo"),
              QCoreApplication::translate("Plural", "%1 nuevos"));
}

} // namespace corvane
