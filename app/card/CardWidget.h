#pragma once

#include "card/CardHalo.h"
#include "card/CardNode.h"
#include "card/CardRing.h"
#include "card/CardStill.h"
#include "card/FarAction.h"
#include "card/NodeHeader.h"
#include "card/NodeModel.h"
#include "card/WidgetSite.h"
#include "link/Endpoint.h"
#include "store/CanvasHost.h"
#include "store/CardFace.h"

#include <QPointer>
#include <QRectF>
#include <QTimer>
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

// The live widget of one agent's card near the view (`CardNode` is the card itself). The board
// places it at the card's zoomed frame (`setZoom` for the scale); it draws the card's own
// drawing under its parts (terminal or conversation face, controls, overlays) and takes the
// card's input. Its terminal face keeps its columns and rows at every zoom. Glow and ring are
// drawn by sibling widgets, the glow under every card and the ring just over this one, so they
// may reach outside it without taking the neighbours' clicks.
class CardWidget : public QWidget, public WidgetSite {
    Q_OBJECT

public:
    static constexpr double kHeaderHeight = CardNode::kHeaderHeight;

    // The card's widget, for as long as it lives (the board drops it when the card goes far from
    // the view; the node stays).
    CardWidget(CardNode &node, Store &store, Endpoint endpoint, CanvasHost &host, QWidget *parent = nullptr);
    ~CardWidget() override;

    CardNode &node() const { return m_node; }
    const QString &id() const { return m_node.id(); }
    NodeModel &model() { return m_node.model(); }
    const NodeModel &model() const { return m_node.model(); }
    Store &store() const { return m_store; }
    CanvasHost &host() const { return m_host; }
    const Endpoint &endpoint() const override { return m_endpoint; }
    CorvaneTerminal *terminal() const override { return m_terminal; }
    // What the card does when the user acts on it: the node's actions, which this widget
    // attaches to while it lives.
    CardActions *actions() const;
    TerminalConnection &connection() const { return *m_connection; }

    // ---- Snapshots ----
    // Shows what the last snapshot wrote into the node; `fontSize` is the terminal font setting.
    void refresh(double fontSize);

    // ---- Frame (the node's, in document coordinates) ----
    QRectF frame() const { return m_node.frame(); }
    void setFrame(const QRectF &frame) { m_node.setFrame(frame); }
    const std::optional<QRectF> &home() const { return m_node.home(); }
    void setHome(std::optional<QRectF> home) { m_node.setHome(std::move(home)); }
    const std::optional<QRectF> &settleTarget() const { return m_node.settleTarget(); }
    void settle(const QRectF &target, bool animated, bool slow) { m_node.settle(target, animated, slow); }

    // ---- Motion ----
    void arrive();
    // Fades out and closes; closes at once when the card is in no window.
    void leave();
    // Releases the streams and removes the widget from the board.
    void close();
    // Enlarges a resting shell to a normal card.
    void wake(bool animated);

    // ---- Selection and keyboard ----
    // Marks the agent seen and selects it.
    void activate() { m_node.activate(); }
    // Its body (the terminal, or the visual face) takes the keyboard as soon as it can.
    void focusBody() override;
    // The part that takes the keyboard: the terminal of a live, awake card, or the page of a card
    // showing it. Null while it has none.
    QWidget *keyboardPart() const;

    // ---- Faces ----
    CardFace face() const { return m_face; }
    void showFace(CardFace face) override;
    bool isLive() const { return m_live; }

    // ---- Zoom and presentation (the board's camera) ----
    // The painting scale: widget pixels per document point.
    double zoom() const override { return m_zoom; }
    void setZoom(double zoom);
    // Sets the widget geometry and the zoom of one camera step together, laying out once.
    void place(const QRect &geometry, double zoom);
    // The far presentation below the far zoom; `tiny` when the card is very small on screen.
    void setZoomedOut(bool far, bool tiny);
    bool isZoomedOut() const { return m_zoomedOut; }
    // Dims the card under the board-coloured veil while another card has the focus.
    void dim(bool dimmed, bool animated);
    // Keeps the card, its light and its mascot from showing within `area` (in the board's
    // coordinates, where the card is placed); an empty area lets them show everywhere again.
    void keepOut(const QRect &area);
    bool isDimmed() const { return m_veilTarget > 0; }
    // While the board's camera moves, the card shows one picture of itself scaled to its frame
    // instead of laying out and painting itself and its parts at every step; when the
    // presentation changes or the picture is blown up too far, it stands in until the board
    // takes it again with `retakePicture`, a few cards a frame. `thaw` lays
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
    bool hasPicture() const;
    // The card thawed since its picture was taken.
    bool thawedSincePicture() const { return m_thawedSincePicture; }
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

