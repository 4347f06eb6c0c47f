#include "SoftwareDrawing.h"

#include <QString>
#include <QtGlobal>

namespace corvane::platform {

namespace {

QtMessageHandler g_nextHandler = nullptr;

// The one warning this choice brings, once per start: the browser's context, refused as meant.
void dropTheRefusedContext(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(u"QXcbIntegration: Cannot create platform OpenGL context"))
        return;
    g_nextHandler(type, context, message);
}

} // namespace

void drawWithoutOpenGL()
{
    // The embedded browser makes a shared OpenGL context as the application starts, whether a
    // page is ever shown or not; that loads the GL driver, and with a software renderer its
    // shader compiler too: over 50 MB resident that nothing draws with, since pages are drawn
    // in software like the rest of the window. Without a GL integration the context simply
    // fails and the browser draws as it does anyway.
    if (qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        return;
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    g_nextHandler = qInstallMessageHandler(dropTheRefusedContext);
}

} // namespace corvane::platform
