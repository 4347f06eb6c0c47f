/*
 * Drives one agent's card on the board: it turns store snapshots into model state, moves and
 * resizes the card, and places its terminal, placeholder page and header buttons. Snapshots enter
 * through update, while frame changes from snapshots and animation steps meet in applyFrame, which
 * lays out again on a new size and signals the board. The frame, home, settle target and temporary
 * body size are shared state that decides which rectangle counts at a given moment. Geometry is
 * kept in unscaled card points, and toWidget applies the zoom when children are placed.
 */
#include "card/NodeView.h"

#include "card/CorvaneTerminal.h"
#include "card/TerminalConnection.h"
#include "store/Store.h"
#include "ui/GhostButton.h"
#include "ui/Motion.h"
#include "ui/PillSwitch.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace corvane {

namespace {

// Ignores shifts of up to half a unit on each value, so rounding in a snapshot does not move the
// card: x 100 against 100.4 counts as equal, 100 against 100.6 does not.
bool differs(const QRectF &a, const QRectF &b)
{
    return std::abs(a.x() - b.x()) > 0.5 || std::abs(a.y() - b.y()) > 0.5 || std::abs(a.width() - b.width()) > 0.5
        || std::abs(a.height() - b.height()) > 0.5;
}

// Rises steeply at first and then eases in slowly. The segment has to end at (1, 1), or the
// animation would not finish on its target.
QEasingCurve expandCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.2, 0.9), QPointF(0.25, 1), QPointF(1, 1));
    return curve;
}

} // namespace

NodeView::NodeView(const Agent &agent, Endpoint endpoint, Store &store, CanvasHost &host, QWidget *parent)
    : QWidget(parent),
      m_id(agent.id),
      m_model(agent),
      m_store(store),
      m_host(host),
      m_endpoint(std::move(endpoint)),
      m_frame(documentFrame(agent)),
      m_face(store.face(agent)),
      m_live(corvane::isLive(agent.status))
{
    // The rounded corners leave pixels unpainted, so Qt must not assume that paintEvent covers the
    // whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_terminal = new CorvaneTerminal(QSize(640, 400), this);
    // Takes the member m_endpoint, because the constructor's parameter has already been moved
    // from.
    m_connection = std::make_unique<TerminalConnection>(m_endpoint, agent.id, m_terminal);
    // Insets of 12 and 56 turn a 720 × 456 card into a 708 × 400 terminal, the same size a resting
    // shell gets here and the one it will have after wake.
    const bool restingShell = agent.kind == Agent::Kind::shell && m_frame.height() <= kRestingHeight;
    // A resting shell's stream still gets a normal size before the card wakes.
    m_terminal->setGeometry(restingShell ? QRect(10, 50, 708, 400)
                                         : QRect(10, 50, int(m_frame.width() - 12), int(m_frame.height() - 56)));

    const bool deep = isDeep(agent.kind);
    m_moreButton = new GhostButton(QStringLiteral("ellipsis"), tr("Más acciones"), 28, this);
    m_searchButton = new GhostButton(QStringLiteral("magnifyingglass"), tr("Buscar una acción o un agente (Ctrl+K)"), 28, this);
    m_filesButton = new GhostButton(QStringLiteral("doc.text"), tr("Abrir un archivo de su carpeta (Ctrl+P)"), 28, this);
    m_faceSwitch = new PillSwitch({tr("Visual"), tr("Terminal")}, this);
    m_faceSwitch->setAccessibleName(tr("Vista de la tarjeta"));
    m_filesButton->setVisible(deep);
    m_faceSwitch->setVisible(deep);
    // The choice is stored before it is shown. focusBody returns while the model is not selected;
    // in that case update gives the focus once a snapshot brings the selection.
    connect(m_faceSwitch, &PillSwitch::userChanged, this, [this](int index) {
        const CardFace chosen = index == 1 ? CardFace::terminal : CardFace::visual;
        m_store.setFace(chosen, m_id);
        showFace(chosen);
        activate();
        focusBody();
    });

    for (QVariantAnimation *animation : {&m_move, &m_fade, &m_veilFade})
        animation->setParent(nullptr);
    // Steps go through applyFrame, not setFrame, which would stop the very animation that is
    // running.
    connect(&m_move, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        applyFrame(value.toRectF());
    });
    connect(&m_veilFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_veil = value.toReal();
        QWidget::update();
    });

    // The connection may ask after the card is gone, so the callback holds a QPointer and answers
    // false then. It reads the status from the model, which update refreshes first.
    m_connection->shouldStay = [card = QPointer<NodeView>(this)] {
        return card && corvane::isLive(card->m_model.agent().status);
    };
    // Typed input is refused while the terminal is not the body on view, that is on the visual
    // face or in the far presentation.
    m_connection->acceptsInput = [card = QPointer<NodeView>(this)] {
        return card && card->m_face == CardFace::terminal && !card->m_zoomedOut;
    };
    if (m_live)
        m_connection->attach();
    showFace(m_face);
    layoutControls();
}

