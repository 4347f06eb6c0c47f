#pragma once

#include "BoardArranger.h"
#include "board/BoardCamera.h"
#include "board/BoardLinks.h"
#include "board/CameraRules.h"
#include "card/StoreCardContext.h"
#include "link/Endpoint.h"
#include "link/Observation.h"
#include "store/BoardLayout.h"
#include "store/BoardState.h"
#include "store/CanvasHost.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

namespace corvane {

class BoardDocument;
class CardNode;
class EdgeMarkers;
class CardWidget;
class Store;

// The board of the main window: every agent of the Store's snapshot as a card
// on a very large document that pans and zooms. It keeps one card per agent
// (hidden while the board's filter leaves it out), lays the cards out, moves
// the camera, focuses one card at a time, marks waiting agents out of sight,
// and answers the Store's board commands. The camera is an origin (the
// document point at the top-left corner) and a zoom.
//
// Only the cards in and near the view have live widgets, children of the
// document placed at their zoomed frames; the board draws the others itself
// from their nodes, and hit-tests and selects them where it draws them. Widgets
// are made and dropped a few per frame once the camera rests, so a zoom over a
// thousand cards never makes a thousand widgets at once. The selected card, the
// focused one and one the pointer holds always have theirs.
class BoardCanvas : public QWidget, public CanvasHost, public CameraView {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 16;
    // The camera counts as moving while its changes come less than this apart (wheel notches and
    // pointer moves come some tens of milliseconds apart).
    static constexpr int kCameraRestMs = 150;
    // At rest, a picture of another size or look is taken again once the card has not painted
    // for this long (a page drawing itself at a new zoom is done); a page's stale picture also
    // once it is this old, while its face keeps changing.
    static constexpr int kPictureQuietMs = 250;
    static constexpr int kPictureAgeMs = 1000;
    // The time a frame may spend taking pictures again.
    static constexpr int kPictureBudgetMs = 4;
    // Widgets made, and dropped, at most per frame.
    static constexpr int kWidgetsPerFrame = 6;
    // Widgets kept at most besides those that must be (the selected, focused or held card): a
    // view of cards drawn large enough to need them holds a few dozen.
    static constexpr int kMostWidgets = 60;

    explicit BoardCanvas(Store &store, QWidget *parent = nullptr);
    ~BoardCanvas() override;

    // ---- CanvasHost ----
    QWidget *view() const override { return const_cast<BoardCanvas *>(this); }
    bool isOnScreen(const QString &agentID) const override;
    bool canFly(const QString &agentID) const override;
    bool shows(const QString &agentID) const override;
    void refreshMarkers() override;
    void fit(bool animated) override;
    void fitWhenShown() override;
    void arrange() override;
    void tidyUp(const QSet<QString> &landing) override;
    void fly(const QString &agentID, std::optional<double> zoom, bool focus) override;
    void dropFocus() override;
    // The camera saved on entering the focus; when that camera showed all the cards, the one
    // that shows them all as they stand now (a tidy-up may have moved them meanwhile).
    std::optional<Camera> returnCamera() const override;
    void go(const Camera &camera) override { m_camera.go(camera); }
    QRectF newCardFrame(const std::optional<QString> &projectID) const override;
    CardCommands *card(const QString &agentID) const override;
    double magnification() const override { return m_zoom; }
    void zoom(double magnification) override;
    void actualSize(const std::optional<QString> &agentID) override;
    void resizeCards(const QStringList &agentIDs, boardkit::CardSize::Preset preset) override;
    void resizeAll(boardkit::CardSize::Preset preset) override;
    void cardsMoved() override;
    QWidget *document() const override;
    QWidget *keyboardPart(const QString &agentID) const override;
    void setFootOverlap(double points) override;

    // ---- CameraView ----
    QPointF cameraOrigin() const override { return m_origin; }
    QSizeF viewSize() const override { return size(); }
    QWidget *tickerView() const override { return const_cast<BoardCanvas *>(this); }
    // Moves the view at once; every change of camera passes here.
    void setCamera(QPointF origin, double zoom) override;

