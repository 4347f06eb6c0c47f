#pragma once

#include "CardSize.h"
#include "store/CardFace.h"

#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QMenu;
class QWidget;

namespace corvane {

class CardCommands;

// The board canvas as the Store drives it. The real board registers itself
// with `Store::setCanvas` when it is created; the Store holds it weakly.
class CanvasHost {
public:
    // Where the camera stands: the board point at the view's top-left and the zoom.
    struct Camera {
        QPointF origin;
        double zoom = 1.0;
    };

    virtual ~CanvasHost() = default;

    // The widget of the board, for finding its window; may be null.
    virtual QWidget *view() const = 0;

    // A card for the agent is shown and at least 30 % of it lies in the visible board.
    virtual bool isOnScreen(const QString &agentID) const = 0;
    // The board holds the agent's card in a visible window with a width, and has framed its
    // cards once: a flight can start now.
    virtual bool canFly(const QString &agentID) const = 0;
    // The board holds the agent's card and it is not hidden.
    virtual bool shows(const QString &agentID) const = 0;
    // Rebuilds the edge markers of waiting agents (and may clear the waiting notice).
    virtual void refreshMarkers() = 0;

    virtual void fit(bool animated) = 0;
    virtual void fitWhenShown() = 0;
    virtual void arrange() = 0;
    virtual void tidyUp(const QSet<QString> &landing) = 0;
    virtual void fly(const QString &agentID, std::optional<double> zoom, bool focus) = 0;
    virtual void dropFocus() = 0;
    virtual std::optional<Camera> returnCamera() const = 0;
    // Moves the camera, animated, to a spot.
    virtual void go(const Camera &camera) = 0;
    // Where a new card of the project would stand, in board coordinates.
    virtual QRectF newCardFrame(const std::optional<QString> &projectID) const = 0;
    // The card of an agent, or null.
    virtual CardCommands *card(const QString &agentID) const = 0;

    // The current magnification of the board's view.
    virtual double magnification() const = 0;
    // Clamps to the view's range, keeps the visible centre and animates there.
    virtual void zoom(double magnification) = 0;
    // Flies to the agent's shown card at zoom 1, else zooms the whole view to 1.
    virtual void actualSize(const std::optional<QString> &agentID) = 0;
    // Gives the listed agents' cards the preset's size (shells keep theirs) and lays the board out again.
    virtual void resizeCards(const QStringList &agentIDs, boardkit::CardSize::Preset preset) = 0;
    // The same for every visible agent's card.
    virtual void resizeAll(boardkit::CardSize::Preset preset) = 0;

    // A card moved, or its move ended: the links, zones and edge markers follow.
    virtual void cardsMoved() = 0;
    // The board's surface, which takes the keyboard when a card lets it go; may be null.
    virtual QWidget *document() const = 0;
    // The part of the agent's card that takes the keyboard: its terminal, or its page. Null while
    // the card has none to give: no widget yet, a stopped or resting terminal, no page yet.
    virtual QWidget *keyboardPart(const QString &agentID) const = 0;
    // How much higher than their one row the pills laid over the board's foot stand (the waiting
    // pill a row over the others, in a window too narrow for it between them): a card in focus
    // ends above them.
    virtual void setFootOverlap(double points) = 0;
};

// What the agent menu asks of one card.
class CardCommands {
public:
    virtual ~CardCommands() = default;

    virtual void newConversation() = 0;
    virtual void showConversations(bool arrived) = 0;
    // The agent's files on its card; a card far or off screen is flown to first.
    virtual void openFile() = 0;
    // The user picked `face`: the card shows and keeps it, is selected and takes the keyboard.
    virtual void chooseFace(CardFace face) = 0;
    // Opens or closes the card's shell drawer; nothing until cards have one.
    virtual void toggleShell() {}
    // The agent menu the card offers, built afresh for `parent`; none from a card without one.
    virtual QMenu *menu(QWidget *) { return nullptr; }
};

} // namespace corvane