// After close() this closes the connection a second time, so closing it must stay harmless when
// repeated. It happens here, while the terminal, a child widget, still exists.
NodeView::~NodeView()
{
    if (m_connection)
        m_connection->close();
}

// ---- Snapshots ----

void NodeView::update(const Agent &agent, const std::optional<Account> &account, const std::optional<Project> &project,
                      bool selected, double fontSize, bool fresh)
{
    // Comes first because resting, layoutControls and the connection's callback read the agent
    // from the model further on.
    m_model.setAgent(agent);
    if (fresh != m_model.fresh()) {
        m_model.setFresh(fresh);
        if (fresh && m_updatedOnce)
            m_flashPending = true;
    }
    m_updatedOnce = true;
    m_model.setProject(project);

    // Stays empty when the agent has no parent or the parent is not in the present snapshot.
    std::optional<QString> parentName;
    if (agent.parentId) {
        for (const Agent &other : m_store.snapshot.peek().agents) {
            if (other.id == *agent.parentId) {
                parentName = other.shownName();
                break;
            }
        }
    }
    m_model.setParentName(std::move(parentName));
    m_model.setAccount(account);

    // m_fontSize starts at 0, so the first real size configures the terminal, and later snapshots
    // do so on a change.
    if (fontSize != m_fontSize) {
        m_fontSize = fontSize;
        m_terminal->configure(fontSize);
    }

    // A grabbed card ignores the snapshot's frame. An expanded one takes it as the new home and
    // stays where it is. Otherwise setFrame jumps there and cancels a running move.
    if (!m_grabbed) {
        const QRectF target = documentFrame(agent);
        if (m_home) {
            if (differs(target, *m_home))
                m_home = target;
        } else if (differs(target, m_frame)) {
            setFrame(target);
        }
    }

    // Focus follows the change of selection, not the selection itself, so repeated snapshots do
    // not pull the keyboard back. The model is set first because focusBody checks it.
    const bool wasSelected = m_model.selected();
    m_model.setSelected(selected);
    if (selected && !wasSelected) {
        focusBody();
    } else if (!selected && wasSelected) {
        // The board gets the keyboard only if this card's body had it; focus held elsewhere is
        // left alone.
        QWidget *focused = QApplication::focusWidget();
        if (focused && (focused == m_terminal || (m_visual && m_visual->isAncestorOf(focused)) || focused == m_visual)) {
            if (QWidget *board = m_host.view())
                board->setFocus(Qt::OtherFocusReason);
        }
    }

    // Attaches on the change to live only. Nothing is closed here when the agent stops being live;
    // shouldStay then answers false.
    const bool live = corvane::isLive(agent.status);
    if (live != m_live) {
        m_live = live;
        showFace(m_face);
        if (live)
            m_connection->attach();
    }

    refreshLook();
    if (m_flashPending)
        m_flashPending = false;
    QWidget::update();
}

// ---- Frame ----

QRectF NodeView::documentFrame(const Agent &agent)
{
    return {agent.x + kOrigin, agent.y + kOrigin, agent.w, agent.h};
}

QRectF NodeView::runnerFrame(const QRectF &document)
{
    return document.translated(-kOrigin, -kOrigin);
}

QRectF NodeView::layoutFrame() const
{
    if (m_home)
        return *m_home;
    return m_settleTarget.value_or(m_frame);
}

