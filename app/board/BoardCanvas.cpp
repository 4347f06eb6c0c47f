// The canvas host: the card sync, focus, stacking, the keyboard monitor and re-framing.
#include "board/BoardCanvas.h"

#include "board/BoardDocument.h"
#include "board/EdgeMarkers.h"
#include "card/CardActions.h"
#include "card/CardNode.h"
#include "card/CardWidget.h"
#include "platform/Defaults.h"
#include "store/Store.h"
#include "ui/FocusMark.h"
#include "ui/Keys.h"
#include "ui/Motion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLineF>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>

namespace corvane {

namespace {

const QString kFocusDims = QStringLiteral("focusDims");

// A copy of what a lookup found, for a card that keeps it past this snapshot.
template <typename T>
std::optional<T> copied(const T *found)
{
    return found ? std::optional<T>(*found) : std::nullopt;
}

// Whether two records of an agent leave alike what the board draws among the cards (frames,
// links, colours, project zones, marks of waiting agents) and whether the filters show it.
bool drawnAlike(const Agent &a, const Agent &b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.status == b.status && a.kind == b.kind
        && a.projectId == b.projectId && a.folder == b.folder && a.parentId == b.parentId && a.contacts == b.contacts
        && a.color == b.color;
}

} // namespace

BoardCanvas::BoardCanvas(Store &store, QWidget *parent)
    : QWidget(parent), m_store(store), m_layoutShown(BoardLayouts::current(store.defaults()))
{
    setFocusPolicy(Qt::NoFocus);
    m_document = new BoardDocument(*this, this);
    m_markers = new EdgeMarkers(this);
    m_markers->onPick = [this](const QString &id) { m_store.focus(id); };

    m_reframe.setSingleShot(true);
    m_reframe.setInterval(200);
    connect(&m_reframe, &QTimer::timeout, this, [this] {
        if (m_expandedID)
            expand(*m_expandedID, std::nullopt);
        else if (const auto focused = m_store.focusedAgentID.peek())
            fly(*focused, std::nullopt, false);
        else if (m_showingAll)
            fit(true);
    });

    m_cameraRest.setSingleShot(true);
    m_cameraRest.setInterval(kCameraRestMs);
    connect(&m_cameraRest, &QTimer::timeout, this, &BoardCanvas::thawCards);
    m_pictureRefresh.setSingleShot(true);
    connect(&m_pictureRefresh, &QTimer::timeout, this, &BoardCanvas::refreshPictures);
    m_widgetRevision.setSingleShot(true);
    m_widgetRevision.setInterval(kFrameMs);
    connect(&m_widgetRevision, &QTimer::timeout, this, &BoardCanvas::reviseWidgets);

    qApp->installEventFilter(this);
    connect(&store.defaults(), &platform::Defaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String("boardLayout") || key == QLatin1String("terminalFontSize"))
            sync();
    });
    m_inputs.setUpdate([this] { sync(); });
    connect(&store, &Store::replaced, this, &BoardCanvas::noteChanged);
    store.setCanvas(this, this);
    m_inputs.track();
}

BoardCanvas::~BoardCanvas()
{
    qApp->removeEventFilter(this);
    m_camera.stop();
    // Its cards go after this body has run, and what watches them going (the keyboard's rule)
    // must no longer reach a board half torn down.
    if (m_store.canvas() == this)
        m_store.setCanvas(nullptr, nullptr);
}

// ---- The sync ----

