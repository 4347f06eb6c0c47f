#pragma once

#include "store/CardFace.h"

#include <QRect>
#include <QRectF>
#include <QString>

#include <optional>

class QWidget;

namespace corvane {

class CorvaneTerminal;
class Endpoint;
class NodeModel;

// What the card's actions need of the card: its model, its state, its parts and the few things
// only the card itself can do (move, settle, show a face). The card implements it (the
// signatures are the card's own); the actions hold it for the card's whole life. Frames are in
// board coordinates (points at zoom 1).
class CardSite {
public:
    virtual ~CardSite() = default;

    // The agent, its selection, the header's frames and the renaming flag.
    virtual NodeModel &model() = 0;
    virtual const NodeModel &model() const = 0;
    virtual const Endpoint &endpoint() const = 0;
    // The agent's process runs.
    virtual bool isLive() const = 0;
    virtual CardFace face() const = 0;
    // The board is zoomed out to the far presentation.
    virtual bool isZoomedOut() const = 0;
    // The whole header can be seen in the board's view.
    virtual bool headerSeen() const = 0;

    virtual QRectF frame() const = 0;
    // Where the card returns to while it fills the window; none otherwise.
    virtual const std::optional<QRectF> &home() const = 0;
    virtual void setHome(std::optional<QRectF> home) = 0;
    // The destination of the move under way.
    virtual const std::optional<QRectF> &settleTarget() const = 0;
    // Moves or sizes the card at once, while a drag is under way.
    virtual void setFrame(const QRectF &frame) = 0;
    // Moves the card to rest on `target`, holds it there against snapshots for a while (its
    // model's grab), and stores it with the runner.
    virtual void settle(const QRectF &target, bool animated, bool slow) = 0;

    // Marks the agent seen and selects it.
    virtual void activate() = 0;
    // Gives the keyboard to the shown face.
    virtual void focusBody() = 0;
    virtual void showFace(CardFace face) = 0;
    virtual void setShieldShown(bool shown) = 0;
    // Lays out the body again (the shell drawer came or went).
    virtual void layoutBody() = 0;
    // Asks the conversation page to perform an action; false when the card has no page yet.
    virtual bool performOnPage(const QString &action) = 0;

    // The card's parts that actions place things in or next to: the widget that holds the
    // body (the rename field and the shell drawer go in it) and the shield over the body.
    virtual QWidget *surface() const = 0;
    // Where a rectangle in card points lies in the surface's widget coordinates (the card may be
    // painted zoomed).
    virtual QRect toWidget(const QRectF &cardRect) const = 0;
    virtual QWidget *shield() const = 0;
    virtual CorvaneTerminal *terminal() const = 0;
};

} // namespace corvane
