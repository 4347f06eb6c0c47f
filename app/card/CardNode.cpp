#include "card/CardNode.h"

#include "card/CardContext.h"
#include "card/CardLook.h"
#include "card/NodeSummary.h"
#include "link/Guarded.h"
#include "link/Snapshot.h"
#include "platform/Defaults.h"
#include "ui/AccentState.h"
#include "ui/Motion.h"
#include "ui/Painting.h"
#include "ui/PictureCache.h"
#include "ui/PillSwitch.h"
#include "ui/Theme.h"

#include <QDir>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace corvane {

namespace {

bool differsByHalfAPoint(const QRectF &a, const QRectF &b)
{
    return std::abs(a.x() - b.x()) > 0.5 || std::abs(a.y() - b.y()) > 0.5 || std::abs(a.width() - b.width()) > 0.5
        || std::abs(a.height() - b.height()) > 0.5;
}

QEasingCurve expandingCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.2, 0.9), QPointF(0.25, 1), QPointF(1, 1));
    return curve;
}

// The rounded corners of a card at `zoom`, filled with `ground` or stroked with `line`, as a
// nine-patch picture shared by every card of that look: a card's frame is then a few small
// copies at any size, where filling or stroking its whole rounded outline rasterised every
// row of the card at every step of a zoom.
QPixmap cardCornerPicture(const QColor &ground, const QColor &line, double zoom, int inside, qreal ratio)
{
    const QString key = PictureCache::key("corvane-card-corners",
                                          {double(ground.rgba()), double(line.rgba()), zoom, ratio});
    const int side = 2 * inside + 1;
    return PictureCache::square(key, side, ratio, [&](QPainter &painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(zoom, zoom);
        const QRectF shape(0, 0, side / zoom, side / zoom);
        if (ground.isValid())
            painter.fillPath(Painting::rounded(shape, Radius::card), ground);
        if (line.isValid()) {
            painter.setPen(QPen(line, 1));
            painter.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), Radius::card - 0.5, Radius::card - 0.5);
        }
    });
}

} // namespace

CardNode::CardNode(const Agent &agent, CardContext &context, QObject *parent)
    : QObject(parent)
    , m_id(agent.id)
    , m_model(agent)
    , m_context(context)
    , m_frame(documentFrame(agent))
    , m_drawing(this, [this] { emit drawingChanged(); })
{
    m_model.setFace(context.face(agent));
    m_model.setResting(resting());
    followWidth();
    connect(&m_move, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyFrame(value.toRectF()); });
    m_clock.setSingleShot(true);
    connect(&m_clock, &QTimer::timeout, this, [this] { m_drawing.redraw(); });
    // The card-look setting is read, not observed, by the drawing of a conversation card: with or
    // without a widget, the card is drawn again in the look it now asks for.
    connect(&platform::Defaults::shared(), &platform::Defaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String("tileLook") && !terminalLook())
            m_drawing.redraw();
    });
}

// ---- State ----

bool CardNode::isLive() const
{
    return corvane::isLive(m_model.agent().status);
}

void CardNode::activate()
{
    m_context.activate(m_id);
}

// ---- Snapshots ----

void CardNode::update(const Agent &agent, const std::optional<Account> &account, const std::optional<Project> &project,
                      bool selected, bool fresh)
{
    m_model.setAgent(agent);
    m_model.setSelected(selected);
    if (m_model.setFresh(fresh) && fresh && m_updatedOnce)
        m_flashPending = true;
    m_updatedOnce = true;
    m_model.setProject(project);

    std::optional<QString> parentName;
    if (agent.parentId)
        if (const Agent *parent = m_context.snapshot().findAgent(*agent.parentId))
            parentName = parent->shownName();
    m_model.setParentName(std::move(parentName));
    m_model.setAccount(account);

    // The frame goes last: the card's widget follows it at once and reads the rest of the card,
    // which must be this snapshot's by then.
    if (!m_model.grab().holds()) {
        const QRectF target = documentFrame(agent);
        if (m_home) {
            if (differsByHalfAPoint(target, *m_home))
                m_home = target;
        } else if (differsByHalfAPoint(target, m_frame)) {
            setFrame(target);
        }
    }
}

// ---- Frame ----