void NodeView::setFrame(const QRectF &frame)
{
    // Stopping an animation midway does not emit finished, so a cancelled move sends no moveEnded.
    // The target and body size must be cleared here, or layout would go on using them.
    m_move.stop();
    m_settleTarget.reset();
    m_bodySizeDuringMove.reset();
    applyFrame(frame);
}

// An unchanged frame emits nothing. A pure shift skips layout, since children are placed relative
// to the card.
void NodeView::applyFrame(const QRectF &frame)
{
    if (frame == m_frame)
        return;
    const bool resized = frame.size() != m_frame.size();
    m_frame = frame;
    if (resized) {
        layoutControls();
        layoutBody();
    }
    emit frameChanged();
}

// ---- Motion ----

void NodeView::arrive()
{
    // The board fades the card in; the card itself needs nothing more than to be shown.
    QWidget::show();
}

void NodeView::leave()
{
    if (!window() || !parentWidget()) {
        close();
        return;
    }
    close();
}

// The card leaves the board at once but is deleted when control returns to the event loop, so a
// caller may still be inside one of its methods.
void NodeView::close()
{
    m_connection->close();
    m_move.stop();
    hide();
    setParent(nullptr);
    deleteLater();
}

// Home is recorded on the first expand only, so expanding again keeps the way back. If a move is
// running, its target becomes home, not the point the card happens to be passing.
void NodeView::expand(const QRectF &target, const std::optional<QRectF> &start)
{
    if (!m_home)
        m_home = m_settleTarget.value_or(m_frame);
    m_grabbed.reset();
    int duration = 420;
    QEasingCurve curve = Motion::easeOut();
    if (start) {
        // Cleared before applyFrame, whose layout would otherwise still see the old target through
        // goingToRest.
        m_settleTarget.reset();
        applyFrame(*start);
        duration = 500;
        curve = expandCurve();
    }
    layoutControls();
    move(target, duration, curve);
}

void NodeView::move(const QRectF &target, int durationMs, const QEasingCurve &curve)
{
    m_settleTarget = target;
    m_move.stop();
    if (durationMs > 0 && !Motion::reduced()) {
        if (target.size() != m_frame.size()) {
            // The body is laid out once at the larger of both sizes, so the terminal is not
            // resized at every step: 720 × 456 moving to 1000 × 400 uses 1000 × 456. A move that
            // interrupts another starts from the size already in use, so the body does not shrink
            // midway.
            const QSizeF before = m_bodySizeDuringMove.value_or(m_frame.size());
            m_bodySizeDuringMove = QSizeF(std::max(before.width(), target.width()),
                                          std::max(before.height(), target.height()));
            layoutBody();
        }
        m_move.setStartValue(m_frame);
        m_move.setEndValue(target);
        m_move.setDuration(durationMs);
        m_move.setEasingCurve(curve);
        // Drops the handler of the previous move; otherwise handlers would pile up and one ending
        // could emit moveEnded several times.
        disconnect(&m_move, &QVariantAnimation::finished, this, nullptr);
        connect(&m_move, &QVariantAnimation::finished, this, [this, target] {
            if (m_settleTarget != target)
                return;
            m_settleTarget.reset();
            m_bodySizeDuringMove.reset();
            layoutBody();
            emit moveEnded();
        });
        m_move.start();
        return;
    }
    // The body size goes first so that applyFrame lays out at the real size. The second layout is
    // needed because applyFrame does nothing for an equal frame. moveEnded is emitted here before
    // move returns.
    m_bodySizeDuringMove.reset();
    applyFrame(target);
    m_settleTarget.reset();
    layoutBody();
    emit moveEnded();
}

// The grab is set before the frame is stored, so a snapshot that still carries the old frame
// cannot pull the card back. The timer is bound to the card and lapses if the card is deleted.
void NodeView::settle(const QRectF &target, bool animated, bool slow)
{
    m_grabbed = target;
    move(target, animated ? (slow ? 500 : Motion::arriveMs) : 0, Motion::easeOut());
    m_store.place(m_id, runnerFrame(target));
    QTimer::singleShot(kGrabHoldMs, this, [this] { m_grabbed.reset(); });
}

