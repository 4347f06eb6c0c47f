/*
 * Draws a checkable round button with one letter and gives its state in words for assistive tools.
 * Its size, its focus ring and its painting all derive from the same two constants, so they stay
 * aligned when either changes. Colours are worked out at each paint from the look, the accent and
 * the button's state.
 */
#include "sessions/DayToggle.h"

#include "ui/Accent.h"
#include "ui/AccentState.h"
#include "ui/FocusMark.h"
#include "ui/HandCursor.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>

namespace corvane {

namespace {
constexpr int diameter = ControlHeight::small;
// Room around the circle for the keyboard focus ring; side by side, two circles stand twice
// this apart.
constexpr int ringRoom = Space::xxs;
} // namespace

DayToggle::DayToggle(const QString &letter, const QString &dayName, QWidget *parent) : HoverButton(parent)
{
    setCheckable(true);
    setText(letter);
    // A single letter may not tell two days apart, so the whole name goes to screen readers and
    // the tooltip.
    setAccessibleName(dayName);
    setToolTip(dayName);
    setFont(Painting::font(TextSize::small, QFont::DemiBold));
    setFocusPolicy(Qt::StrongFocus);
    // The same circle that paintEvent() fills; change the two together or the ring will not
    // surround it.
    FocusMark::setShape(this, {FocusMark::capsule, [] { return QRectF(ringRoom, ringRoom, diameter, diameter); }});
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    HandCursor::install(this);
    // Gives a day that is never switched on its description from the start.
    describe();
}

QSize DayToggle::sizeHint() const
{
    return {diameter + 2 * ringRoom, diameter + 2 * ringRoom};
}

void DayToggle::nextCheckState()
{
    setChecked(!isChecked());
}

void DayToggle::checkStateSet()
{
    describe();
    update();
}

void DayToggle::describe()
{
    setAccessibleDescription(isChecked() ? tr("Encendido") : tr("Apagado"));
}

void DayToggle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(Painting::enabledOpacity(this));
    const bool dark = isDark(this);
    const bool on = isChecked();
    const QRectF circle(ringRoom, ringRoom, diameter, diameter);
    // On as the switches are on, in the accent; off as their empty track.
    const QColor fill = on       ? tones(AccentState::shared().accent()).c500
        : hovering() || isDown() ? BUI::softHover.resolve(dark)
                                 : BUI::soft.resolve(dark);
    Painting::fillCapsule(painter, circle, fill);
    painter.setFont(font());
    painter.setPen(on ? QColor(Qt::white) : BUI::text2.resolve(dark));
    painter.drawText(circle, Qt::AlignCenter, text());
}

} // namespace corvane