QRectF CardNode::documentFrame(const Agent &agent)
{
    // The runner's numbers are not trusted: the frame is clamped to the board.
    const boardkit::Rect frame = boardkit::BoardSpace::documentFrame(agent.x, agent.y, agent.w, agent.h);
    return {frame.minX(), frame.minY(), frame.width(), frame.height()};
}

QRectF CardNode::runnerFrame(const QRectF &document)
{
    return document.translated(-kOrigin, -kOrigin);
}

QRectF CardNode::layoutFrame() const
{
    if (m_home)
        return *m_home;
    return m_settleTarget.value_or(m_frame);
}

void CardNode::setFrame(const QRectF &frame)
{
    m_move.stop();
    m_settleTarget.reset();
    m_bodySizeDuringMove.reset();
    applyFrame(frame);
}

void CardNode::applyFrame(const QRectF &frame)
{
    if (frame == m_frame)
        return;
    const bool resized = frame.size() != m_frame.size();
    m_frame = frame;
    m_model.setResting(resting());
    if (resized) {
        followWidth();
        m_drawing.redraw();
    }
    emit frameChanged(resized);
}

QStringList CardNode::faceLabels()
{
    return {tr("Visual"), tr("Terminal")};
}

CardGeometry::HeaderRoom CardNode::headerRoom() const
{
    return CardGeometry::headerRoom(m_frame.width(), isDeep(m_model.agent().kind), PillSwitch::widthFor(faceLabels()));
}

void CardNode::followWidth()
{
    const CardGeometry::HeaderRoom room = headerRoom();
    m_model.setNarrow(room.narrow);
    m_model.setReserved(room.reserved);
}

void CardNode::setHome(std::optional<QRectF> home)
{
    m_home = std::move(home);
    emit layoutChanged();
}

bool CardNode::resting() const
{
    return m_model.agent().kind == Agent::Kind::shell && m_frame.height() <= kRestingHeight;
}

bool CardNode::goingToRest() const
{
    return m_settleTarget && m_settleTarget->height() <= kRestingHeight && m_model.agent().kind == Agent::Kind::shell;
}

// ---- Motion ----

void CardNode::expand(const QRectF &target, const std::optional<QRectF> &start)
{
    if (!m_home)
        m_home = m_settleTarget.value_or(m_frame);
    m_model.grab().drop();
    int duration = 420;
    QEasingCurve curve = Motion::easeOut();
    if (start) {
        m_settleTarget.reset();
        m_move.stop();
        applyFrame(*start);
        duration = 500;
        curve = expandingCurve();
    }
    emit layoutChanged();
    move(target, duration, curve);
}

void CardNode::move(const QRectF &target, int durationMs, const QEasingCurve &curve)
{
    m_settleTarget = target;
    m_move.stop();
    disconnect(&m_move, &QVariantAnimation::finished, this, nullptr);
    if (durationMs > 0 && !Motion::reduced()) {
        if (target.size() != m_frame.size()) {
            // The body is laid out once at the larger size instead of at every step.
            const QSizeF before = bodySize();
            m_bodySizeDuringMove = QSizeF(std::max(before.width(), target.width()),
                                          std::max(before.height(), target.height()));
            emit layoutChanged();
        }
        m_move.setStartValue(m_frame);
        m_move.setEndValue(target);
        m_move.setDuration(durationMs);
        m_move.setEasingCurve(curve);
        connect(&m_move, &QVariantAnimation::finished, this, [this, target] {
            if (m_settleTarget != target)
                return;
            m_settleTarget.reset();
            m_bodySizeDuringMove.reset();
            emit layoutChanged();
            emit moveEnded();
        });
        m_move.start();
        return;
    }
    m_bodySizeDuringMove.reset();
    applyFrame(target);
    m_settleTarget.reset();
    emit layoutChanged();
    emit moveEnded();
}

void CardNode::settle(const QRectF &target, bool animated, bool slow)
{
    const int turn = m_model.grab().settle(target);
    move(target, animated ? (slow ? 500 : Motion::arriveMs) : 0, Motion::easeOut());
    store(target, turn);
    // Until then, snapshots that still report the old frame do not pull the card back.
    QTimer::singleShot(kGrabHoldMs, this, [this, turn] { m_model.grab().release(turn); });
}

