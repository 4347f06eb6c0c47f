/*
 * Draws a capsule and a magnifying glass behind a line edit that paints its own text on top. The
 * text margins set in the constructor keep the text clear of the glass, so they must match where
 * paintEvent() draws it.
 */
#include "ui/SearchField.h"

#include "ui/Icons.h"
#include "ui/Painting.h"

#include <QPainter>

namespace corvane {

namespace {
// The glass and the gap after it, in points.
constexpr int glassSize = 12;
constexpr int glassGap = Space::md;
} // namespace

SearchField::SearchField(const QString &placeholder, Look look, QWidget *parent) : WellField(parent), m_look(look)
{
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    setFont(Painting::font(m_look.textSize));
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // The 2 taken off each side makes up for the 2 px QLineEdit itself keeps beside its text.
    setTextMargins(m_look.sidePadding + glassSize + glassGap - 2, 0, m_look.sidePadding - 2, 0);
    setFixedHeight(m_look.height);
}

QSize SearchField::sizeHint() const
{
    return {QLineEdit::sizeHint().width(), m_look.height};
}

QSize SearchField::minimumSizeHint() const
{
    // Leaves room for about six characters.
    return {m_look.sidePadding * 2 + glassSize + glassGap + fontMetrics().averageCharWidth() * 6, m_look.height};
}

void SearchField::paintEvent(QPaintEvent *event)
{
    {
        // The block ends this painter before QLineEdit opens its own on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF well(rect());
        painter.fillPath(Painting::capsule(well), m_look.well.resolve(this));
        const QPixmap glass = Icons::pixmap(QStringLiteral("magnifyingglass"), glassSize, m_look.glass.resolve(this),
                                            devicePixelRatioF());
        const QSizeF size = glass.deviceIndependentSize();
        painter.drawPixmap(QPointF(m_look.sidePadding, (height() - size.height()) / 2), glass);
    }
    QLineEdit::paintEvent(event);
}

} // namespace corvane