    // ---- Layout ----
    void layoutControls();
    void layoutBody() override;
    bool showsQuickKeys() const;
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
    QWidget *surface() const override { return const_cast<CardWidget *>(this); }
    QWidget *shield() const override;
    // A rectangle in card points as the widget's own pixels at the present zoom.
    QRect toWidget(const QRectF &cardRect) const override;

    // ---- Look ----
    // Ring and glow after the agent's state.
    void refreshLook();
    // The card's light and ring, after its status, result and selection.
    void refreshLight();
    // The light beside the card (ring and glow); null until the card is on a board.
    // Re-stacks the mascot when the card that covers its place changed: after other cards moved.
    void followMascotCover();
    CardHalo *halo() const { return m_halo; }
    CardRing *ring() const { return m_ring; }
    // The mascot peeking over the card's top edge; null until the card is on a board.
    PeekingMascot *peek() const;

signals:
    // The document frame changed (also at every step of a move) and the card followed it: the
    // board places the widget again.
    void frameChanged();
    // The card painted after its picture was taken.
    void pictureStaled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The node's frame changed.
    void followFrame(bool resized);
    void followParent();
    void followGeometry();
    void followStacking();
    // Its glow, ring and peeking mascot live beside it on the board: shown and hidden with it.
    void showCompanions(bool shown);
    CardWidget *mascotCover() const;
    void followMascotStacking();
    // Lets the parts paint, or not while the card's picture stands for them (the veil always).
    void setPartsPainting(bool painting);
    void takePicture();
    // Covers the card with its picture, its parts painting nothing meanwhile.
    void standStill();
    // Freezes a card just laid out live for a new presentation: the picture it had stands in,
    // if it was `seen` and may be taken again while the camera moves.
    void refreezeOverPicture(bool seen);
    // Lays the parts out at the present size and lets them paint again, the camera still moving
    // unless `resting`.
    void liven(bool resting = false);
    CardStill::Look stillLook() const;
    void buildControls();
    // The buttons a far card shows on itself now.
    QList<FarAction> farActions() const;
    void layoutFarActions();
    void placeChildren();
    void showBody();
    // The open shell drawer's height in card points at the present body size; 0 when none shows.
    double drawerHeight() const;
    // The body around a terminal shown in reverse takes its light ground.
    void followTerminalGround();
    void attachLiveness();
    // The board the card lies on, or the widget itself while it is on none: the card's look
    // follows its palette.
    const QWidget *board() const;

    CardNode &m_node;
    NodeModel &m_model;
    Store &m_store;
    CanvasHost &m_host;
    Endpoint m_endpoint;
    CorvaneTerminal *m_terminal = nullptr;
    // The body above the quick keys and the shell drawer, in card points: the terminal with
    // its padding.
    QRectF m_terminalBand;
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
    QPointer<CardActions> m_actions;
    QPointer<QWidget> m_board; // the parent it watches for a new look
    QPointer<CardHalo> m_halo;
    QPointer<CardRing> m_ring;
    QPointer<PeekingMascot> m_peek;
    // The card the mascot stands over to be seen; none while it stands under every card.
    QPointer<CardWidget> m_peekCover;
    CardVeil *m_veilView = nullptr;
    CardStill *m_still = nullptr;
    QList<QPointer<QWidget>> m_opaqueParts; // opaque parts that claim nothing while frozen
    bool m_thawedSincePicture = false;
    // The left edge of the header's controls, in card points.
    bool m_paletteSet = false;
    bool m_paletteDark = false;

    double m_zoom = 1.0;
    CardFace m_face = CardFace::terminal;
    bool m_zoomedOut = false;
    bool m_live = false;
    double m_fontSize = 0;
    // The selection this widget last showed.
    bool m_shownSelected = false;
    qreal m_veilTarget = 0;
};

} // namespace corvane
