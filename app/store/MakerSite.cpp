/*
 * Builds an address by appending the path, given without a leading slash, to the site's root.
 */
#include "store/MakerSite.h"

namespace corvane {

QUrl makerSite(const QString &path)
{
    return QUrl(QStringLiteral("https://corvane.dev/") + path);
}

} // namespace corvane
