#include "shell/WindowPlacement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace corvane {

QRect placeWindow(QSize wanted, const QRect &available, const QMargins &frame, const std::optional<QRect> &over)
{
    const QSize room = available.size().shrunkBy(frame);
    const QSize size = wanted.boundedTo(room).expandedTo(QSize(1, 1));
    QRect outer(QPoint(), size.grownBy(frame));
    outer.moveCenter(over ? over->center() : available.center());
    // Past the right or bottom edge first, so a window as large as the area keeps its top left.
    outer.moveRight(std::min(outer.right(), available.right()));
    outer.moveBottom(std::min(outer.bottom(), available.bottom()));
    outer.moveLeft(std::max(outer.left(), available.left()));
    outer.moveTop(std::max(outer.top(), available.top()));
    return outer.marginsRemoved(frame);
}

void placeNewWindow(QWidget *window, const QWidget *over)
{
    QScreen *screen = over ? over->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The layout sets the least size the content needs before the window is measured.
    if (QLayout *layout = window->layout())
        layout->activate();
    QMargins frame;
    if (over) {
        const QRect outer = over->frameGeometry(), inner = over->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    const std::optional<QRect> front = over ? std::optional(over->frameGeometry()) : std::nullopt;
    window->setGeometry(
        placeWindow(window->size().expandedTo(window->minimumSize()), screen->availableGeometry(), frame, front));
}

} // namespace corvane
