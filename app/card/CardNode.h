#pragma once

#include "BoardSpace.h"
#include "card/CardDecoration.h"
#include "card/CardGeometry.h"
#include "card/CardSite.h"
#include "card/NodeHeader.h"
#include "card/NodeModel.h"

#include <QColor>
#include <QEasingCurve>
#include <QObject>
#include <QRectF>
#include <QTimer>
#include <QVariantAnimation>

#include <QCoroTask>

#include <optional>

class QPainter;
class QWidget;

namespace corvane {

class CardActions;
class CardContext;

// One agent's card on the board as it is without a widget: its model, its frame and the moves
// of it, and its own drawing (ground, header or far summary, border) at any zoom. The board
// keeps one for every agent and draws it itself while it is far from the view; a card in or
// near the view also has a live widget (`CardWidget`) that shows its faces, takes input and draws
// the card through this.
//
// The runner's snapshot owns the card's frame except while the card is grabbed (settling,
// dragged, resized) or expanded (snapshots then move only `home`).
class CardNode : public QObject, public CardSite {
    Q_OBJECT

public:
    // Board coordinates are the runner's frames shifted by this on both axes.
    static constexpr double kOrigin = boardkit::BoardSpace::origin;
    static constexpr double kHeaderHeight = 46;
    // A shell card at most this high rests: it shows its folder instead of its terminal.
    static constexpr double kRestingHeight = 112;
    // After a settle, snapshots leave the frame alone this long.
    static constexpr int kGrabHoldMs = 400;

    CardNode(const Agent &agent, CardContext &context, QObject *parent = nullptr);

    const QString &id() const { return m_id; }
    // What the card does on a command or the user's acts, with or without a widget; set once by
    // whoever made the card.
    CardActions *actions() const { return m_actions; }
    void setActions(CardActions *actions) { m_actions = actions; }
    NodeModel &model() override { return m_model; }
    const NodeModel &model() const override { return m_model; }

    // ---- State ----
    bool isLive() const override;
    CardFace face() const override { return m_model.face(); }
    bool isZoomedOut() const override { return m_model.far(); }
    // Marks the agent seen and selects it.
    void activate() override;

    // ---- Snapshots ----
    // Applies one snapshot: `selected` is the Store's selection, `fresh` whether the agent has
    // an unseen result.
    void update(const Agent &agent, const std::optional<Account> &account, const std::optional<Project> &project,
                bool selected, bool fresh);
    // Whether the agent's result became unseen since the last call (the card's light flashes).
    bool takeFlash() { return std::exchange(m_flashPending, false); }

    // ---- Frame (document coordinates) ----
    QRectF frame() const override { return m_frame; }
    // Sets the frame at once, without telling the runner.
    void setFrame(const QRectF &frame) override;
    // The frame to return to while expanded; none otherwise. The board clears it before it
    // collapses the card with `move` to it.
    const std::optional<QRectF> &home() const override { return m_home; }
    void setHome(std::optional<QRectF> home) override;
    bool isExpanded() const { return m_home.has_value(); }
    // Where the running move goes; none when none runs.
    const std::optional<QRectF> &settleTarget() const override { return m_settleTarget; }
    // The frame the board arranges by: home while expanded, else the move's target, else the frame.
    QRectF layoutFrame() const;
    bool isGrabbed() const { return m_model.grab().holds(); }
    // The size the body is laid out at: while a move resizes the card, the larger of its ends.
    QSizeF bodySize() const { return m_bodySizeDuringMove.value_or(m_frame.size()); }
    // The room the header leaves for the card's controls at its present width (the model's
    // `reserved` and `narrow`, kept with or without a widget).
    CardGeometry::HeaderRoom headerRoom() const;
    // The face switch's labels: the header leaves room for it before the widget makes one.
    static QStringList faceLabels();
    // A shell card at most `kRestingHeight` high rests; one moving to such a height goes to rest.
    bool resting() const;
    bool goingToRest() const;

