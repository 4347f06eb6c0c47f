#include "ui/ShowInFront.h"

#include <QPointer>
#include <QWidget>

namespace corvane {

namespace {
QPointer<QWidget> lastInFront;
} // namespace

void showInFront(QWidget *window)
{
    lastInFront = window;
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
    return lastInFront && lastInFront->isVisible() ? lastInFront.data() : nullptr;
}

} // namespace corvane
