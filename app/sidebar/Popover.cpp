#include "sidebar/Popover.h"

#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QScreen>

namespace corvane {

Popover::Popover(QWidget *parent) : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
}

void Popover::showBeside(QWidget *from, const QRect &anchor)
{
    adjustSize();
    const QRect global(from->mapToGlobal(anchor.topLeft()), anchor.size());
    const QRect screen = from->screen() ? from->screen()->availableGeometry() : QRect();
    QPoint at(global.right() + 6, global.top() - 8);
    if (!screen.isNull()) {
        if (at.x() + width() > screen.right())
            at.setX(std::max(screen.left(), global.left() - width() - 6));
        at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() - height())));
    }
    move(at);
    show();
}

void Popover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(Painting::rounded(box, Radius::lg), BUI::raised.resolve(this));
    Painting::strokeInside(painter, box, Radius::lg, BUI::line.resolve(this), 1);
}

} // namespace corvane
