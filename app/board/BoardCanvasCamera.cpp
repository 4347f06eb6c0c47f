// The canvas host's camera operations: moving at once, fitting, flying and zooming.
#include "board/BoardCanvas.h"

#include "board/BoardDocument.h"
#include "board/EdgeMarkers.h"
#include "board/ProjectTabs.h"
#include "card/CardHalo.h"
#include "card/CardNode.h"
#include "card/CardWidget.h"
#include "platform/FreedMemory.h"
#include "store/Store.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace corvane {

void BoardCanvas::setCamera(QPointF origin, double zoom)
{
    const double z = std::abs(zoom - m_zoom) > 0.0001 ? std::clamp(zoom, CameraRules::minZoom, CameraRules::maxZoom)
                                                      : m_zoom;
    if (origin == m_origin && z == m_zoom)
        return;
    // A change soon after another is a camera in motion: the cards on view stand still as
    // pictures until it rests. A single jump (a fit, a restored camera) takes no pictures:
    // cards holding one that fits stand still, the others paint live.
    m_cameraMoving = m_cameraRest.isActive();
    m_cameraRest.start();
    m_origin = origin;
    m_zoom = z;
    viewMoved();
}

void BoardCanvas::thawCards()
{
    m_cameraMoving = false;
    for (CardWidget *card : std::as_const(m_widgets))
        card->thaw();
    // Cards left where they were while out of the view take their places now.
    viewMoved();
    const QRectF view(rect());
    for (CardWidget *card : std::as_const(m_widgets))
        if (card->isHidden() || !onScreen(card->frame()).intersects(view))
            card->forgetPicture();
    for (CardNode *card : std::as_const(m_cards))
        if (!m_widgets.contains(card->id()) && !onScreen(card->frame()).intersects(view))
            card->dropDrawing();
    // Thawed cards paint live at the new zoom; their pictures are taken again once that is done.
    m_pictureRefresh.start(kPictureQuietMs);
    m_memoryToReturn = true;
    reviseWidgets();
    m_document->update();
}

void BoardCanvas::refreshPictures()
{
    // Within a move (its first jump too) the frozen cards' pictures are taken again, at rest the
    // live cards'.
    const bool moving = m_cameraRest.isActive();
    QElapsedTimer spent;
    spent.start();
    const QRectF view(rect());
    // When the next picture comes of age, or at the next frame when time ran out.
    std::optional<qint64> next;
    const QRectF near = nearView();
    // Within a move, pictures standing in for another look or blown up too far come first, then
    // those only stale, then those of cards about to come into view, which have none yet:
    // cards that come in together would otherwise all be taken in the frame they do.
    const auto rank = [&](const CardWidget *card) {
        if (!onScreen(card->frame()).intersects(view))
            return 2;
        return card->pictureFits() ? 1 : 0;
    };
    QList<CardWidget *> cards = m_widgets.values();
    if (moving)
        std::stable_sort(cards.begin(), cards.end(),
                         [&](const CardWidget *a, const CardWidget *b) { return rank(a) < rank(b); });
    for (CardWidget *card : std::as_const(cards)) {
        const QRectF frame = onScreen(card->frame());
        const bool seen = frame.intersects(view);
        const bool wanted = seen ? card->pictureStale() || (moving && !card->pictureFits())
                                 : moving && !card->hasPicture() && frame.intersects(near);
        if (!card->canTakePicture() || !wanted || card->isFrozen() != moving)
            continue;
        // A page draws only what the window shows of it: one mostly out of sight is left blank
        // in a picture, and is taken when a move starts, as it is drawn then.
        if (card->showsPage() && EdgeMark::visibleShare(frame, view) < 0.5)
            continue;
        if (!moving) {
            // At rest a card whose picture still has its size and look keeps it, stale or not: the
            // next move takes it in its first steps, so a busy card costs nothing while the camera
            // rests. One taken during the move before is stale by the thaw's own paint, if by
            // nothing else: it is taken once the card is quiet. A page cannot be taken during a
            // move, so its picture is taken here.
            const bool page = card->showsPage();
            if (!page && card->pictureMatches() && !card->thawedSincePicture())
                continue;
            // A card that still paints is left until it is quiet, a page also until its picture
            // is old (one that keeps changing).
            const qint64 quiet = kPictureQuietMs - card->quietMs();
            if (const qint64 wait = page ? std::min(quiet, kPictureAgeMs - card->pictureAgeMs()) : quiet; wait > 0) {
                next = std::min(next.value_or(wait), wait);
                continue;
            }
        }
        if (spent.elapsed() >= kPictureBudgetMs) {
            next = kFrameMs;
            break;
        }
        card->retakePicture();
    }
    // Cards that keep painting may keep this going for long: the memory goes back after the
    // first pass at rest.
    returnMemoryOnceSettled();
    if (next)
        m_pictureRefresh.start(int(std::max<qint64>(*next, kFrameMs)));
}

