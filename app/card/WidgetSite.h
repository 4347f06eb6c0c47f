#pragma once

#include "store/CardFace.h"

#include <QRect>
#include <QRectF>
#include <QString>

class QWidget;

namespace corvane {

class CorvaneTerminal;
class Endpoint;

// What the card's actions need of the card's live widget: the parts they place things in or
// next to, and what only the widget can do (give the keyboard to its body, show a face, act on
// its conversation page). The widget implements it; `CardSite` is the card itself.
class WidgetSite {
public:
    virtual ~WidgetSite() = default;

    // The runner the widget streams from (the shell drawer opens its session there).
    virtual const Endpoint &endpoint() const = 0;
    // The whole header can be seen in the board's view.
    virtual bool headerSeen() const = 0;

    // Gives the keyboard to the shown face.
    virtual void focusBody() = 0;
    virtual void showFace(CardFace face) = 0;
    virtual void setShieldShown(bool shown) = 0;
    // Lays out the body again (the shell drawer came or went).
    virtual void layoutBody() = 0;
    // Asks the conversation page to perform an action; false when the card has no page yet.
    virtual bool performOnPage(const QString &action) = 0;

    // The widget that holds the body (the rename field and the shell drawer go in it) and the
    // shield over the body.
    virtual QWidget *surface() const = 0;
    // Where a rectangle in card points lies in the surface's widget coordinates (the card may be
    // painted zoomed).
    virtual QRect toWidget(const QRectF &cardRect) const = 0;
    // Widget pixels per card point.
    virtual double zoom() const = 0;
    virtual QWidget *shield() const = 0;
    virtual CorvaneTerminal *terminal() const = 0;
};

} // namespace corvane
