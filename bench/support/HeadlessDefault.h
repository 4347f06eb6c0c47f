#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace corvane::bench {

// For the timed tools that open windows: without a display (a headless machine, or every
// benchmark run in one go) they paint offscreen; a display, or a platform named in
// QT_QPA_PLATFORM, is used as it is. Call it before the application object is made.
inline void paintOffscreenWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace corvane::bench