void BoardCanvas::sync()
{
    const std::optional<Endpoint> endpoint = m_store.endpoint.get();
    changeRunner(endpoint);
    if (!endpoint)
        return;

    // Not followed: a new snapshot reaches the board through the Store's list of what it changed.
    const Snapshot &snapshot = m_store.snapshot.peek();
    const QList<Agent> &agents = snapshot.agents;
    m_changed.clear();
    m_renamed.clear();
    m_cameOrWent = false;
    m_drawingChanged = false;
    m_projectsShown = snapshot.projects;
    m_accountsShown = snapshot.accounts;
    const std::optional<QString> selected = m_store.selectedAgentID();
    const QSet<QString> &unseen = m_store.unseen();
    const double fontSize = m_store.defaults().number(QStringLiteral("terminalFontSize"), 13);
    const BoardLayout layout = BoardLayouts::current(m_store.defaults());

    // Once cards leave and the rest are tidied up, a camera that showed them all, or that
    // stood on a card that left, shows them all again.
    bool refitAfterRemoval = m_showingAll;
    if (const auto focused = m_store.focusedAgentID.peek(); focused) {
        const Agent *agent = snapshot.findAgent(*focused);
        if (!(focused == selected && agent && m_store.passesFilters(*agent))) {
            refitAfterRemoval = refitAfterRemoval || !agent;
            dropFocus();
        }
    }

    bool removed = false;
    removeGone(agents, removed);

    QSet<QString> landing;
    bool created = false;
    bool filtered = false;
    for (const Agent &agent : agents) {
        CardNode *card = m_cards.value(agent.id);
        if (!card) {
            card = createCard(agent);
            landing.insert(agent.id);
            created = true;
        }
        filtered = updateCard(card, agent, selected, unseen, fontSize) || filtered;
    }
    // The first cards wait for the camera that fits them before any gets a widget: made for
    // the view before it, widgets would be made only to be dropped. A board not shown yet has
    // no size of its own to fit them to: its first resize once shown fits them.
    const bool firstFit = !agents.isEmpty() && !m_fitted && width() > 0 && isVisible();
    if (!firstFit)
        reviseWidgets();
    // A card the board draws itself repaints its own place when its drawing changes: the
    // whole board is painted again only when cards come, go, or are filtered in or out.
    if (created || removed || filtered)
        m_document->update();

    m_links = BoardLinks::of(agents);
    m_colors = BoardLinks::colors(agents);

    if (layout == m_layoutShown) {
        if (!landing.isEmpty())
            tidyUp(landing);
        else if (removed)
            QTimer::singleShot(80, this, [this, refitAfterRemoval] {
                tidyUp({});
                if (refitAfterRemoval)
                    fit(true);
            });
    } else {
        const double overlap = topOverlap();
        m_layoutShown = layout;
        if (layout != BoardLayout::free)
            QTimer::singleShot(0, this, [this] { arrange(); });
        else if (m_expandedID && topOverlap() != overlap)
            // The tab strip went: the card in focus takes the room it left.
            expand(*m_expandedID, std::nullopt);
    }

    redraw();

    if (m_pendingFit) {
        m_pendingFit = false;
        QTimer::singleShot(0, this, [this] { fit(true); });
    }

    const std::optional<QString> pending = m_store.pendingFocus();
    const bool focusCounts = pending && m_cards.contains(*pending);
    bool skipFocus = false;
    if (firstFit) {
        m_fitted = true;
        fit(false);
        reviseWidgets();
    } else if (m_fitted && !focusCounts && created) {
        fit(true);
        skipFocus = true;
    }
    if (!skipFocus && m_fitted)
        takePendingFocus();

    if (selected)
        if (CardNode *card = m_cards.value(*selected))
            bringToFront(card);
}

bool BoardCanvas::updateCard(CardNode *card, const Agent &agent, const std::optional<QString> &selected,
                             const QSet<QString> &unseen, double fontSize)
{
    const Snapshot &snapshot = m_store.snapshot.peek();
    const bool shown = m_store.passesFilters(agent);
    const bool filtered = shown == m_filteredOut.contains(agent.id);
    if (filtered) {
        if (shown)
            m_filteredOut.remove(agent.id);
        else
            m_filteredOut.insert(agent.id);
    }
    const std::optional<Account> account = agent.accountId ? copied(snapshot.findAccount(*agent.accountId))
                                                           : std::nullopt;
    // The card's model is the sync's output: a sync that followed it would run again after a
    // card pass changed one card, and redo them all.
    unfollowed([&] {
        card->update(agent, account, copied(snapshot.findProject(agent.projectId)), selected == agent.id,
                     unseen.contains(agent.id));
        if (CardWidget *view = m_widgets.value(agent.id)) {
            view->setVisible(shown);
            view->refresh(fontSize);
            placeCard(view);
        }
    });
    return filtered;
}

void BoardCanvas::takePendingFocus()
{
    const std::optional<QString> pending = m_store.pendingFocus();
    if (!pending || !m_cards.contains(*pending))
        return;
    m_store.clearPendingFocus();
    QTimer::singleShot(0, this, [this, id = *pending] { m_store.focus(id); });
}

