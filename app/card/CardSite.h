#pragma once

#include "store/CardFace.h"

#include <QRectF>
#include <QString>

#include <optional>

class QWidget;

namespace corvane {

class CorvaneTerminal;
class Endpoint;
struct Agent;

// Where the header draws its parts, measured from the card's top-left corner, as the header
// reports them.
struct HeaderFrames {
    QRectF name;
    QRectF title;
    QRectF parent;
    // The parent agent's name, when the header shows one.
    std::optional<QString> parentName;
    // Header width taken by the card's controls at the right.
    qreal reserved = 0;
};

// What the card's actions need of the card: its state, its parts and the few things only the
// card itself can do (move, settle, show a face). The card implements it; the actions hold it
// for the card's whole life. Frames are in board coordinates (points at zoom 1).
class CardSite {
public:
    virtual ~CardSite() = default;

    // The agent as the card's model holds it now.
    virtual const Agent &agent() const = 0;
    virtual const Endpoint &endpoint() const = 0;
    // The agent's process runs.
    virtual bool live() const = 0;
    virtual CardFace face() const = 0;
    // The board is zoomed out to the far presentation.
    virtual bool zoomedOut() const = 0;
    virtual bool selected() const = 0;
    virtual HeaderFrames headerFrames() const = 0;
    // The whole header can be seen in the board's view.
    virtual bool headerSeen() const = 0;

    virtual QRectF frame() const = 0;
    // Where the card returns to while it fills the window; none otherwise.
    virtual std::optional<QRectF> home() const = 0;
    virtual void setHome(const QRectF &home) = 0;
    // The destination of the move under way.
    virtual std::optional<QRectF> settleTarget() const = 0;
    // Moves or sizes the card at once, while a drag is under way.
    virtual void setFrame(const QRectF &frame) = 0;
    // Moves the card to rest on `frame` and stores it with the runner.
    virtual void settle(const QRectF &frame, bool animated, bool slow) = 0;

    // Marks the agent seen and selects it.
    virtual void activate() = 0;
    // Gives the keyboard to the shown face.
    virtual void focusBody() = 0;
    virtual void showFace(CardFace face) = 0;
    virtual void setShieldShown(bool shown) = 0;
    virtual void setRenaming(bool renaming) = 0;
    // Lays out the body again (the shell drawer came or went).
    virtual void layoutBody() = 0;
    // Asks the conversation page to perform an action; false when the card has no page yet.
    virtual bool performOnPage(const QString &action) = 0;

    // The card's parts that actions place things in or next to.
    virtual QWidget *surface() const = 0;
    virtual QWidget *shield() const = 0;
    virtual CorvaneTerminal *terminal() const = 0;
    virtual QWidget *avatarTarget() const = 0;
};

} // namespace corvane
