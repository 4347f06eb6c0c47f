/*
 * Makes a QString of CORVANE_SCREENS_DIR, which must be defined as a string literal.
 */
#include "support/ScreensFolder.h"

namespace corvane::test {

QString screensFolder()
{
    return QStringLiteral(CORVANE_SCREENS_DIR);
}

} // namespace corvane::test
