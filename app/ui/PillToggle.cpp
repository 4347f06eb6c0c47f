/*
 * Paints a checkable button as a capsule whose thumb position runs from 0 to 1. QAbstractButton
 * holds the checked state; checkStateSet() and nextCheckState() answer its changes by calling
 * slideTo() for the thumb and describe() for accessibility. The animation writes m_position and
 * asks for a repaint. Layout, hit testing, the focus mark and painting all take the capsule's
 * place from switchRect().
 */
#include "ui/PillToggle.h"

#include "ui/AccentState.h"
#include "ui/FocusMark.h"
#include "ui/HandCursor.h"
#include "ui/Motion.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>

namespace corvane {

namespace {
constexpr QSizeF switchSize(40, 24);
constexpr qreal labelSpacing = Space::mdPlus;
// Room around the switch for the keyboard focus ring.
constexpr qreal ringRoom = Space::xxs + Space::nudge;
} // namespace

PillToggle::PillToggle(const QString &label, bool showsLabel, QWidget *parent)
    : QAbstractButton(parent), m_showsLabel(showsLabel)
{
    setCheckable(true);
    setText(label);
    setAccessibleName(label);
    setFont(Painting::font(TextSize::body));
    setFocusPolicy(Qt::StrongFocus);
    // Given as a function because the capsule's place depends on the widget's current size.
    FocusMark::setShape(this, {FocusMark::capsule, [this] { return switchRect(); }});
    setSizePolicy(showsLabel ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
    HandCursor::install(this);
    m_slide.setStartValue(0.0);
    m_slide.setEndValue(1.0);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toReal();
        update();
    });
    describe();
}

QSize PillToggle::sizeHint() const
{
    const QSizeF withRing = switchSize + QSizeF(2 * ringRoom, 2 * ringRoom);
    if (!m_showsLabel)
        return withRing.toSize();
    const int textWidth = fontMetrics().horizontalAdvance(text());
    return {int(textWidth + labelSpacing + withRing.width()), int(withRing.height())};
}

QRectF PillToggle::switchRect() const
{
    // With a label the switch keeps to the right edge, so extra width goes to the text.
    const qreal x = m_showsLabel ? width() - switchSize.width() - ringRoom : ringRoom;
    return QRectF(QPointF(x, (height() - switchSize.height()) / 2), switchSize);
}

bool PillToggle::hitButton(const QPoint &pos) const
{
    // With a label the whole row answers; otherwise the capsule only.
    return m_showsLabel ? rect().contains(pos) : Painting::capsule(switchRect()).contains(pos);
}

void PillToggle::nextCheckState()
{
    // A click with the pointer changes the value without calling checkStateSet(): the
    // thumb follows it here.
    setChecked(!isChecked());
    // Reads the state back because setChecked() emits toggled(), and a slot may already have
    // changed it again.
    slideTo(isChecked());
    describe();
}

void PillToggle::checkStateSet()
{
    slideTo(isChecked());
    describe();
}

void PillToggle::slideTo(bool on)
{
    const qreal target = on ? 1.0 : 0.0;
    m_slide.stop();
    if (!isVisible()) {
        // Nothing to animate while hidden; the thumb will stand at its end when first painted.
        m_position = target;
        return;
    }
    const auto timing = Motion::timing(Motion::easeOut(), Motion::quickMs);
    m_slide.setEasingCurve(timing.curve);
    m_slide.setDuration(timing.ms);
    // Starts at the current position: a switch turned off at 0.4 goes back from 0.4, not from 1.
    m_slide.setStartValue(m_position);
    m_slide.setEndValue(target);
    m_slide.start();
}

void PillToggle::describe()
{
    setAccessibleDescription(isChecked() ? tr("Encendido") : tr("Apagado"));
}

void PillToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_tracking.paint([&] {
        const bool dark = isDark(this);
        const QColor accent = tones(AccentState::shared().accent()).c500;
        if (m_showsLabel) {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.setFont(font());
            painter.drawText(QRectF(0, 0, switchRect().left() - ringRoom - labelSpacing, height()),
                             Qt::AlignVCenter | Qt::AlignLeft, text());
        }
        // Set after the label is drawn, so this opacity touches the switch alone.
        painter.setOpacity(Painting::enabledOpacity(this));
        const QRectF track = switchRect();
        const bool on = isChecked();
        painter.fillPath(Painting::capsule(track), on ? accent : BUI::softHover.resolve(dark));

        // The 24 is the 18 wide thumb plus 3 on each side. That leaves 40 - 24 = 16 to travel: the
        // thumb starts at 3 when off and at 19 when on, where it ends at 37, again 3 from the
        // edge.
        const qreal travel = track.width() - 24;
        const QRectF thumb(track.left() + 3 + travel * m_position, track.top() + 3, 18, 18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.25 * 0.5));
        // The shadow is 19.5 across, 0.75 more than the thumb on each side, and sits 1 lower. It
        // is drawn first so the thumb covers its middle.
        painter.drawEllipse(thumb.translated(0, 1).adjusted(-0.75, -0.75, 0.75, 0.75));
        painter.setBrush(Qt::white);
        painter.drawEllipse(thumb);
        if (on) {
            const QRectF ring(thumb.center() - QPointF(5, 5), QSizeF(10, 10));
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(accent, 2));
            // The pen straddles its path, so the 10 wide box is drawn in by 1: a path 8 across
            // with a 2 wide pen reaches 10 outside and leaves 6 inside.
            painter.drawEllipse(ring.adjusted(1, 1, -1, -1));
        }
    });
}

} // namespace corvane
