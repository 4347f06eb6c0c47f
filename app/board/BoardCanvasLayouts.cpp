// The canvas host's layouts: arranging, tidying, resizing and a new card's place.
#include "board/BoardCanvas.h"

#include "BoardArranger.h"
#include "BoardSpace.h"
#include "board/BoardCards.h"
#include "board/CardPlacement.h"
#include "card/CardNode.h"
#include "store/Store.h"
#include "ui/Motion.h"

#include <algorithm>

namespace corvane {

namespace {

// Arranger frames are shifted by BoardSpace::origin on both axes to become document frames; the
// size passes through unchanged.
QRectF documentRect(const boardkit::Rect &placed)
{
    const double origin = boardkit::BoardSpace::origin;
    return QRectF(placed.minX() + origin, placed.minY() + origin, placed.width(), placed.height());
}

// Frames that differ by less than half a point are the same place: no move, no PATCH.
bool samePlace(const QRectF &a, const QRectF &b)
{
    // Each value is compared on its own: a shift of 0.4 in both x and y is still the same place,
    // while a width change of 0.6 alone is not.
    return std::abs(a.x() - b.x()) <= 0.5 && std::abs(a.y() - b.y()) <= 0.5 && std::abs(a.width() - b.width()) <= 0.5
        && std::abs(a.height() - b.height()) <= 0.5;
}

} // namespace

// Builds the arranger's input in agent order. An agent without a CardNode is skipped, each size
// comes from the card's current layout frame, and the ids in `keep` are flagged to keep that size.
QList<boardkit::BoardCard> BoardCanvas::cards(const QSet<QString> &keep) const
{
    // In the tabs layout only the visible agents are handed to the arranger; the other layouts
    // take every agent in the snapshot, shown or not.
    const bool tabs = BoardLayouts::current(m_store.defaults()) == BoardLayout::tabs;
    const QList<Agent> agents = tabs ? m_store.visibleAgents() : m_store.snapshot.peek().agents;
    QList<boardkit::BoardCard> cards;
    for (const Agent &agent : agents) {
        const CardNode *card = m_cards.value(agent.id);
        if (!card)
            continue;
        cards.append(BoardCards::of(agent, card->layoutFrame().size(), keep.contains(agent.id)));
    }
    return cards;
}

std::vector<std::string> BoardCanvas::projectOrder() const
{
    std::vector<std::string> order;
    for (const Project &project : m_store.snapshot.peek().projects)
        order.push_back(project.id.toStdString());
    return order;
}

// The full rearrangement: no card is asked to keep its size, except the selected one in the
// project and status layouts, and the camera is fitted afterwards. tidyUp() is the gentler
// counterpart.
void BoardCanvas::arrange()
{
    const QList<boardkit::BoardCard> all = cards({});
    const std::vector<boardkit::BoardCard> board(all.begin(), all.end());
    switch (BoardLayouts::current(m_store.defaults())) {
    case BoardLayout::free: apply(boardkit::BoardArranger::grid(board), {}, true); break;
    case BoardLayout::zones: arrangeByProject({}, {}, true); break;
    case BoardLayout::columns: apply(boardkit::BoardArranger::columns(board, projectOrder()), {}, true); break;
    case BoardLayout::status: arrangeByStatus({}, {}, true); break;
    case BoardLayout::tabs:
        // With a project filter set the tab's cards go in a plain grid; without one they are
        // grouped by project, as in the zones layout.
        if (m_store.projectFilter.peek())
            apply(boardkit::BoardArranger::grid(board), {}, true);
        else
            arrangeByProject({}, {}, true);
        break;
    }
}

// Puts cards back in order without dropping the focus or fitting the camera. It follows
// m_layoutShown, not the stored setting that arrange() reads, and does nothing until m_fitted is
// set.
void BoardCanvas::tidyUp(const QSet<QString> &landing)
{
    if (!m_fitted)
        return;
    QSet<QString> all;
    for (auto it = m_cards.constBegin(); it != m_cards.constEnd(); ++it)
        all.insert(it.key());
    const auto board = [this](const QSet<QString> &keep) {
        const QList<boardkit::BoardCard> list = cards(keep);
        return std::vector<boardkit::BoardCard>(list.begin(), list.end());
    };
    switch (m_layoutShown) {
    // In the free layout cards stay where they were put; only arrange() lines them up in a grid.
    case BoardLayout::free: break;
    case BoardLayout::zones: arrangeByProject(all, landing, false); break;
    case BoardLayout::columns:
        apply(boardkit::BoardArranger::columns(board(all), projectOrder()), landing, false);
        break;
    case BoardLayout::status: arrangeByStatus(all, landing, false); break;
    case BoardLayout::tabs:
        if (m_store.projectFilter.peek())
            apply(boardkit::BoardArranger::grid(board({})), landing, false);
        else
            arrangeByProject(all, landing, false);
        break;
    }
}

// The selected card keeps its size even when arrange() passes an empty `keep`. The set is taken by
// value, so adding to it leaves the caller's set alone.
void BoardCanvas::arrangeByProject(QSet<QString> keep, const QSet<QString> &landing, bool refit)
{
    if (const auto selected = m_store.selectedAgentID())
        keep.insert(*selected);
    const QList<boardkit::BoardCard> list = cards(keep);
    // The room for zones is the canvas less its margins, never under 400 by 300. With no top
    // overlap, 1280 by 800 gives 1200 by 656, and a width of 460 gives 400 instead of 380.
    const boardkit::Size view{std::max(width() - 80.0, 400.0), std::max(height() - 144.0 - topOverlap(), 300.0)};
    apply(boardkit::BoardArranger::zones({list.begin(), list.end()}, projectOrder(), view), landing, refit);
}

void BoardCanvas::arrangeByStatus(QSet<QString> keep, const QSet<QString> &landing, bool refit)
{
    if (const auto selected = m_store.selectedAgentID())
        keep.insert(*selected);
    const QList<boardkit::BoardCard> list = cards(keep);
    apply(boardkit::BoardArranger::byStatus({list.begin(), list.end()}), landing, refit);
}

void BoardCanvas::apply(const std::vector<boardkit::BoardArranger::Placement> &placements, const QSet<QString> &landing,
                        bool refit)
{
    // With nothing placed, the focus stays and no fit is scheduled, even for a refit.
    if (placements.empty())
        return;
    if (refit)
        dropFocus();
    for (const boardkit::BoardArranger::Placement &placement : placements) {
        const QString id = QString::fromStdString(placement.id);
        CardNode *card = m_cards.value(id);
        // A card the pointer is dragging stays with it; it is placed once it is let go.
        if (!card || card->model().grab().byPointer())
            continue;
        const QRectF target = documentRect(placement.frame);
        // A card with a home gets the new place as its home, which is also stored from here; the
        // frame it has now is not compared. Other cards are settled straight onto the target.
        if (card->home()) {
            if (!samePlace(*card->home(), target)) {
                card->setHome(target);
                storeFrame(id, target);
            }
        } else if (!samePlace(card->layoutFrame(), target)) {
            card->settle(target, !landing.contains(id), false);
        }
    }
    // The fit waits until the cards' arrival time has passed, with 80 ms to spare. Having `this`
    // as context drops the call if the canvas is destroyed first.
    if (refit)
        QTimer::singleShot(Motion::arriveMs + 80, this, [this] { fit(true); });
}

void BoardCanvas::storeFrame(const QString &agentID, const QRectF &documentFrame)
{
    if (!m_store.endpoint.peek())
        return;
    const boardkit::Rect stored = boardkit::BoardSpace::storedFrame(
        {documentFrame.x(), documentFrame.y(), documentFrame.width(), documentFrame.height()});
    m_store.place(agentID, QRectF(stored.minX(), stored.minY(), stored.width(), stored.height()));
}

void BoardCanvas::resizeCards(const QStringList &agentIDs, boardkit::CardSize::Preset preset)
{
    const boardkit::Size size = boardkit::CardSize::size(preset);
    QList<CardNode *> resized;
    for (const QString &id : agentIDs) {
        CardNode *card = m_cards.value(id);
        const std::optional<Agent> &agent = m_store.agent(id);
        // Shells are never resized by a preset. A card whose agent the store doesn't know still
        // is, since only a known shell is skipped.
        if (!card || (agent && agent->kind == Agent::Kind::shell))
            continue;
        // The top left corner stays fixed, so the card grows or shrinks to the right and downwards
        // and may overlap a neighbour until the layout step below.
        const QRectF target(card->layoutFrame().topLeft(), QSizeF(size.width, size.height));
        if (card->home()) {
            card->setHome(target);
            storeFrame(id, target);
        } else {
            card->settle(target, true, false);
        }
        resized.append(card);
    }
    // Several resized cards rearrange the whole board and refit the camera. A single one only
    // tidies up, once it has had time to arrive.
    if (resized.size() >= 2) {
        arrange();
    } else if (resized.size() == 1) {
        // The card may be deleted during the delay, so it is held weakly and checked before use.
        QPointer<CardNode> card = resized.first();
        QTimer::singleShot(Motion::arriveMs + 20, this, [this, card] {
            tidyUp({});
            // The expanded card takes precedence over the focused one, and the camera flies only
            // if that card is the one resized.
            const std::optional<QString> target = m_expandedID ? m_expandedID : m_store.focusedAgentID.peek();
            if (card && target && card->id() == *target)
                fly(*target, std::nullopt, false);
        });
    }
}

void BoardCanvas::resizeAll(boardkit::CardSize::Preset preset)
{
    const QList<Agent> shown = m_store.visibleAgents();
    QStringList ids;
    for (const Agent &agent : shown)
        ids.append(agent.id);
    resizeCards(ids, preset);
}

QList<QRectF> BoardCanvas::shownLayoutFrames() const
{
    QList<QRectF> frames;
    for (const CardNode *card : std::as_const(m_cards))
        if (shows(card->id()))
            frames.append(card->layoutFrame());
    return frames;
}

// The result is in stored coordinates, not the document coordinates used for the cards' layout
// frames.
QRectF BoardCanvas::newCardFrame(const std::optional<QString> &projectID) const
{
    // The visible part of the document is the canvas size divided by the zoom: 1200 wide at zoom
    // 0.5 shows 2400.
    CardPlacement::Board board{size(), QRectF(m_origin, QSizeF(size()) / m_zoom), shownLayoutFrames(), {}};
    if (width() <= 0)
        board.visible = QRectF();
    // The project's own cards are passed along only where zones are drawn; otherwise that list
    // stays empty.
    if (projectID && BoardLayouts::drawsZones(m_layoutShown)) {
        for (const Agent &agent : m_store.snapshot.peek().agents) {
            const CardNode *card = m_cards.value(agent.id);
            if (agent.projectId == *projectID && card && shows(agent.id))
                board.projectCards.append(card->layoutFrame());
        }
    }
    const QRectF frame = CardPlacement::newCardFrame(board);
    const boardkit::Rect stored = boardkit::BoardSpace::storedFrame(
        {frame.x(), frame.y(), frame.width(), frame.height()});
    return QRectF(stored.minX(), stored.minY(), stored.width(), stored.height());
}

} // namespace corvane
