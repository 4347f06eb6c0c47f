#pragma once

#include "store/CardFace.h"

#include <QRectF>

#include <optional>

namespace corvane {

class NodeModel;

// What the card's actions need of the card itself, with or without a widget: its model, its
// state, its frame and the moves of it. The card (`CardNode`) implements it; what needs the
// live widget is its `WidgetSite`. Frames are in board coordinates (points at zoom 1).
class CardSite {
public:
    virtual ~CardSite() = default;

    // The agent, its selection, the header's frames and the renaming flag.
    virtual NodeModel &model() = 0;
    virtual const NodeModel &model() const = 0;
    // The agent's process runs.
    virtual bool isLive() const = 0;
    virtual CardFace face() const = 0;
    // The board is zoomed out to the far presentation.
    virtual bool isZoomedOut() const = 0;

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
    // Ends a drag or resize without storing it: the card moves back to the frame its agent's
    // last snapshot gives, and snapshots own its frame again.
    virtual void putBack() = 0;

    // Marks the agent seen and selects it.
    virtual void activate() = 0;
};

} // namespace corvane
