/*
 * Draws a capsule of labels with a thumb that slides to the selected one, all measured in points
 * and scaled by the zoom at paint time. Keys, mouse and press() go through userSelect(), which
 * drops a choice of the current segment, calls select() and then emits userChanged().
 * thumbTarget() works out the thumb's place from the selected index, the label widths and the
 * widget's height in points, so a change of index, zoom or size has to place the thumb again.
 */
#include "ui/PillSwitch.h"

#include "ui/FocusMark.h"
#include "ui/Motion.h"
#include "ui/Painting.h"
#include "ui/Surface.h"
#include "ui/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace corvane {

namespace {
// Between the track's edge and the thumb.
constexpr qreal inset = Space::xxs;

QFont labelFont()
{
    // Shared by the widget and widthFor(), so a width asked for in advance matches the later size
    // hint.
    return Painting::font(TextSize::small, QFont::Medium);
}

qreal segment(const QFontMetrics &metrics, const QString &label)
{
    return std::ceil(metrics.horizontalAdvance(label)) + 2 * Space::segmentLabel;
}

int totalWidth(const QFontMetrics &metrics, const QStringList &labels)
{
    qreal total = 2 * inset;
    for (const QString &label : labels)
        total += segment(metrics, label);
    return int(total);
}

} // namespace

PillSwitch::PillSwitch(QStringList labels, QWidget *parent) : QWidget(parent), m_labels(std::move(labels))
{
    Q_ASSERT(!m_labels.isEmpty());
    setFont(labelFont());
    setFocusPolicy(Qt::StrongFocus);
    FocusMark::setShape(this, {FocusMark::capsule, {}});
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_thumb = value.toRectF();
        update();
    });
    // Reads the first label, hence the rule that the list is not empty. The font is set before
    // this because the thumb's width is measured with it.
    select(0, false);
}

qreal PillSwitch::segmentWidth(int index) const
{
    return segment(fontMetrics(), m_labels[index]);
}

QSize PillSwitch::sizeHint() const
{
    return QSize(totalWidth(fontMetrics(), m_labels), ControlHeight::small);
}

int PillSwitch::widthFor(const QStringList &labels)
{
    return totalWidth(QFontMetrics(labelFont()), labels);
}

QRectF PillSwitch::area() const
{
    // Pixels back to points: 300 px at zoom 1.5 are 200 points.
    return QRectF(QPointF(), QSizeF(size()) / m_zoom);
}

QRectF PillSwitch::thumbTarget() const
{
    qreal x = inset;
    for (int i = 0; i < m_selected; ++i)
        x += segmentWidth(i);
    return QRectF(x, inset, segmentWidth(m_selected), area().height() - 2 * inset);
}

void PillSwitch::setZoom(qreal zoom)
{
    // The zoom is a divisor in area() and mousePressEvent(), so zero and negative values are
    // refused.
    if (zoom == m_zoom || zoom <= 0)
        return;
    m_zoom = zoom;
    m_slide.stop();
    m_thumb = thumbTarget();
    update();
}

void PillSwitch::select(int index, bool animated)
{
    // Lets a slide already heading for this segment run on. A plain call goes through, which the
    // constructor needs because m_selected starts at 0.
    if (index == m_selected && animated)
        return;
    // Must be set before thumbTarget() is called, which reads it.
    m_selected = index;
    m_slide.stop();
    if (animated) {
        // Reduced motion keeps the same transaction, at no duration.
        m_slide.setDuration(Motion::reduced() ? 0 : Motion::arriveMs);
        m_slide.setEasingCurve(Motion::easeOut());
        m_slide.setStartValue(m_thumb);
        m_slide.setEndValue(thumbTarget());
        m_slide.start();
        // With no duration there are no frames in between, so the thumb is put in place here
        // without relying on valueChanged.
        if (m_slide.duration() == 0)
            m_thumb = thumbTarget();
    } else {
        m_thumb = thumbTarget();
    }
    setAccessibleDescription(m_labels[m_selected]);
    update();
}

void PillSwitch::userSelect(int index)
{
    if (index == m_selected)
        return;
    select(index, true);
    emit userChanged(index);
}

void PillSwitch::press()
{
    // Wraps round: with three labels, index 2 gives 3 % 3 = 0. The arrow keys stop at the ends
    // instead.
    userSelect((m_selected + 1) % int(m_labels.size()));
}

void PillSwitch::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A running slide would end at a rectangle measured for the old height.
    m_slide.stop();
    m_thumb = thumbTarget();
}

void PillSwitch::keyPressEvent(QKeyEvent *event)
{
    const int last = int(m_labels.size()) - 1;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: press(); break;
    case Qt::Key_Left: userSelect(std::max(0, m_selected - 1)); break;
    case Qt::Key_Right: userSelect(std::min(last, m_selected + 1)); break;
    default: QWidget::keyPressEvent(event);
    }
}

void PillSwitch::mousePressEvent(QMouseEvent *event)
{
    const qreal x = event->position().x() / m_zoom - inset;
    // A press beyond the last segment counts as the last; one left of the first gives a negative x
    // and hits index 0.
    int hit = int(m_labels.size()) - 1;
    qreal total = 0;
    for (int i = 0; i < m_labels.size(); ++i) {
        total += segmentWidth(i);
        // With segments 60 and 50 wide and x = 70, 60 is not past x but 110 is, so index 1 is hit.
        if (total > x) {
            hit = i;
            break;
        }
    }
    userSelect(hit);
}

void PillSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on everything is drawn in points, as m_thumb and the segment widths are.
    painter.scale(m_zoom, m_zoom);
    const QRectF box = area();
    const bool dark = isDark(this);
    painter.fillPath(Painting::capsule(box), Surface::sunk.resolve(dark));
    const qreal radius = m_thumb.height() / 2;
    painter.fillPath(Painting::rounded(m_thumb.translated(0, 1), radius), QColor::fromRgbF(0, 0, 0, 0.14));
    painter.fillPath(Painting::rounded(m_thumb, radius), Surface::raised.resolve(dark));
    Painting::strokeInside(painter, m_thumb, radius, Surface::line.resolve(dark), 0.5);

    painter.setFont(font());
    qreal x = inset;
    for (int i = 0; i < m_labels.size(); ++i) {
        const qreal w = segmentWidth(i);
        painter.setPen(i == m_selected ? palette().color(QPalette::WindowText) : BUI::text2.resolve(dark));
        painter.drawText(QRectF(x, 0, w, box.height()), Qt::AlignCenter, m_labels[i]);
        x += w;
    }
}

} // namespace corvane