void BoardCanvas::noteChanged(const QList<BoardState::AgentChange> &changed)
{
    for (const BoardState::AgentChange &change : changed) {
        m_changed.insert(change.id);
        if (!change.before || !change.after) {
            m_cameOrWent = true;
            continue;
        }
        if (change.before->shownName() != change.after->shownName())
            m_renamed.insert(change.id);
        if (!drawnAlike(*change.before, *change.after))
            m_drawingChanged = true;
    }
    // A snapshot without changed agents may still change the projects or accounts.
    if (!m_changedQueued) {
        m_changedQueued = true;
        QTimer::singleShot(0, this, &BoardCanvas::syncChanged);
    }
}

void BoardCanvas::syncChanged()
{
    m_changedQueued = false;
    const Snapshot &snapshot = m_store.snapshot.peek();
    if (m_cameOrWent || !m_fitted || m_store.endpoint.peek() != m_currentEndpoint
        || snapshot.projects != m_projectsShown || snapshot.accounts != m_accountsShown) {
        m_inputs.track();
        return;
    }
    QSet<QString> ids = std::exchange(m_changed, {});
    // A card shows its parent's name.
    if (!m_renamed.isEmpty())
        for (const Agent &agent : snapshot.agents)
            if (agent.parentId && m_renamed.contains(*agent.parentId))
                ids.insert(agent.id);
    m_renamed.clear();
    const std::optional<QString> selected = m_store.selectedAgentID();
    const QSet<QString> &unseen = m_store.unseen();
    const double fontSize = m_store.defaults().number(QStringLiteral("terminalFontSize"), 13);
    bool filtered = false;
    for (const QString &id : std::as_const(ids)) {
        const std::optional<Agent> &agent = m_store.agent(id);
        CardNode *card = m_cards.value(id);
        if (agent && card)
            filtered = updateCard(card, *agent, selected, unseen, fontSize) || filtered;
    }
    if (std::exchange(m_drawingChanged, false) || filtered) {
        if (filtered) {
            m_document->update();
            if (const auto focused = m_store.focusedAgentID.peek(); focused && m_filteredOut.contains(*focused))
                dropFocus();
        }
        reviseWidgets();
        m_links = BoardLinks::of(snapshot.agents);
        m_colors = BoardLinks::colors(snapshot.agents);
        redraw();
    }
    takePendingFocus();
    if (selected)
        if (CardNode *card = m_cards.value(*selected))
            bringToFront(card);
}

void BoardCanvas::changeRunner(const std::optional<Endpoint> &endpoint)
{
    if (endpoint == m_currentEndpoint)
        return;
    for (auto it = m_cards.constBegin(); it != m_cards.constEnd(); ++it) {
        CardWidget *view = m_widgets.value(it.key());
        if (view)
            view->close();
        retire(it.value(), view);
    }
    m_widgets.clear();
    m_cards.clear();
    m_filteredOut.clear();
    m_arriving.clear();
    m_expandedID.reset();
    m_currentEndpoint = endpoint;
    m_fitted = false;
    redraw();
}

void BoardCanvas::removeGone(const QList<Agent> &agents, bool &removed)
{
    QSet<QString> ids;
    for (const Agent &agent : agents)
        ids.insert(agent.id);
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (ids.contains(it.key())) {
            ++it;
            continue;
        }
        CardNode *card = it.value();
        it = m_cards.erase(it);
        m_filteredOut.remove(card->id());
        m_arriving.remove(card->id());
        if (m_expandedID == card->id()) {
            m_expandedID.reset();
            keepFocusStripClear();
        }
        CardWidget *view = m_widgets.take(card->id());
        if (view)
            view->leave();
        retire(card, view);
        removed = true;
    }
}

void BoardCanvas::retire(CardNode *card, CardWidget *view)
{
    card->stop();
    // A widget that fades out still draws the card and reads its model: the card goes with it.
    if (view)
        connect(view, &QObject::destroyed, card, &QObject::deleteLater);
    else
        card->deleteLater();
}