// Does nothing for other kinds, for shells higher than kRestingHeight or for expanded cards. The
// top-left corner stays put.
void NodeView::wake(bool animated)
{
    if (m_model.agent().kind != Agent::Kind::shell || m_frame.height() > kRestingHeight || m_home)
        return;
    activate();
    settle(QRectF(m_frame.topLeft(), QSizeF(720, 456)), animated, false);
    // Delayed because focusBody refuses the terminal while the card's height still counts as
    // resting.
    QTimer::singleShot(300, this, [this] { focusBody(); });
}

// ---- Selection and keyboard ----

void NodeView::activate()
{
    // Runs even when the card is already selected, since a new result may have come in meanwhile.
    m_store.markSeen(m_id);
    if (m_store.selectedAgentID() != m_id)
        m_store.setSelectedAgentID(m_id);
}

void NodeView::focusBody()
{
    if (!m_model.selected())
        return;
    if (m_store.keyboardHeld() > QDateTime::currentDateTime())
        return;
    if (m_face == CardFace::terminal) {
        if (!m_live || resting())
            return;
        m_terminal->setFocus(Qt::OtherFocusReason);
    } else if (m_visual) {
        m_visual->setFocus(Qt::OtherFocusReason);
    }
}

// ---- Faces ----

void NodeView::showFace(CardFace face)
{
    // Compared before m_face is overwritten. Calls that pass the present face, made to refresh the
    // body, therefore do not animate the switch.
    const bool animated = face != m_face && window() && isVisible();
    m_face = face;
    m_faceSwitch->select(face == CardFace::visual ? 0 : 1, animated);
    if (face == CardFace::visual && !m_visual) {
        // The conversation face is not built yet: a plain placeholder takes its place.
        m_visual = new QWidget(this);
        m_visual->setFocusPolicy(Qt::StrongFocus);
    }
    // Must follow the creation above: a child added to a visible parent stays hidden until it is
    // shown.
    showBody();
    m_model.setFace(face);
    refreshLook();
    layoutControls();
    placeChildren();
}

// ---- Zoom and presentation ----

void NodeView::setZoom(double zoom)
{
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (zoom == m_zoom || !(zoom > 0))
        return;
    m_zoom = zoom;
    placeChildren();
    QWidget::update();
}

void NodeView::setZoomedOut(bool far, bool tiny)
{
    // Handled before the early return, because tiny can change while far stays the same.
    if (tiny != m_model.tiny())
        m_model.setTiny(tiny);
    if (far == m_zoomedOut)
        return;
    m_zoomedOut = far;
    m_model.setFar(far);
    const bool deep = isDeep(m_model.agent().kind);
    m_moreButton->setVisible(!far);
    m_searchButton->setVisible(!far);
    m_filesButton->setVisible(!far && deep);
    m_faceSwitch->setVisible(!far && deep && !m_model.narrow());
    // Same face, but showBody has to run again to hide or show the bodies for the new
    // presentation.
    showFace(m_face);
    QWidget::update();
}

void NodeView::dim(bool dimmed, bool animated)
{
    const qreal target = dimmed ? 0.62 : 0;
    // Compares targets, not the present opacity, so a repeated call during a fade does not restart
    // it. A reversed fade starts from the present opacity and does not jump.
    if (target == m_veilTarget)
        return;
    m_veilTarget = target;
    m_veilFade.stop();
    if (animated && !Motion::reduced()) {
        m_veilFade.setStartValue(m_veil);
        m_veilFade.setEndValue(target);
        m_veilFade.setDuration(Motion::arriveMs);
        m_veilFade.setEasingCurve(Motion::easeOut());
        m_veilFade.start();
    } else {
        m_veil = target;
        QWidget::update();
    }
}

// ---- Layout ----

bool NodeView::resting() const
{
    return m_model.agent().kind == Agent::Kind::shell && m_frame.height() <= kRestingHeight;
}

// True while a shell shrinks, say from 456 to 112 high. placeChildren then leaves the terminal's
// size alone, so its stream is not squeezed into the resting height.
bool NodeView::goingToRest() const
{
    return m_settleTarget && m_settleTarget->height() <= kRestingHeight && m_model.agent().kind == Agent::Kind::shell;
}