QCoro::Task<> CardNode::store(QRectF target, int turn)
{
    const bool stored = co_await guarded(this, m_context.place(m_id, runnerFrame(target)));
    // Refused (or with no runner to ask), the runner keeps the frame it had, and so does the
    // card, unless it has moved again since.
    if (!stored && m_model.grab().still(turn))
        putBack();
}

void CardNode::putBack()
{
    m_model.grab().drop();
    move(documentFrame(m_model.agent()), Motion::arriveMs, Motion::easeOut());
}

void CardNode::stop()
{
    m_move.stop();
    m_clock.stop();
}

// ---- Drawing ----

bool CardNode::terminalLook() const
{
    return m_model.face() == CardFace::terminal || !isDeep(m_model.agent().kind);
}

bool CardNode::paintsDark(const QWidget *board) const
{
    if (terminalLook())
        return true;
    if (const std::optional<TileLook::Appearance> look = TileLook::appearance())
        return *look == TileLook::Appearance::dark;
    return isDark(board);
}

void CardNode::draw(QPainter &painter, QSize size, qreal ratio, const QRect &area, double zoom, bool dark)
{
    m_drawing.draw(painter, size, ratio, area,
                   [this, size, zoom, dark](QPainter &into) { paintDrawing(into, size, zoom, dark); });
}

void CardNode::paintDrawing(QPainter &painter, QSize size, double zoom, bool dark)
{
    const QRect pixels(QPoint(0, 0), size);
    const QRectF bounds(QPointF(0, 0), m_frame.size());
    const AdaptiveColor &ground = terminalLook() ? Theme::terminal : Theme::tile;
    const int inside = int(std::ceil(Radius::card * zoom));
    const qreal ratio = painter.device()->devicePixelRatioF();
    Painting::ninePatchBorder(painter, pixels, cardCornerPicture(ground.resolve(dark), QColor(), zoom, inside, ratio),
                              inside);
    painter.fillRect(pixels.adjusted(inside, inside, -inside, -inside), ground.resolve(dark));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(zoom, zoom);
    painter.setClipPath(Painting::rounded(bounds, Radius::card));
    if (m_bodyGround && !m_model.far())
        painter.fillRect(m_bodyGround->area, m_bodyGround->color);
    if (m_model.far()) {
        NodeSummary::Context context;
        context.dark = dark;
        const AccentTones tones = corvane::tones(AccentState::shared().accent());
        context.accentInk = tones.ink.resolve(dark);
        context.accentButton = tones.button;
        context.since = m_context.statusSince(m_id);
        context.turnTook = m_context.turnTook(m_id);
        context.now = QDateTime::currentDateTime();
        // With zones the board already says which project a card belongs to.
        context.zones = m_context.zonesShown();
        context.cliName = m_model.agent().cliName(m_context.snapshot());
        context.homePath = QDir::homePath();
        context.logos = &m_context.logos();
        NodeSummary::paint(painter, m_model, m_frame.size(), context);
        m_tips.clear();
    } else {
        NodeHeader::Look look;
        look.dark = dark;
        look.cliName = m_model.agent().cliName(m_context.snapshot());
        look.logos = &m_context.logos();
        m_tips = NodeHeader::paint(painter, m_model, m_frame.width(), look);
    }
    painter.restore();
    // The body's border: a hairline on terminal cards, the tile's line on the others.
    const QColor line = (terminalLook() ? Theme::hairline : Theme::tileLine).resolve(dark);
    Painting::ninePatchBorder(painter, pixels, cardCornerPicture(QColor(), line, zoom, inside, ratio), inside);
    scheduleClock();
}

void CardNode::setBodyGround(const std::optional<BodyGround> &ground)
{
    if (ground == m_bodyGround)
        return;
    m_bodyGround = ground;
    m_drawing.redraw();
}

void CardNode::scheduleClock()
{
    // A far summary's time goes stale by itself. It is redrawn on its cadence from each paint,
    // so only while the card is painted, that is on screen; a card showing no time runs no timer.
    const bool sinceKnown = m_context.statusSince(m_id).has_value();
    if (NodeSummary::showsTime(m_model, sinceKnown))
        m_clock.start(NodeSummary::refreshMs(m_model, sinceKnown));
    else
        m_clock.stop();
}

} // namespace corvane