CardNode *BoardCanvas::createCard(const Agent &agent)
{
    CardNode *card = nullptr;
    // What a new card reads of itself is not what the sync follows.
    unfollowed([&] { card = new CardNode(agent, m_cardContext, this); });
    auto *actions = new CardActions(m_store, *card, card);
    // A command that needs the widget (the shell drawer, typing, the page's files) makes it.
    actions->needsWidget = [this, id = agent.id] { liveCard(id); };
    card->setActions(actions);
    m_cards.insert(agent.id, card);
    card->model().setFar(m_farShown);
    card->model().setTiny(CameraRules::tiny(card->layoutFrame().width(), m_zoom));
    // A card with a widget tells the board through it, once the widget followed.
    connect(card, &CardNode::frameChanged, this, [this, card] {
        if (m_widgets.contains(card->id()))
            return;
        m_document->update();
        cardsMoved();
    });
    connect(card, &CardNode::moveEnded, this, &BoardCanvas::cardsMoved);
    connect(card, &CardNode::drawingChanged, this, [this, card] {
        if (!m_widgets.contains(card->id()))
            m_document->update(pixelFrame(card));
    });
    if (m_fitted)
        m_arriving.insert(agent.id);
    return card;
}

// ---- Widgets near the view ----

bool BoardCanvas::wantsWidget(const CardNode *card, bool keeping) const
{
    if (m_filteredOut.contains(card->id()))
        return false;
    // A card drawn tiny shows nothing a widget would add: the board draws it and takes its clicks.
    if (CameraRules::tiny(card->layoutFrame().width(), m_zoom))
        return false;
    // Near is within half a view of it; a widget is kept within a whole view, so a camera that
    // hovers about the line does not make and drop the same ones.
    const double reach = (keeping ? 1.0 : 0.5) * std::max(width(), height());
    return onScreen(card->frame()).intersects(QRectF(rect()).adjusted(-reach, -reach, reach, reach));
}

bool BoardCanvas::mustHaveWidget(const CardNode *card) const
{
    return m_expandedID == card->id() || m_store.selectedAgentID() == card->id() || card->isGrabbed()
        || card->model().renaming();
}

void BoardCanvas::reviseWidgets()
{
    if (!m_currentEndpoint)
        return;
    // The cards that should have widgets: those that must, and of the others near the view the
    // ones nearest its middle, at most `kMostWidgets` (cards piled on one spot are all near).
    QList<std::pair<double, CardNode *>> near;
    QSet<QString> wanted;
    const QPointF middle = QRectF(rect()).center();
    for (CardNode *card : std::as_const(m_cards)) {
        if (mustHaveWidget(card) && !m_filteredOut.contains(card->id()))
            wanted.insert(card->id());
        else if (wantsWidget(card, m_widgets.contains(card->id())))
            near.append({QLineF(onScreen(card->frame()).center(), middle).length(), card});
    }
    if (near.size() > kMostWidgets)
        std::partial_sort(near.begin(), near.begin() + kMostWidgets, near.end(),
                          [](const auto &a, const auto &b) { return a.first < b.first; });
    for (qsizetype at = 0; at < std::min<qsizetype>(near.size(), kMostWidgets); ++at)
        wanted.insert(near[at].second->id());

    // While the camera moves the cards stand as pictures: widgets are made and dropped once it
    // rests, a few per frame, but for the cards that must have one now.
    const bool moving = m_cameraRest.isActive();
    int made = 0;
    int dropped = 0;
    m_pendingWidgets = 0;
    QStringList gone;
    for (auto it = m_widgets.constBegin(); it != m_widgets.constEnd(); ++it) {
        if (wanted.contains(it.key()))
            continue;
        if (moving || dropped == kWidgetsPerFrame) {
            ++m_pendingWidgets;
            continue;
        }
        ++dropped;
        gone.append(it.key());
    }
    for (const QString &id : std::as_const(gone))
        dropWidget(id);
    for (const QString &id : std::as_const(wanted)) {
        if (m_widgets.contains(id))
            continue;
        CardNode *card = m_cards.value(id);
        if (!mustHaveWidget(card) && (moving || made == kWidgetsPerFrame)) {
            ++m_pendingWidgets;
            continue;
        }
        ++made;
        makeWidget(card);
    }
    if (m_pendingWidgets > 0 && !moving)
        m_widgetRevision.start();
    returnMemoryOnceSettled();
}