    // ---- The board as the tests and the window see it ----
    // Brings every card in line with the Store; runs by itself whenever what it read changes,
    // but for the agents of a new snapshot, which the card pass takes.
    void sync();
    BoardCamera &camera() { return m_camera; }
    // Every card, with or without a widget.
    const QHash<QString, CardNode *> &cardNodes() const { return m_cards; }
    CardNode *cardNode(const QString &agentID) const { return m_cards.value(agentID); }
    // The live widgets of the cards near the view.
    const QHash<QString, CardWidget *> &widgets() const { return m_widgets; }
    CardWidget *widget(const QString &agentID) const { return m_widgets.value(agentID); }
    bool farShown() const { return m_farShown; }
    bool showingAll() const { return m_showingAll; }
    bool fitted() const { return m_fitted; }
    BoardLayout layoutShown() const { return m_layoutShown; }
    const std::optional<QString> &expandedID() const { return m_expandedID; }
    const EdgeMarkers &markers() const { return *m_markers; }
    // Grows a card to fill the view (focus); from `start` (window coordinates) when given.
    void expand(const QString &agentID, const std::optional<QRectF> &start);
    // Stops the camera, drops the focus and forgets that all cards are shown: the user took over.
    void userMoved();
    // The user drags the board by `delta` screen points: it follows the pointer.
    void panBy(QPointF delta);
    // The user zooms to `zoom` (clamped) about a point of the view, which stays put.
    void zoomAt(QPointF viewPoint, double zoom);
    Store &store() const { return m_store; }
    // The document point under a point of the view.
    QPointF documentPoint(QPointF viewPoint) const { return m_origin + viewPoint / m_zoom; }
    // A card's frame on screen (view coordinates) for a document frame.
    QRectF onScreen(const QRectF &documentFrame) const;
    // How many widgets still wait to be made or dropped (a few are, per frame).
    int pendingWidgets() const { return m_pendingWidgets; }
    // Draws the shown cards without a widget that lie in `area` of the document.
    void drawBareCards(QPainter &painter, const QRect &area);
    // The shown card without a widget drawn at a point of the document, if any.
    std::optional<QString> bareCardAt(QPointF point) const;
    // The widget of a card, made now if it has none.
    CardWidget *liveCard(const QString &agentID);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The parts of the sync.
    // Notes the agents a snapshot changed and has the card pass take them.
    void noteChanged(const QList<BoardState::AgentChange> &changed);
    // Brings in line only the cards of the agents changed since the last pass (and the cards
    // that show a renamed agent's name); a full sync when cards come or go, or when what every
    // card shows (projects, accounts, the runner) changed.
    void syncChanged();
    // Brings one card in line with its agent; returns whether the filter let it in or out.
    bool updateCard(CardNode *card, const Agent &agent, const std::optional<QString> &selected,
                    const QSet<QString> &unseen, double fontSize);
    // Focuses the card a notification or a command asked for, once it exists.
    void takePendingFocus();
    void changeRunner(const std::optional<Endpoint> &endpoint);
    void removeGone(const QList<Agent> &agents, bool &removed);
    CardNode *createCard(const Agent &agent);
    // Lets a card that left go, once its widget (if any) is gone.
    void retire(CardNode *card, CardWidget *view);
    // Widgets: whether a card should have one (`keeping` one it has, with a wider reach), making
    // and dropping them a few per frame, and each alone.
    bool wantsWidget(const CardNode *card, bool keeping) const;
    bool mustHaveWidget(const CardNode *card) const;
    void reviseWidgets();
    CardWidget *makeWidget(CardNode *card);
    void dropWidget(const QString &agentID);
    void redraw();
    // Where a card stands in the document's pixels: both edges rounded, so neighbouring cards
    // keep their gap at every zoom.
    QRect pixelFrame(const CardNode *card) const;
    void placeCard(CardWidget *card) const;
    void placeCards();
    void followMascots();
    // The view and what lies near it: a card there is placed at every step, as its light and
    // mascot reach into the view.
    QRectF nearView() const;
    void viewMoved();
    // While the camera moves, the cards on view show still pictures of themselves and those
    // out of sight stay put; once it has rested a moment they are all placed and live again.
    void thawCards();
    // Takes the stale pictures of cards on view again within one frame's share of time: while
    // the camera moves, those of frozen cards showing one of another look or blown up too far,
    // then a stale one, then those of cards near the view that have none before they come in;
    // at rest, only those of another size or look once the card is quiet (and a page's, which
    // no move may take), so output at rest grabs nothing. What time leaves over is taken at the
    // next frame.
    void refreshPictures();
    // Once per rest, when the widgets near the view are made and the pictures on view were seen
    // to: the memory the move's pictures took and dropped goes back to the system.
    void returnMemoryOnceSettled();

