/*
 * Works out the badge's colour and letter once, in the constructor, and paints from those. The
 * account itself is not kept, so a changed account needs a new badge.
 */
#include "ui/AccountBadge.h"

#include "ui/HexColor.h"
#include "ui/Painting.h"

#include <QPainter>

namespace corvane {

namespace {
const QColor systemGrey(142, 142, 147);
} // namespace

AccountBadge::AccountBadge(const std::optional<Account> &account, qreal size, QWidget *parent)
    : QWidget(parent), m_size(size)
{
    m_color = account ? colorFromHex(account->color).value_or(systemGrey) : systemGrey;
    if (account && !account->label.isEmpty()) {
        // The first character as the reader sees it, surrogate pairs kept whole.
        const int length = account->label.at(0).isHighSurrogate() && account->label.size() > 1 ? 2 : 1;
        // Upper-casing comes after the cut, so "ana" gives "A"; a character whose capital is
        // longer, such as "ß", gives two letters.
        m_letter = account->label.left(length).toUpper();
    }
    setAccessibleName(account ? account->label : QString());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize AccountBadge::sizeHint() const
{
    // Rounded up so a fractional size is not clipped: 22.5 asks for 23, and painting centres the
    // circle with 0.25 on each side.
    return QSize(qCeil(m_size), qCeil(m_size));
}

void AccountBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(QPointF((width() - m_size) / 2, (height() - m_size) / 2), QSizeF(m_size, m_size));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Painting::softGradient(circle, m_color));
    painter.drawEllipse(circle);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.18), 0.5));
    // Inset by half of the 0.5 pen, which keeps the pale rim within the circle.
    painter.drawEllipse(circle.adjusted(0.25, 0.25, -0.25, -0.25));
    if (!m_letter.isEmpty()) {
        painter.setPen(Qt::white);
        painter.setFont(Painting::font(m_size / 2, QFont::Bold));
        painter.drawText(circle, Qt::AlignCenter, m_letter);
    }
}

} // namespace corvane