CardWidget *BoardCanvas::makeWidget(CardNode *card)
{
    CardWidget *view = nullptr;
    // What a new widget reads of its card is not what the sync follows.
    unfollowed([&] {
        view = new CardWidget(*card, m_store, *m_currentEndpoint, *this, m_document);
        m_widgets.insert(card->id(), view);
        view->setZoomedOut(m_farShown, CameraRules::tiny(card->layoutFrame().width(), m_zoom));
        view->refresh(m_store.defaults().number(QStringLiteral("terminalFontSize"), 13));
        placeCard(view);
        // Widgets stack in creation order until raised: one made now goes under the card on top.
        const auto top = std::find_if(m_cards.cbegin(), m_cards.cend(),
                                      [](const CardNode *other) { return other->onTop(); });
        if (top != m_cards.cend() && (*top)->id() != card->id())
            if (CardWidget *above = m_widgets.value((*top)->id()))
                view->stackUnder(above);
        view->show();
        followMascots();
        if (m_store.focusedAgentID.peek() && m_store.defaults().boolean(kFocusDims, true))
            view->dim(m_store.focusedAgentID.peek() != card->id(), false);
        connect(view, &CardWidget::frameChanged, this, [this, view] {
            placeCard(view);
            if (m_expandedID)
                keepFocusStripClear();
            cardsMoved();
        });
        connect(view, &CardWidget::pictureStaled, this, [this] {
            if (!m_pictureRefresh.isActive())
                m_pictureRefresh.start(kPictureQuietMs);
        });
        if (m_arriving.remove(card->id()))
            view->arrive();
        // It now draws the card over the board's own drawing of it.
        m_document->update(pixelFrame(card));
    });
    return view;
}

void BoardCanvas::dropWidget(const QString &agentID)
{
    if (CardWidget *view = m_widgets.take(agentID))
        view->close();
    if (CardNode *card = m_cards.value(agentID))
        m_document->update(pixelFrame(card));
}

CardWidget *BoardCanvas::liveCard(const QString &agentID)
{
    if (CardWidget *view = m_widgets.value(agentID))
        return view;
    CardNode *card = m_cards.value(agentID);
    if (!card || !m_currentEndpoint)
        return nullptr;
    return makeWidget(card);
}

void BoardCanvas::drawBareCards(QPainter &painter, const QRect &area)
{
    // While the camera moves a card keeps its drawing from the last step, stretched, while it
    // stays near that size.
    const bool moving = m_cameraRest.isActive();
    const qreal ratio = m_document->devicePixelRatioF();
    for (CardNode *card : std::as_const(m_cards)) {
        if (m_widgets.contains(card->id()) || m_filteredOut.contains(card->id()))
            continue;
        const QRect frame = pixelFrame(card);
        if (!frame.intersects(area) || frame.isEmpty())
            continue;
        painter.save();
        painter.translate(frame.topLeft());
        const QRect inside(QPoint(0, 0), frame.size());
        if (!moving || !card->drawStretched(painter, inside))
            card->draw(painter, frame.size(), ratio, inside, m_zoom, card->paintsDark(m_document));
        painter.restore();
    }
}

std::optional<QString> BoardCanvas::bareCardAt(QPointF point) const
{
    for (const CardNode *card : std::as_const(m_cards))
        if (!m_widgets.contains(card->id()) && !m_filteredOut.contains(card->id())
            && onScreen(card->frame()).contains(point))
            return card->id();
    return std::nullopt;
}

// ---- Drawing the layers among the cards ----

void BoardCanvas::cardsMoved()
{
    // Moves come at every animation step of every card: one redraw per event-loop turn.
    if (m_redrawQueued)
        return;
    m_redrawQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_redrawQueued = false;
        redraw();
    });
}

void BoardCanvas::redraw()
{
    QHash<QString, QRectF> frames;
    for (auto it = m_cards.constBegin(); it != m_cards.constEnd(); ++it)
        if (!m_filteredOut.contains(it.key()))
            frames.insert(it.key(), it.value()->home().value_or(it.value()->frame()));
    m_document->showLinks(m_links, frames, m_colors);
    m_document->showZones(BoardLayouts::drawsZones(m_layoutShown)
                              ? ProjectZone::of(m_store.snapshot.peek(), frames, m_store.unseen())
                              : QList<ProjectZone>());
    refreshMarkers();
    followMascots();
}

