#pragma once

#include "BoardSpace.h"
#include "card/CardDecoration.h"
#include "card/CardHalo.h"
#include "card/CardSite.h"
#include "card/CardStill.h"
#include "card/FarAction.h"
#include "card/NodeHeader.h"
#include "card/NodeModel.h"
#include "link/Endpoint.h"
#include "store/CanvasHost.h"
#include "store/CardFace.h"

#include <QEasingCurve>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace corvane {

class CardActions;
class CardHalo;
class CardVeil;
class ClickTarget;
class ConversationFace;
class CorvaneTerminal;
class DragStrip;
class GhostButton;
class PeekingMascot;
class PillSwitch;
class QuickChip;
class RestingShell;
class ResizeGrip;
class ResumeOverlay;
class Shield;
class Store;
class TerminalConnection;

// One agent's card on the board. The board places the widget at the card's zoomed frame
// (`frame()` in document coordinates, `setZoom` for the scale) and the card paints its body,
// header and far summary through a scaled painter; its terminal face keeps its columns and
// rows at every zoom. Ring and glow are drawn by a sibling widget just under the card, so
// they may reach outside it without taking the neighbours' clicks.
//
// The runner's snapshot owns the card's frame except while the card is grabbed (settling,
// dragged, resized) or expanded (snapshots then move only `home`).
class NodeView : public QWidget, public CardSite {
    Q_OBJECT

public:
    // Board coordinates are the runner's frames shifted by this on both axes.
    static constexpr double kOrigin = boardkit::BoardSpace::origin;
    static constexpr double kHeaderHeight = 46;
    // A shell card at most this high rests: it shows its folder instead of its terminal.
    static constexpr double kRestingHeight = 112;
    // After a settle, snapshots leave the frame alone this long.
    static constexpr int kGrabHoldMs = 400;

    NodeView(const Agent &agent, Endpoint endpoint, Store &store, CanvasHost &host, QWidget *parent = nullptr);
    ~NodeView() override;

    const QString &id() const { return m_id; }
    NodeModel &model() override { return m_model; }
    const NodeModel &model() const override { return m_model; }
    Store &store() const { return m_store; }
    CanvasHost &host() const { return m_host; }
    const Endpoint &endpoint() const override { return m_endpoint; }
    CorvaneTerminal *terminal() const override { return m_terminal; }
    // What the card does when the user acts on it; also the Store's commands for this card.
    CardActions *actions() const { return m_actions; }
    TerminalConnection &connection() const { return *m_connection; }

    // ---- Snapshots ----
    // Applies one snapshot: `selected` is the Store's selection, `fontSize` the terminal
    // font setting, `fresh` whether the agent has an unseen result.
    void update(const Agent &agent, const std::optional<Account> &account, const std::optional<Project> &project,
                bool selected, double fontSize, bool fresh);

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

    // Runner frame (x, y, w, h) ↔ document frame.
    static QRectF documentFrame(const Agent &agent);
    static QRectF runnerFrame(const QRectF &document);

    // ---- Motion ----
    void arrive();
    // Fades out and closes; closes at once when the card is in no window.
    void leave();
    // Releases the streams and removes the card from the board.
    void close();
    // Grows the card to `target` (focus); from `start` when given.
    void expand(const QRectF &target, const std::optional<QRectF> &start);
    // Moves and resizes; the latest move wins.
    void move(const QRectF &target, int durationMs, const QEasingCurve &curve);
    // Moves to `target` and stores it with the runner; snapshots leave the frame alone for a while.
    void settle(const QRectF &target, bool animated, bool slow) override;
    // Enlarges a resting shell to a normal card.
    void wake(bool animated);

    // ---- Selection and keyboard ----
    // Marks the agent seen and selects it.
    void activate() override;
    // Gives the keyboard to the body (the terminal, or the visual face) when the card may take it.
    void focusBody() override;

    // ---- Faces ----
    CardFace face() const override { return m_face; }
    void showFace(CardFace face) override;
    bool isLive() const override { return m_live; }

    // ---- Zoom and presentation (the board's camera) ----
    // The painting scale: widget pixels per document point.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // Sets the widget geometry and the zoom of one camera step together, laying out once.
    void place(const QRect &geometry, double zoom);
    // The far presentation below the far zoom; `tiny` when the card is very small on screen.
    void setZoomedOut(bool far, bool tiny);
    bool isZoomedOut() const override { return m_zoomedOut; }
    // Dims the card under the board-coloured veil while another card has the focus.
    void dim(bool dimmed, bool animated);
    // Keeps the card, its light and its mascot from showing within `area` (in the board's
    // coordinates, where the card is placed); an empty area lets them show everywhere again.
    void keepOut(const QRect &area);
    bool isDimmed() const { return m_veilTarget > 0; }
    // How often the far summary redraws by itself while it is on screen; 0 when it does not.
    int refreshMs() const { return m_clock.isActive() ? m_clock.interval() : 0; }
    // While the board's camera moves, the card shows one picture of itself scaled to its frame
    // instead of laying out and painting itself and its parts at every step; the picture is
    // taken again when the presentation changes or it would be blown up too far. `thaw` lays
    // the card out and paints it live again, with what its terminal took in meanwhile. The
    // parts keep the focus and take input all along.
    //
    // The picture is kept after a thaw: `freeze` lets the kept one stand in when it still fits
    // the card's look and size, even a stale one (the card painted since), which the board
    // takes again over the next frames or in a quiet moment with `retakePicture`. A card frozen
    // out of sight (only its light shows) takes no picture until it is `seen`.
    void freeze(bool seen = true);
    void thaw();
    bool isFrozen() const;
    bool pictureStale() const;
    qint64 pictureAgeMs() const;
    // Milliseconds since the card last painted live.
    qint64 quietMs() const;
    // The kept picture shows the card in its present look and size; it may be stale.
    bool pictureMatches() const;
    // A picture may be taken now: the card is on view and not moving on its own.
    bool canTakePicture() const;
    // The kept picture may stand in for the card as it is now, shown `width` pixels wide (its
    // present width unless given): freezing costs nothing. A fresh one, besides, shows nothing
    // that changed since. A card showing its page lets only a fresh one stand in.
    bool pictureFits(std::optional<int> width = std::nullopt) const;
    bool hasFreshPicture() const;
    void retakePicture();
    // Drops the kept picture of a live card (one out of sight).
    void forgetPicture();