bool NodeView::showsQuickKeys() const
{
    return false;
}

// Works out the width the header must leave free on the right. A card that is not deep reserves 69
// + 4 = 73; a deep one reserves 103, plus the switch and 8 more from a width of 560 up. These
// offsets must match those in placeChildren.
void NodeView::layoutControls()
{
    const double w = m_frame.width();
    m_model.setNarrow(w < 560);
    double x = w - 9 - 28 - 2 - 28 - 2;
    if (isDeep(m_model.agent().kind))
        x -= 28 + 6;
    else
        x -= 4;
    if (isDeep(m_model.agent().kind) && w >= 560)
        x -= m_faceSwitch->sizeHint().width() + 8;
    m_faceSwitch->setVisible(isDeep(m_model.agent().kind) && w >= 560 && !m_zoomedOut);
    m_model.setReserved(std::trunc(w - x));
    placeChildren();
}

void NodeView::layoutBody()
{
    placeChildren();
}

void NodeView::showBody()
{
    const bool rest = resting();
    if (m_visual)
        m_visual->setVisible(m_face == CardFace::visual && !m_zoomedOut);
    const bool terminalShown = m_face == CardFace::terminal && !m_zoomedOut && !rest;
    m_terminal->setVisible(terminalShown);
    m_terminal->setShown(terminalShown);
    m_model.setResting(rest);
}

// Rounds outwards so that no part is cut off: at zoom 0.5 a button at (683, 9) sized 28 × 28
// becomes (341, 4) sized 15 × 15.
QRect NodeView::toWidget(const QRectF &cardRect) const
{
    return QRectF(cardRect.topLeft() * m_zoom, cardRect.size() * m_zoom).toAlignedRect();
}

void NodeView::placeChildren()
{
    // Bodies use the size held during a move, while the buttons follow the actual frame width and
    // so stay at the moving right edge.
    const QSizeF body = m_bodySizeDuringMove.value_or(m_frame.size());
    const double w = m_frame.width();
    if (!resting() && !goingToRest())
        m_terminal->setGeometry(toWidget(QRectF(10, 50, body.width() - 12, std::max(0.0, body.height() - 56))));
    if (m_visual)
        m_visual->setGeometry(toWidget(QRectF(0, kHeaderHeight, body.width(), body.height() - kHeaderHeight)));
    // Runs from right to left. At a width of 720 the buttons start at 683, 653 and 623, and the
    // switch ends at 617.
    double x = w - 9 - 28;
    m_moreButton->setGeometry(toWidget(QRectF(x, 9, 28, 28)));
    x -= 2 + 28;
    m_searchButton->setGeometry(toWidget(QRectF(x, 9, 28, 28)));
    x -= 2;
    if (isDeep(m_model.agent().kind)) {
        x -= 28;
        m_filesButton->setGeometry(toWidget(QRectF(x, 9, 28, 28)));
        x -= 6;
        const double switchWidth = m_faceSwitch->sizeHint().width();
        m_faceSwitch->setGeometry(toWidget(QRectF(x - switchWidth, 10, switchWidth, 26)));
    }
}

// ---- Look ----

bool NodeView::terminalLook() const
{
    // Kinds that are not deep count as terminal cards whatever face is stored.
    return m_face == CardFace::terminal || !isDeep(m_model.agent().kind);
}

void NodeView::refreshLook()
{
    QWidget::update();
}

// ---- Events ----

void NodeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on drawing is in card points, so the radius of 20 scales with the card.
    painter.scale(m_zoom, m_zoom);
    const QRectF bounds(QPointF(0, 0), m_frame.size());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1c, 0x1d, 0x21));
    painter.drawRoundedRect(bounds, 20, 20);
    // Drawn last, because the opacity set here would apply to whatever is painted after it.
    if (m_veil > 0) {
        painter.setOpacity(m_veil);
        painter.setBrush(QColor(0x10, 0x10, 0x12));
        painter.drawRoundedRect(bounds, 20, 20);
    }
}

void NodeView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

void NodeView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
}

bool NodeView::event(QEvent *event)
{
    return QWidget::event(event);
}

} // namespace corvane