// A mascot stands over a card that covers its place: the cards moved, so which one may have changed.
void BoardCanvas::followMascots()
{
    for (CardWidget *card : std::as_const(m_widgets))
        card->followMascotCover();
}

QRectF BoardCanvas::onScreen(const QRectF &documentFrame) const
{
    return QRectF((documentFrame.topLeft() - m_origin) * m_zoom, documentFrame.size() * m_zoom);
}

QRect BoardCanvas::pixelFrame(const CardNode *card) const
{
    const QRectF frame = onScreen(card->frame());
    const QPoint topLeft(qRound(frame.left()), qRound(frame.top()));
    const QPoint bottomRight(qRound(frame.right()), qRound(frame.bottom()));
    return QRect(topLeft, bottomRight - QPoint(1, 1));
}

void BoardCanvas::placeCard(CardWidget *card) const
{
    card->place(pixelFrame(&card->node()), m_zoom);
}

void BoardCanvas::placeCards()
{
    for (CardWidget *card : std::as_const(m_widgets))
        placeCard(card);
    followMascots();
}

// ---- Focus ----

void BoardCanvas::expand(const QString &agentID, const std::optional<QRectF> &start)
{
    CardNode *card = m_cards.value(agentID);
    if (!card || m_filteredOut.contains(agentID) || width() <= 0)
        return;
    if (!m_store.focusedAgentID.peek()) {
        m_returnCamera = Camera{m_origin, m_zoom};
        m_returnShowsAll = m_showingAll;
    }
    m_showingAll = false;
    if (m_expandedID && *m_expandedID != agentID)
        if (CardNode *other = m_cards.value(*m_expandedID); other && other->home()) {
            const QRectF home = *other->home();
            other->setHome(std::nullopt);
            other->move(home, Motion::arriveMs, Motion::easeOut());
        }
    m_expandedID = agentID;
    liveCard(agentID);
    light(agentID);
    bringToFront(card);
    keepFocusStripClear();

    const QRectF area = CameraRules::focusArea(focusView(), topOverlap());
    const CameraRules::Focus focus = CameraRules::focusing(card->layoutFrame(), area);
    if (start && window() && !Motion::reduced()) {
        m_camera.stop();
        setCamera(focus.origin, 1);
        const QPointF topLeft = mapFrom(window(), start->topLeft().toPoint());
        card->expand(focus.expanded, QRectF(documentPoint(topLeft), start->size()));
    } else {
        card->expand(focus.expanded, std::nullopt);
        m_camera.go({focus.origin, 1});
    }
    refreshMarkers();
}

void BoardCanvas::dropFocus()
{
    if (m_expandedID) {
        CardNode *card = m_cards.value(*m_expandedID);
        m_expandedID.reset();
        keepFocusStripClear();
        if (card && card->home()) {
            const QRectF home = *card->home();
            card->setHome(std::nullopt);
            card->move(home, Motion::arriveMs, Motion::easeOut());
        }
    }
    if (m_store.focusedAgentID.peek()) {
        m_returnCamera.reset();
        light(std::nullopt);
    }
}

void BoardCanvas::keepFocusStripClear()
{
    const CardWidget *focused = m_expandedID ? m_widgets.value(*m_expandedID) : nullptr;
    const QRect strip = focused ? QRect(0, 0, width(), std::max(0, focused->geometry().top())) : QRect();
    // The focused card shows whole, though it was cut while another one had the focus.
    for (CardWidget *card : std::as_const(m_widgets))
        card->keepOut(card == focused ? QRect() : strip);
}

void BoardCanvas::light(const std::optional<QString> &agentID)
{
    m_store.setFocusedAgentID(agentID);
    const bool dims = m_store.defaults().boolean(kFocusDims, true);
    for (auto it = m_widgets.constBegin(); it != m_widgets.constEnd(); ++it)
        it.value()->dim(agentID && it.key() != *agentID && dims, true);
    m_document->fade(agentID && dims);
}