    // ---- Stacking (set by the board when it orders the cards) ----
    int stackOrder() const { return m_stackOrder; }
    void setStackOrder(int order) { m_stackOrder = order; }
    bool onTop() const { return m_onTop; }
    void setOnTop(bool onTop) { m_onTop = onTop; }

    // ---- Layout ----
    void layoutControls();
    void layoutBody() override;
    bool showsQuickKeys() const;
    bool goingToRest() const;
    // The terminal face is the body on view: not far, not resting, not the conversation face.
    bool showsTerminal() const;
    // The conversation page is the body on view.
    bool showsPage() const;

    // ---- What the card's actions reach ----
    bool headerSeen() const override;
    void setShieldShown(bool shown) override;
    bool performOnPage(const QString &action) override;
    // The runner's page for the agent; null until the card first shows its visual face.
    ConversationFace *conversation() const { return m_visual; }
    QWidget *surface() const override { return const_cast<NodeView *>(this); }
    QWidget *shield() const override;
    // A rectangle in card points as the widget's own pixels at the present zoom.
    QRect toWidget(const QRectF &cardRect) const override;

    // ---- Look ----
    // Terminal cards are painted dark; conversation cards follow the card-look setting.
    bool terminalLook() const;
    // Whether the card paints itself dark: terminal cards always, others after the card-look
    // setting or else the window.
    bool paintsDark() const;
    // Ring and glow after the agent's state.
    void refreshLook();
    // The light beside the card (ring and glow); null until the card is on a board.
    CardHalo *halo() const { return m_halo; }
    // The mascot peeking over the card's top edge; null until the card is on a board.
    PeekingMascot *peek() const;

signals:
    // The document frame changed (also at every step of a move): the board places the widget again.
    void frameChanged();
    // A move ended (or jumped): the board redraws links, zones and edge markers.
    void moveEnded();
    // The card painted after its picture was taken.
    void pictureStaled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool event(QEvent *event) override;

private:
    void applyFrame(const QRectF &frame);
    void followParent();
    void followGeometry();
    void followStacking();
    // The card's rounded ground and border, drawn in widget pixels from shared corner pictures.
    int cornerInset() const;
    void paintGround(QPainter &painter, const QColor &ground) const;
    void paintBorder(QPainter &painter, const QColor &line) const;
    // Ground, header or far summary, and border, in widget pixels.
    void paintDecoration(QPainter &painter);
    void scheduleClock();
    // Lets the parts paint, or not while the card's picture stands for them (the veil always).
    void setPartsPainting(bool painting);
    void takePicture();
    // Lays the parts out at the present size and lets them paint again, the camera still moving
    // unless `resting`.
    void liven(bool resting = false);
    CardStill::Look stillLook() const;
    void buildControls();
    void layoutFarActions();
    void placeChildren();
    void showBody();
    void attachLiveness();
    bool resting() const;

    QString m_id;
    NodeModel m_model;
    Store &m_store;
    CanvasHost &m_host;
    Endpoint m_endpoint;
    CorvaneTerminal *m_terminal = nullptr;
    std::unique_ptr<TerminalConnection> m_connection;
    ConversationFace *m_visual = nullptr;
    GhostButton *m_moreButton = nullptr;
    GhostButton *m_searchButton = nullptr;
    GhostButton *m_filesButton = nullptr;
    PillSwitch *m_faceSwitch = nullptr;
    Shield *m_shield = nullptr;
    DragStrip *m_strip = nullptr;
    ResizeGrip *m_grip = nullptr;
    ClickTarget *m_faceTarget = nullptr;
    std::array<ClickTarget *, 2> m_farTargets{};
    QList<FarAction> m_farActions;
    ResumeOverlay *m_overlay = nullptr;
    RestingShell *m_rest = nullptr;
    QList<QuickChip *> m_quickChips;
    CardActions *m_actions = nullptr;
    QPointer<CardHalo> m_halo;
    QPointer<PeekingMascot> m_peek;
    CardVeil *m_veilView = nullptr;
    CardStill *m_still = nullptr;
    QList<QPointer<QWidget>> m_opaqueParts; // opaque parts that claim nothing while frozen
    CardDecoration m_decoration{this};
    QList<NodeHeader::Tip> m_tips;
    QTimer m_clock;
    // The left edge of the header's controls, in card points.
    double m_controlsLeft = 0;
    bool m_paletteSet = false;
    bool m_paletteDark = false;

    QRectF m_frame;
    double m_zoom = 1.0;
    CardFace m_face = CardFace::terminal;
    bool m_zoomedOut = false;
    bool m_live = false;
    double m_fontSize = 0;
    bool m_updatedOnce = false;
    bool m_flashPending = false;
    std::optional<QRectF> m_home;
    std::optional<QRectF> m_settleTarget;
    std::optional<QSizeF> m_bodySizeDuringMove;
    int m_stackOrder = 0;
    bool m_onTop = false;
    qreal m_veilTarget = 0;
    QVariantAnimation m_move;
};

} // namespace corvane
