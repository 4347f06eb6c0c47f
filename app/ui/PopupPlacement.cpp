#include "ui/PopupPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace corvane {

QPoint underWithin(const QRect &anchor, QSize size, const QRect &room)
{
    const int centred = anchor.center().x() + 1 - size.width() / 2;
    const int x = std::max(room.left(), std::min(centred, room.right() + 1 - size.width()));
    return {x, anchor.bottom() + 1 + 4};
}

QPoint atWithin(QPoint at, QSize size, const QRect &room)
{
    return {std::max(room.left(), std::min(at.x(), room.right() + 1 - size.width())),
            std::max(room.top(), std::min(at.y(), room.bottom() + 1 - size.height()))};
}

void showUnder(QWidget *popup, const QWidget *anchor)
{
    popup->adjustSize();
    const QRect button(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    QRect room = anchor->window()->geometry();
    if (const QScreen *screen = anchor->screen())
        room &= screen->availableGeometry();
    popup->move(underWithin(button, popup->size(), room));
    popup->show();
}

} // namespace corvane
