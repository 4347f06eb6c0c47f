/*
 * Measures and paints a short text on a tinted capsule, with a dot before it in every tone but
 * `plain`. The size hint and the painting add up the same padding, dot and gap, so a change to one
 * has to be made in the other.
 */
#include "ui/StatusChip.h"

#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>

namespace corvane {

namespace {
constexpr qreal chipPadding = Space::md + Space::nudge;
constexpr qreal dotSide = 6;
constexpr qreal dotGap = Space::xs + Space::nudge;
} // namespace

StatusChip::StatusChip(const QString &text, Tone tone, QWidget *parent) : QWidget(parent), m_text(text), m_tone(tone)
{
    setFont(Painting::font(TextSize::small, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QColor StatusChip::toneColor() const
{
    switch (m_tone) {
    case Tone::ok: return Theme::ready.resolve(this);
    case Tone::gold: return Theme::lucero.resolve(this);
    case Tone::amber: return Theme::amber.resolve(this);
    case Tone::plain: break;
    }
    return BUI::text2.resolve(this);
}

QSize StatusChip::sizeHint() const
{
    // Rounded up at the end, so a text 40.2 wide never loses its last fraction to the whole-number
    // size.
    qreal width = 2 * chipPadding + fontMetrics().horizontalAdvance(m_text);
    if (m_tone != Tone::plain)
        width += dotSide + dotGap;
    return QSize(qCeil(width), ControlHeight::tiny);
}

void StatusChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = toneColor();
    QColor fill = color;
    fill.setAlphaF(0.13f);
    painter.fillPath(Painting::capsule(rect()), fill);
    qreal x = chipPadding;
    if (m_tone != Tone::plain) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(x, (height() - dotSide) / 2, dotSide, dotSide));
        x += dotSide + dotGap;
    }
    painter.setPen(color);
    painter.setFont(font());
    // The rectangle runs to the chip's right edge, through the padding, which leaves the text
    // slack there.
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

} // namespace corvane