void BoardCanvas::returnMemoryOnceSettled()
{
    if (!m_memoryToReturn || m_cameraRest.isActive() || m_pendingWidgets > 0 || m_pictureRefresh.isActive())
        return;
    m_memoryToReturn = false;
    platform::returnFreedMemory();
}

QRectF BoardCanvas::nearView() const
{
    // A card's light and mascot reach out of its frame.
    const double reach = 2 * CardHalo::kReach * m_zoom;
    return QRectF(rect()).adjusted(-reach, -reach, reach, reach);
}

void BoardCanvas::viewMoved()
{
    m_document->setCamera(m_origin, m_zoom);
    if (std::abs(m_store.zoom.peek() - m_zoom) > 0.001)
        m_store.setZoom(m_zoom);

    m_farShown = CameraRules::farShown(m_farShown, m_zoom);
    const QRectF view(rect());
    const QRectF near = nearView();
    // The camera changed just now (rather than the cards thawing once it rested).
    const bool stepped = m_cameraRest.isActive();
    for (CardNode *card : std::as_const(m_cards)) {
        if (m_widgets.contains(card->id()))
            continue;
        card->model().setFar(m_farShown);
        card->model().setTiny(CameraRules::tiny(card->layoutFrame().width(), m_zoom));
    }
    for (CardWidget *card : std::as_const(m_widgets)) {
        const QRectF frame = onScreen(card->frame());
        // A card out of sight before and after the step stays where it is, out of sight, until
        // the camera rests.
        if (stepped && !frame.intersects(near) && !QRectF(card->geometry()).intersects(near))
            continue;
        card->setZoomedOut(m_farShown, CameraRules::tiny(card->node().layoutFrame().width(), m_zoom));
        // A card out of sight whose light reaches into the view is placed, but frozen without a
        // picture: laid out live, its parts would take the new zoom (a page grabs a still of its own).
        const bool seen = frame.intersects(view);
        // Frozen before it is placed when nothing needs taking, from a single jump on: a kept
        // picture stands in, a stale one until it is taken again below.
        if (stepped && (!seen || card->pictureFits(qRound(frame.width()))))
            card->freeze(seen);
        placeCard(card);
        // Placed first, so a card's picture is taken at the size it is shown at.
        if (m_cameraMoving)
            card->freeze(seen);
    }
    // Frozen cards with stale pictures: a few are taken again at each step.
    if (stepped)
        refreshPictures();
    if (m_expandedID)
        keepFocusStripClear();
    refreshMarkers();
}

void BoardCanvas::panBy(QPointF delta)
{
    m_showingAll = false;
    if (m_expandedID)
        dropFocus();
    setCamera(m_origin - delta / m_zoom, m_zoom);
}

void BoardCanvas::zoomAt(QPointF viewPoint, double zoom)
{
    const QPointF anchor = documentPoint(viewPoint);
    const double z = std::clamp(zoom, CameraRules::minZoom, CameraRules::maxZoom);
    setCamera(anchor - viewPoint / z, z);
}

void BoardCanvas::fit(bool animated)
{
    dropFocus();
    const std::optional<Camera> spot = showingEveryCard();
    if (!spot)
        return;
    if (animated) {
        m_camera.go(*spot);
    } else {
        m_camera.stop();
        setCamera(spot->origin, spot->zoom);
    }
    m_showingAll = true;
}

std::optional<CanvasHost::Camera> BoardCanvas::showingEveryCard() const
{
    const QList<QRectF> frames = shownLayoutFrames();
    if (frames.isEmpty())
        return std::nullopt;
    QRectF bounds;
    for (const QRectF &frame : frames)
        bounds = bounds.isNull() ? frame : bounds.united(frame);
    return CameraRules::fitting(bounds, size(), topOverlap());
}

