#include "ui/ShowInFront.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace corvane {

namespace {
// The windows brought to the front, the last one last.
QList<QPointer<QWidget>> inFront;
} // namespace

void showInFront(QWidget *window)
{
    inFront.removeIf([window](const QPointer<QWidget> &each) { return !each || each == window; });
    inFront.append(window);
    // Raised and activated, a minimised window stays an icon under a window manager: it maps the
    // window again only once the window leaves that state, and the activation waits for the map.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

QWidget *lastShownInFront()
{
    for (auto window = inFront.crbegin(); window != inFront.crend(); ++window)
        if (*window && (*window)->isVisible())
            return *window;
    return nullptr;
}

} // namespace corvane
