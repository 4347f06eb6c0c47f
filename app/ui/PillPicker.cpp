/*
 * Draws a row of labelled segments and keeps a thumb rectangle behind the one whose value matches
 * the selection. Mouse and keys go through choose(), which stores the value with setSelection()
 * and then emits activated(); setSelection() called by code emits nothing. placeThumb() decides
 * whether the thumb jumps or slides, and during a slide the animation writes m_thumb and asks for
 * a repaint. Painting and hit testing both use segmentRect(), so they agree.
 */
#include "ui/PillPicker.h"

#include "ui/FocusMark.h"
#include "ui/Motion.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace corvane {

namespace {
constexpr qreal padding = Space::xxs + Space::nudge;
constexpr qreal spacing = Space::xxs;
constexpr qreal segmentHeight = ControlHeight::small;
// The track's corners run parallel to the thumb's.
constexpr qreal trackRadius = Radius::md + padding;
} // namespace

PillPicker::PillPicker(std::vector<Option> options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setFont(Painting::font(TextSize::body, QFont::Medium));
    setFocusPolicy(Qt::StrongFocus);
    FocusMark::setShape(this, {trackRadius, {}});
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Without tracking, move events come just while a button is held, and the hand cursor would
    // not follow the pointer.
    setMouseTracking(true);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_thumb = value.toRectF();
        update();
    });
}

void PillPicker::setSelection(const QVariant &value)
{
    if (m_selection == value && m_selection.isValid())
        return;
    m_selection = value;
    placeThumb(isVisible());
    update();
}

int PillPicker::selectedIndex() const
{
    return firstMatching(m_options, m_selection);
}

qreal PillPicker::segmentWidth(int index) const
{
    return std::ceil(fontMetrics().horizontalAdvance(m_options[index].label) + 2 * Space::segmentLabel);
}

QRectF PillPicker::segmentRect(int index) const
{
    // Each earlier segment moves x on by its width and one gap: with widths 50 and 60, index 2
    // starts at padding + 110 + 2 * spacing.
    qreal x = padding;
    for (int i = 0; i < index; ++i)
        x += segmentWidth(i) + spacing;
    return QRectF(x, padding, segmentWidth(index), segmentHeight);
}

QSize PillPicker::sizeHint() const
{
    if (m_options.empty())
        return QSize(int(2 * padding), int(segmentHeight + 2 * padding));
    const QRectF last = segmentRect(int(m_options.size()) - 1);
    return QSize(int(std::ceil(last.right() + padding)), int(segmentHeight + 2 * padding));
}

int PillPicker::segmentAt(const QPointF &point) const
{
    for (int i = 0; i < int(m_options.size()); ++i)
        if (segmentRect(i).contains(point))
            return i;
    // The gaps and the track's padding belong to no segment; choose() drops the -1.
    return -1;
}

void PillPicker::choose(int index)
{
    if (index < 0)
        return;
    const QVariant value = m_options[index].value;
    setSelection(value);
    // Sent after the selection is stored, so a slot that reads selection() sees the new value.
    emit activated(value);
}

void PillPicker::placeThumb(bool animated)
{
    const int index = selectedIndex();
    m_slide.stop();
    if (index < 0) {
        // A null thumb is not painted, and it makes the next placement a jump, since there is
        // nowhere to slide from.
        m_thumb = {};
        return;
    }
    const QRectF target = segmentRect(index);
    if (!animated || m_thumb.isNull()) {
        m_thumb = target;
        return;
    }
    const auto timing = Motion::timing(Motion::easeOut(), Motion::arriveMs);
    m_slide.setEasingCurve(timing.curve);
    m_slide.setDuration(timing.ms);
    // Starts where the thumb stands now, so a choice made in mid-slide redirects it without a
    // jump.
    m_slide.setStartValue(m_thumb);
    m_slide.setEndValue(target);
    m_slide.start();
}

void PillPicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeThumb(false);
}

void PillPicker::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && isEnabled())
        choose(segmentAt(event->position()));
}

void PillPicker::mouseMoveEvent(QMouseEvent *event)
{
    if (segmentAt(event->position()) >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void PillPicker::keyPressEvent(QKeyEvent *event)
{
    const int count = int(m_options.size());
    const int current = selectedIndex();
    switch (event->key()) {
    case Qt::Key_Left: choose(current < 0 ? 0 : std::max(0, current - 1)); break;
    // The ends hold: with three options and index 2 current, Right gives min(2, 3) = 2, which
    // emits activated() again for the same value.
    case Qt::Key_Right: choose(current < 0 ? 0 : std::min(count - 1, current + 1)); break;
    default: QWidget::keyPressEvent(event);
    }
}

void PillPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_tracking.paint([&] {
        const bool dark = isDark(this);
        painter.setOpacity(Painting::enabledOpacity(this));
        const QRectF bounds = rect();
        painter.fillPath(Painting::rounded(bounds, trackRadius), BUI::soft.resolve(dark));
        if (!m_thumb.isNull()) {
            painter.fillPath(Painting::rounded(m_thumb.translated(0, 1), Radius::md), QColor::fromRgbF(0, 0, 0, 0.1));
            painter.fillPath(Painting::rounded(m_thumb, Radius::md), BUI::thumb.resolve(dark));
        }
        const int selected = selectedIndex();
        painter.setFont(font());
        for (int i = 0; i < int(m_options.size()); ++i) {
            // The text colour follows the selection at once, even while the thumb is still
            // sliding.
            painter.setPen(i == selected ? palette().color(QPalette::WindowText) : BUI::text2.resolve(dark));
            painter.drawText(segmentRect(i), Qt::AlignCenter | Qt::TextSingleLine, m_options[i].label);
        }
    });
}

} // namespace corvane