double BoardCanvas::topOverlap() const
{
    return CameraRules::titleBarOverlap + (m_layoutShown == BoardLayout::tabs ? ProjectTabs::kCovers : 0);
}

QSizeF BoardCanvas::focusView() const
{
    return {double(width()), std::max(0.0, height() - m_footOverlap)};
}

void BoardCanvas::setFootOverlap(double points)
{
    if (points == m_footOverlap)
        return;
    m_footOverlap = points;
    // The card in focus takes the room the pills leave it, or gives them what they now take.
    if (m_expandedID)
        expand(*m_expandedID, std::nullopt);
}

std::optional<CanvasHost::Camera> BoardCanvas::returnCamera() const
{
    if (m_returnCamera && m_returnShowsAll)
        if (const std::optional<Camera> all = showingEveryCard())
            return all;
    return m_returnCamera;
}

void BoardCanvas::fitWhenShown()
{
    m_pendingFit = true;
    QTimer::singleShot(150, this, [this] {
        if (!m_pendingFit)
            return;
        m_pendingFit = false;
        fit(true);
    });
}

void BoardCanvas::fly(const QString &agentID, std::optional<double> zoom, bool focus)
{
    CardNode *card = m_cards.value(agentID);
    if (!card)
        return;
    if (focus || m_expandedID == agentID) {
        expand(agentID, focus ? m_store.openingTile() : std::nullopt);
        m_store.setOpeningTile(std::nullopt);
        return;
    }
    m_showingAll = false;
    m_camera.go(
        CameraRules::flying(card->frame(), size(), topOverlap(), BoardLayouts::drawsZones(m_layoutShown), zoom));
}

void BoardCanvas::zoom(double magnification)
{
    m_showingAll = false;
    const QPointF centre = documentPoint(QPointF(width(), height()) / 2);
    m_camera.go(CameraRules::zoomingAbout(centre, size(), magnification));
}

void BoardCanvas::actualSize(const std::optional<QString> &agentID)
{
    if (agentID && shows(*agentID))
        fly(*agentID, 1.0, false);
    else
        zoom(1);
}

bool BoardCanvas::shows(const QString &agentID) const
{
    return m_cards.contains(agentID) && !m_filteredOut.contains(agentID);
}

bool BoardCanvas::canFly(const QString &agentID) const
{
    // Before its first fit a flight would be undone by that fit, which frames the whole board:
    // the focus waits for it.
    return m_fitted && m_cards.contains(agentID) && window() && window()->isVisible() && width() > 0;
}

// ---- Edge markers and the on-screen test ----

bool BoardCanvas::isOnScreen(const QString &agentID) const
{
    const CardNode *card = m_cards.value(agentID);
    if (!card || !shows(agentID) || !window())
        return false;
    const QRectF visible(0, topOverlap(), width(), height() - topOverlap());
    return EdgeMark::visibleShare(onScreen(card->frame()), visible) >= 0.3;
}

void BoardCanvas::refreshMarkers()
{
    if (m_store.page.peek() != Page::board || width() <= 0 || m_expandedID) {
        m_markers->show({});
        return;
    }
    if (const auto notice = m_store.waitingNotice.peek();
        notice && QGuiApplication::applicationState() == Qt::ApplicationActive && isOnScreen(*notice)) {
        QTimer::singleShot(0, this, [this, id = *notice] {
            if (m_store.waitingNotice.peek() == id)
                m_store.setWaitingNotice(std::nullopt);
        });
    }
    const QRectF area = EdgeMark::area(size(), topOverlap());
    if (area.isEmpty()) {
        m_markers->show({});
        return;
    }
    QList<EdgeMark> marks;
    for (const Agent &agent : m_store.snapshot.peek().agents) {
        if (agent.status != Status::needsYou)
            continue;
        const CardNode *card = m_cards.value(agent.id);
        if (!card || !shows(agent.id) || isOnScreen(agent.id))
            continue;
        if (std::optional<EdgeMark> mark = EdgeMark::towards(onScreen(card->frame()), area)) {
            mark->id = agent.id;
            mark->name = agent.shownName();
            marks.append(*mark);
        }
    }
    m_markers->show(marks);
}

} // namespace corvane