    // Runner frame (x, y, w, h) ↔ document frame.
    static QRectF documentFrame(const Agent &agent);
    static QRectF runnerFrame(const QRectF &document);

    // ---- Motion ----
    // Grows the card to `target` (focus); from `start` when given.
    void expand(const QRectF &target, const std::optional<QRectF> &start);
    // Moves and resizes; the latest move wins.
    void move(const QRectF &target, int durationMs, const QEasingCurve &curve);
    // Moves to `target` and stores it with the runner; snapshots leave the frame alone for a while.
    void settle(const QRectF &target, bool animated, bool slow) override;
    void putBack() override;
    // Stops moving and redrawing (the agent left).
    void stop();

    // ---- Drawing ----
    // Terminal cards are painted dark; conversation cards follow the card-look setting.
    bool terminalLook() const;
    // Whether the card paints itself dark: terminal cards always, others after the card-look
    // setting or else `board`'s palette.
    bool paintsDark(const QWidget *board) const;
    // Draws `area` of the card shown `size` pixels large at `zoom` (pixels per document point),
    // from a picture kept at that size.
    void draw(QPainter &painter, QSize size, qreal ratio, const QRect &area, double zoom, bool dark);
    // Draws the kept picture stretched over `target`, when one is near that size.
    bool drawStretched(QPainter &painter, const QRect &target) const
    {
        return m_drawing.drawStretched(painter, target);
    }
    // The picture is drawn again at the next paint; `drawingChanged` asks for it.
    void redraw() { m_drawing.redraw(); }
    // Frees the picture of a card out of sight.
    void dropDrawing() { m_drawing.drop(); }
    // A part of the body, in card points, painted in a colour of its own under everything else
    // of the card: the ground of a terminal whose screen is shown in reverse, around it.
    struct BodyGround {
        QRectF area;
        QColor color;
        bool operator==(const BodyGround &) const = default;
    };
    void setBodyGround(const std::optional<BodyGround> &ground);
    // Where the last drawn header shows a tooltip, in card points.
    const QList<NodeHeader::Tip> &tips() const { return m_tips; }
    // How often the far summary redraws by itself while it is on screen; 0 when it does not.
    int refreshMs() const { return m_clock.isActive() ? m_clock.interval() : 0; }

    // ---- Stacking (set by the board when it orders the cards) ----
    int stackOrder() const { return m_stackOrder; }
    void setStackOrder(int order) { m_stackOrder = order; }
    bool onTop() const { return m_onTop; }
    void setOnTop(bool onTop) { m_onTop = onTop; }

signals:
    // The document frame changed (also at every step of a move).
    void frameChanged(bool resized);
    // A move ended (or jumped): the board redraws links, zones and edge markers.
    void moveEnded();
    // The size the body is laid out at changed, or the home came or went.
    void layoutChanged();
    // The card's own drawing changed: whoever shows the card paints it again.
    void drawingChanged();

private:
    void applyFrame(const QRectF &frame);
    // Stores the frame of the settle of `turn` with the runner.
    QCoro::Task<> store(QRectF target, int turn);
    void followWidth();
    void paintDrawing(QPainter &painter, QSize size, double zoom, bool dark);
    void scheduleClock();

    QString m_id;
    NodeModel m_model;
    CardActions *m_actions = nullptr;
    CardContext &m_context;
    QRectF m_frame;
    std::optional<QRectF> m_home;
    std::optional<QRectF> m_settleTarget;
    std::optional<QSizeF> m_bodySizeDuringMove;
    QVariantAnimation m_move;
    CardDecoration m_drawing;
    QList<NodeHeader::Tip> m_tips;
    std::optional<BodyGround> m_bodyGround;
    QTimer m_clock;
    bool m_updatedOnce = false;
    bool m_flashPending = false;
    int m_stackOrder = 0;
    bool m_onTop = false;
};

} // namespace corvane
