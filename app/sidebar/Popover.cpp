/*
 * Places a frameless popup next to a rectangle of another widget and keeps it within that screen.
 * showBeside stores the anchor and the screen area in global coordinates; place needs only these
 * and the current size, so each later resize can run it again.
 */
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
    // The size has to be settled first, because place reads width() and height().
    adjustSize();
    m_anchor = QRect(from->mapToGlobal(anchor.topLeft()), anchor.size());
    m_screen = from->screen() ? from->screen()->availableGeometry() : QRect();
    place();
    show();
}

void Popover::place()
{
    QPoint at(m_anchor.right() + 6, m_anchor.top() - 8);
    if (!m_screen.isNull()) {
        // right() is the last pixel inside, hence the + 1: on a screen from 0 to 1919, a panel 200
        // wide at x 1806 would end at 2006, past 1920, and goes to the left.
        if (at.x() + width() > m_screen.right() + 1)
            at.setX(std::max(m_screen.left(), m_anchor.left() - width() - 6));
        // The inner max keeps the bounds in order for std::clamp when the panel is taller than the
        // screen; its top then stays visible.
        at.setY(std::clamp(at.y(), m_screen.top(), std::max(m_screen.top(), m_screen.bottom() + 1 - height())));
    }
    move(at);
}

void Popover::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // What it shows may grow once it is open (a detail that takes in a new snapshot): it stays
    // on the screen.
    if (!m_anchor.isNull())
        place();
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
