/*
 * Paints a check box's indicator itself and hands every other primitive to the base style.
 * install() gives one widget its own style instance; from then on drawPrimitive picks its tones
 * from the palette in the style option, so the box follows the palette of the widget it sits on.
 */
#include "ui/TickStyle.h"

#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace corvane {

void TickStyle::install(QWidget *tick)
{
    // A proxy style takes ownership of its base, so it gets a fresh instance of the application's
    // style by name, not the shared one.
    auto *style = new TickStyle(QStyleFactory::create(QApplication::style()->name()));
    // setStyle does not take ownership; the parent link frees the style with the check box.
    style->setParent(tick);
    tick->setStyle(style);
}

void TickStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    if (element != PE_IndicatorCheckBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const bool dark = isDark(option->palette);
    // A partly checked box is filled like a ticked one and differs only in its mark, a dash.
    const bool on = option->state & (State_On | State_NoChange);
    // Half a pixel in on each side: a 16-pixel rect gives a box 15 wide, and the mark's fractions
    // scale with it.
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (!(option->state & State_Enabled))
        painter->setOpacity(0.5);
    if (on) {
        painter->fillPath(Painting::rounded(box, 3), option->palette.color(QPalette::Highlight));
        QPainterPath mark;
        if (option->state & State_NoChange) {
            mark.moveTo(box.left() + box.width() * 0.25, box.center().y());
            mark.lineTo(box.right() - box.width() * 0.25, box.center().y());
        } else {
            mark.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
            mark.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.70);
            mark.lineTo(box.left() + box.width() * 0.76, box.top() + box.height() * 0.30);
        }
        painter->setPen(
            QPen(option->palette.color(QPalette::HighlightedText), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPath(mark);
    } else {
        painter->fillPath(Painting::rounded(box, 3), BUI::raised.resolve(dark));
        Painting::strokeInside(*painter, box, 3, BUI::lineStrong.resolve(dark), 1);
    }
    painter->restore();
}

} // namespace corvane
