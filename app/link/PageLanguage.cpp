/*
 * Only the first language counts, by its prefix: "en-GB" gives "en", while "es-ES" before "en-US"
 * gives "es".
 */
#include "link/PageLanguage.h"

namespace corvane {

QString pageLanguage(const QStringList &uiLanguages)
{
    const bool english = !uiLanguages.isEmpty() && uiLanguages.first().startsWith(QLatin1String("en"));
    return english ? QStringLiteral("en") : QStringLiteral("es");
}

} // namespace corvane