void BoardCanvas::bringToFront(CardNode *card)
{
    if (card->stackOrder() > m_stackOrder || card->onTop())
        return;
    card->setStackOrder(++m_stackOrder);
    for (CardNode *other : std::as_const(m_cards))
        other->setOnTop(other == card);
    // Widgets stack in creation order until raised: raising the card puts it above every other.
    if (CardWidget *view = m_widgets.value(card->id()))
        view->raise();
    for (QObject *child : children())
        if (auto *mark = qobject_cast<EdgeMarkButton *>(child))
            mark->raise();
}

void BoardCanvas::userMoved()
{
    m_camera.stop();
    m_showingAll = false;
    dropFocus();
}

// ---- Size changes ----

void BoardCanvas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_fitted && width() > 0)
        fitLateSoon();
}

void BoardCanvas::fitLateSoon()
{
    // A snapshot that came while the board had no width, or was not shown, gets its first fit now.
    if (!m_cards.isEmpty())
        QTimer::singleShot(0, this, [this] { sync(); });
}

void BoardCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_document->setGeometry(rect());
    if (!m_fitted && width() > 0) {
        // Until the first fit the camera waits at the board's origin, less the fit margins.
        setCamera(QPointF(29960, 29928), 1);
        fitLateSoon();
    }
    if (size() != m_lastSize) {
        const bool hadSize = !m_lastSize.isEmpty();
        m_lastSize = size();
        if (hadSize)
            reframeSoon();
    }
    refreshMarkers();
}

void BoardCanvas::reframeSoon()
{
    if (!m_store.focusedAgentID.peek() && !m_showingAll)
        return;
    m_reframe.start();
}

// ---- The keyboard monitor ----

bool BoardCanvas::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == window() && keyPressed(static_cast<QKeyEvent *>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool BoardCanvas::keyPressed(QKeyEvent *event)
{
    const Qt::KeyboardModifiers held = event->modifiers()
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // Space and Escape are a terminal program's while it types: their terminal keys act anyway.
    const QKeySequence pressed(QKeyCombination(held, Qt::Key(event->key())));
    const bool peekKey = held == Qt::NoModifier && event->key() == Qt::Key_Space;
    const bool peekInTerminal = pressed == inTerminal(QKeySequence(Qt::Key_Space));
    const bool backKey = event->key() == Qt::Key_Escape;
    const bool backInTerminal = pressed == inTerminal(QKeySequence(Qt::Key_Escape));
    // A space meant for a text field (the peek's own reply among them) is the field's, and one
    // meant for a button or a picker that holds the keyboard presses it.
    if ((peekKey || peekInTerminal) && m_store.page.peek() == Page::board && !m_store.overview.peek()
        && !m_store.focusedAgentID.peek() && !QApplication::activeModalWidget() && !inTextField()
        && !FocusMark::takesMark(QApplication::focusWidget())) {
        if (m_store.peekID()) {
            m_store.setPeekID(std::nullopt);
            return true;
        }
        if (const auto selected = m_store.selectedAgentID()) {
            // A zoomed-out card shows no terminal to type into: its space is always the peek's.
            const CardNode *card = m_cards.value(*selected);
            if ((card && card->model().far()) || peekInTerminal || !keyboardTypes()) {
                m_store.setPeekID(selected);
                return true;
            }
        }
    }
    if (((backKey && !keyboardTypes()) || backInTerminal)
        && (m_store.page.peek() != Page::board || m_store.focusedAgentID.peek() || m_store.overview.peek()
            || m_store.peekID())) {
        m_store.escape();
        return true;
    }
    return false;
}

bool BoardCanvas::inTextField()
{
    const QWidget *focused = QApplication::focusWidget();
    return qobject_cast<const QLineEdit *>(focused) || qobject_cast<const QTextEdit *>(focused)
        || qobject_cast<const QPlainTextEdit *>(focused);
}

// ---- Cards ----

CardCommands *BoardCanvas::card(const QString &agentID) const
{
    // The commands live with the card, with or without a widget.
    const CardNode *node = m_cards.value(agentID);
    return node ? node->actions() : nullptr;
}

QWidget *BoardCanvas::document() const
{
    return m_document;
}

QWidget *BoardCanvas::keyboardPart(const QString &agentID) const
{
    const CardWidget *card = m_filteredOut.contains(agentID) ? nullptr : m_widgets.value(agentID);
    return card ? card->keyboardPart() : nullptr;
}

} // namespace corvane