    // Focus and stacking.
    void light(const std::optional<QString> &agentID);
    // While a card fills the view, no other card shows in the strip above it, where its mascot
    // peeks; once the focus ends they show whole again.
    void keepFocusStripClear();
    // The camera that shows every shown card; none without one.
    std::optional<Camera> showingEveryCard() const;
    // How much of the board's top the window lays something over: the title bar's share, and in
    // the tabs layout the project tab strip, which no card in focus or fitted should stand under.
    double topOverlap() const;
    // The view less what lies under the pills at its foot beyond their row.
    QSizeF focusView() const;
    void bringToFront(CardNode *card);
    void reframeSoon();
    // Has a board that missed its first fit (no width, not shown) fit its cards once the loop runs.
    void fitLateSoon();

    // The keyboard monitor.
    bool keyPressed(QKeyEvent *event);
    // A text field or text editor has the keyboard.
    static bool inTextField();

    // Layouts.
    QList<boardkit::BoardCard> cards(const QSet<QString> &keep) const;
    std::vector<std::string> projectOrder() const;
    void arrangeByProject(QSet<QString> keep, const QSet<QString> &landing, bool refit);
    void arrangeByStatus(QSet<QString> keep, const QSet<QString> &landing, bool refit);
    void arrangeInColumns(const QSet<QString> &keep, bool refit);
    void arrangeInGrid(const QSet<QString> &landing, bool refit);
    void apply(const std::vector<boardkit::BoardArranger::Placement> &placements, const QSet<QString> &landing,
               bool refit);
    void storeFrame(const QString &agentID, const QRectF &documentFrame);
    QList<QRectF> shownLayoutFrames() const;

    Store &m_store;
    StoreCardContext m_cardContext{m_store};
    BoardDocument *m_document = nullptr;
    EdgeMarkers *m_markers = nullptr;
    BoardCamera m_camera{*this};
    BoardLayout m_layoutShown;
    QHash<QString, CardNode *> m_cards;
    QHash<QString, CardWidget *> m_widgets;
    QSet<QString> m_filteredOut;
    // Cards that came after the first fit and have not shown yet: their widgets fade in.
    QSet<QString> m_arriving;
    QTimer m_widgetRevision;
    QList<BoardLink> m_links;
    QHash<QString, QColor> m_colors;
    bool m_farShown = false;
    bool m_fitted = false;
    bool m_showingAll = false;
    bool m_pendingFit = false;
    QSize m_lastSize;
    QTimer m_reframe;
    QTimer m_cameraRest; // runs from each camera change until the camera has rested
    QTimer m_pictureRefresh;
    bool m_cameraMoving = false;
    bool m_memoryToReturn = false;
    int m_stackOrder = 0;
    std::optional<Endpoint> m_currentEndpoint;
    std::optional<Camera> m_returnCamera;
    bool m_returnShowsAll = false;
    std::optional<QString> m_expandedID;
    double m_footOverlap = 0;
    QPointF m_origin;
    double m_zoom = 1.0;
    int m_pendingWidgets = 0;
    bool m_redrawQueued = false;
    UpdateTracker m_inputs;
    // What snapshots changed since the last pass: the agents, those whose shown name changed
    // (their children's cards show it), whether agents came or went, and whether what the board
    // draws among the cards (frames, links, colours, zones, marks) may have changed.
    QSet<QString> m_changed;
    QSet<QString> m_renamed;
    bool m_cameOrWent = false;
    bool m_drawingChanged = false;
    bool m_changedQueued = false;
    // The projects and accounts of the last full sync: every card may show them.
    QList<Project> m_projectsShown;
    QList<Account> m_accountsShown;
};

} // namespace corvane
