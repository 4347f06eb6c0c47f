/*
 * Veils the terminal and stacks a title, an optional wrapped detail and a restart button over it.
 * `place` is the one layout step: it stores the wrapped lines, the width and the top that
 * `paintEvent` later draws from, and moves the button to match. It must therefore run after every
 * change of text, zoom or size, before the repaint. Layout is in points; the button's geometry and
 * the veil are in pixels.
 */
#include "card/ResumeOverlay.h"

#include "card/CardGeometry.h"
#include "link/Agent.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace corvane {

namespace {

constexpr qreal kMaxWidth = 340;
constexpr qreal kSpacing = 10;
// Keeps the texts off the edges of a narrow card.
constexpr qreal kMargin = Space::xl;
constexpr int kDetailLines = 3;

QFont titleFont()
{
    return Painting::font(TextSize::body, QFont::DemiBold);
}

QFont detailFont()
{
    return Painting::font(TextSize::small);
}

QColor white(qreal opacity)
{
    return QColor::fromRgbF(1, 1, 1, opacity);
}

} // namespace

ResumeOverlay::ResumeOverlay(QWidget *parent)
    : QWidget(parent), m_button(new PillButton(tr("Reiniciar"), PillButton::Kind::primary, false, this))
{
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (onResume)
            onResume();
    });
    place();
}

void ResumeOverlay::describe(const Agent &agent, const QString &failureCause)
{
    m_title = label(agent.status);
    // After an error the agent's own detail is ignored, even when the failure cause is empty.
    m_detail = agent.status == Status::error ? failureCause : agent.detail.value_or(QString());
    setAccessibleName(m_title);
    setAccessibleDescription(m_detail);
    place();
    update();
}

void ResumeOverlay::setZoom(qreal zoom)
{
    // `place` and `paintEvent` both divide by the zoom, so zero never gets in.
    if (zoom == m_zoom || zoom <= 0)
        return;
    m_zoom = zoom;
    m_button->setZoom(zoom);
    place();
    update();
}

void ResumeOverlay::resizeEvent(QResizeEvent *)
{
    place();
}

// Title, detail and button stacked 10 points apart, at most 340 wide, centred both ways.
void ResumeOverlay::place()
{
    const QSizeF area = QSizeF(size()) / m_zoom;
    // Zero when the card is narrower than its two margins, so the width handed to the wrapping is
    // never negative.
    m_width = std::clamp(area.width() - 2 * kMargin, 0.0, kMaxWidth);
    m_lines = m_detail.isEmpty() ? QStringList() : Painting::wrapped(m_detail, detailFont(), m_width, kDetailLines);
    const QSizeF button = m_button->sizeHint();
    // Three lines of 16 take 10 + 48 = 58 points; without a detail its gap goes too, leaving a
    // single gap between title and button.
    const qreal detail = m_lines.isEmpty() ? 0 : kSpacing + m_lines.size() * QFontMetricsF(detailFont()).lineSpacing();
    const qreal title = QFontMetricsF(titleFont()).height();
    // With a title of 17, a detail of 58 and a button of 28, the stack is 113 high; in an area of
    // 213 it starts at 50 and the button at 135. A stack taller than the area gets a negative top
    // and overflows equally at both ends.
    m_top = (area.height() - (title + detail + kSpacing + button.height())) / 2;
    const QPointF buttonAt((area.width() - button.width()) / 2, m_top + title + detail + kSpacing);
    m_button->setGeometry(CardGeometry::zoomed(QRectF(buttonAt, button), m_zoom));
}

void ResumeOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor veil = Theme::terminal.resolve(this);
    veil.setAlphaF(0.72);
    // The veil reaches the card's bottom corners: it follows the card's smooth edge itself, as a
    // mask cut inside that edge would leave an arc of the card's ground unveiled.
    if (const QWidget *card = parentWidget()) {
        painter.setRenderHint(QPainter::Antialiasing);
        // Moves the card's outline into this widget's coordinates: for an overlay 40 pixels down
        // the card, it starts at y -40, and the widget clips what lies above. This runs before the
        // painter is scaled, hence the radius times the zoom.
        painter.fillPath(Painting::rounded(QRectF(card->rect()).translated(-pos()), Radius::card * m_zoom), veil);
        painter.setRenderHint(QPainter::Antialiasing, false);
    } else {
        painter.fillRect(rect(), veil);
    }

    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(m_zoom, m_zoom);
    // The same centring as in `place`, from the width it stored.
    const qreal left = (width() / m_zoom - m_width) / 2;
    const QFont title = titleFont();
    const qreal titleHeight = QFontMetricsF(title).height();
    painter.setFont(title);
    painter.setPen(white(0.9));
    painter.drawText(QRectF(left, m_top, m_width, titleHeight), Qt::AlignCenter | Qt::TextSingleLine,
                     QFontMetricsF(title).elidedText(m_title, Qt::ElideRight, m_width));

    const QFont detail = detailFont();
    const qreal lineSpacing = QFontMetricsF(detail).lineSpacing();
    painter.setFont(detail);
    painter.setPen(white(0.6));
    // Repeats the offsets `place` reserved; a changed gap or font here must change there too, or
    // the text would run into the button.
    qreal y = m_top + titleHeight + kSpacing;
    for (const QString &line : std::as_const(m_lines)) {
        painter.drawText(QRectF(left, y, m_width, lineSpacing), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                         line);
        y += lineSpacing;
    }
}

} // namespace corvane
