#include "card/CardWidget.h"

#include "BoardSpace.h"
#include "card/CardActions.h"
#include "card/CardGeometry.h"
#include "card/CardHalo.h"
#include "card/CardLook.h"
#include "card/CardRing.h"
#include "card/CardShape.h"
#include "card/CardStill.h"
#include "card/ClickTarget.h"
#include "card/ConversationFace.h"
#include "card/CorvaneTerminal.h"
#include "card/DragStrip.h"
#include "card/NodeSummary.h"
#include "card/OverlaySplit.h"
#include "card/PeekingMascot.h"
#include "card/QuickChip.h"
#include "card/QuickKeys.h"
#include "card/RestingShell.h"
#include "card/ResumeOverlay.h"
#include "card/ShellDrawer.h"
#include "card/Shield.h"
#include "card/StatusSummary.h"
#include "card/TerminalConnection.h"
#include "platform/Defaults.h"
#include "store/Attention.h"
#include "store/BoardLayout.h"
#include "store/Store.h"
#include "ui/AccentState.h"
#include "ui/GhostButton.h"
#include "ui/KeyboardFollowsView.h"
#include "ui/Keys.h"
#include "ui/Motion.h"
#include "ui/Painting.h"
#include "ui/PictureCache.h"
#include "ui/PillSwitch.h"
#include "ui/Sending.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHelpEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolTip>

#include <cmath>

namespace corvane {

// The board-coloured veil over the whole card (its terminal too) while another card has the
// focus. It lets every click through.
class CardVeil : public QWidget {
public:
    explicit CardVeil(QWidget *card) : QWidget(card)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
        m_fade.setEasingCurve(Motion::easeOut());
        QObject::connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_opacity = value.toReal();
            setVisible(m_opacity > 0);
            update();
        });
    }

    qreal opacity() const { return m_opacity; }
    void setRadius(qreal radius) { m_radius = radius; }
    void setColor(const QColor &color) { m_color = color; }
    // Paints nothing while the card's picture is taken.
    void setBlank(bool blank) { m_blank = blank; }

    void fadeTo(qreal target, bool animated)
    {
        m_fade.stop();
        if (animated && !Motion::reduced()) {
            m_fade.setStartValue(m_opacity);
            m_fade.setEndValue(target);
            m_fade.setDuration(Motion::arriveMs);
            m_fade.start();
            setVisible(true);
            raise();
            return;
        }
        m_opacity = target;
        setVisible(target > 0);
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_blank)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_opacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(rect(), m_radius, m_radius);
    }

private:
    qreal m_opacity = 0;
    bool m_blank = false;
    qreal m_radius = Radius::card;
    QColor m_color = Theme::boardGround.dark;
    QVariantAnimation m_fade;
};

CardWidget::CardWidget(CardNode &node, Store &store, Endpoint endpoint, CanvasHost &host, QWidget *parent)
    : QWidget(parent)
    , m_node(node)
    , m_model(node.model())
    , m_store(store)
    , m_host(host)
    , m_endpoint(std::move(endpoint))
    , m_face(node.model().face())
    , m_live(corvane::isLive(node.model().agent().status))
{
    const Agent &agent = m_model.agent();
    const QRectF frame = node.frame();
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    resize(frame.size().toSize());
    m_terminal = new CorvaneTerminal(QSize(640, 400), this);
    m_connection = std::make_unique<TerminalConnection>(m_endpoint, agent.id, m_terminal);
    // A resting shell's stream still gets a normal size before the card wakes.
    m_terminal->setGeometry(node.resting() ? QRect(10, 50, 708, 400)
                                           : QRect(10, 50, int(frame.width() - 12), int(frame.height() - 56)));

    const bool deep = isDeep(agent.kind);
    m_moreButton = new GhostButton(QStringLiteral("ellipsis"), tr("Más acciones"), 15, this);
    m_searchButton = new GhostButton(
        QStringLiteral("magnifyingglass"),
        withShortcut(tr("Buscar una acción o un agente"), QKeySequence(Qt::CTRL | Qt::Key_K)), 15, this);
    m_filesButton = new GhostButton(
        QStringLiteral("doc.text"),
        withShortcut(tr("Abrir un archivo de su carpeta"), QKeySequence(Qt::CTRL | Qt::Key_P)), 15, this);
    m_faceSwitch = new PillSwitch(CardNode::faceLabels(), this);
    m_faceSwitch->setAccessibleName(tr("Vista de la tarjeta"));
    m_filesButton->setVisible(deep);
    m_faceSwitch->setVisible(deep);
    buildControls();
    m_veilView = new CardVeil(this);
    m_still = new CardStill(this, m_veilView);
    connect(m_still, &CardStill::staled, this, &CardWidget::pictureStaled);

    connect(&node, &CardNode::frameChanged, this, &CardWidget::followFrame);
    connect(&node, &CardNode::layoutChanged, this, &CardWidget::layoutControls);
    connect(&node, &CardNode::drawingChanged, this, qOverload<>(&QWidget::update));
    connect(m_terminal, &platform::TermView::groundChanged, this, &CardWidget::followTerminalGround);
    // Any preference may change the card's look (the card-look setting among them); the unseen
    // results kept beside them, rewritten as turns end, do not.
    connect(&platform::Defaults::shared(), &platform::Defaults::changed, this, [this](const QString &key) {
        if (key != Attention::unseenKey)
            refreshLook();
    });

    m_connection->shouldStay = [card = QPointer<CardWidget>(this)] {
        return card && corvane::isLive(card->model().agent().status);
    };
    m_connection->acceptsInput = [card = QPointer<CardWidget>(this)] {
        return card && card->m_face == CardFace::terminal && !card->m_zoomedOut;
    };
    if (m_live)
        m_connection->attach();
    m_overlay->describe(agent, StatusSummary::cause(agent));
    showFace(m_face);
    layoutControls();
    followParent();
}

CardActions *CardWidget::actions() const
{
    return m_actions;
}

void CardWidget::buildControls()
{
    const Agent &agent = m_model.agent();
    m_actions = m_node.actions();
    m_actions->attach(*this);
    // The window opens the switcher under the card's title; the card keeps what its items do.
    connect(m_actions, &CardActions::switcherWanted, this, [this](bool open) {
        if (!open) {
            m_store.setSwitcher(std::nullopt);
            return;
        }
        SwitcherRequest request;
        request.agentID = m_model.agent().id;
        request.anchor = mapToGlobal(QPoint(Space::md, std::min(height(), 44)));
        request.canStartNew = m_live;
        QPointer<CardWidget> self(this);
        request.startNew = [self] {
            if (self)
                self->m_actions->newConversation();
        };
        request.pick = [self](const QString &sessionID) {
            if (self)
                self->m_actions->resumeConversation(sessionID);
        };
        request.closed = [self] {
            if (self)
                self->m_actions->setSwitcherShown(false);
        };
        m_actions->setSwitcherShown(true);
        m_store.setSwitcher(std::move(request));
    });

    const auto makeShield = [this](QWidget *parent) {
        auto *shield = new Shield(parent);
        shield->onPress = [this] { m_actions->pressedShield(); };
        shield->onDouble = [this] { m_actions->shieldDouble(); };
        shield->onDragIn = [this] { activate(); };
        return shield;
    };
    m_shield = makeShield(this);
    // Over the terminal, the shield is the terminal's own child, so that output repaints the
    // terminal alone.
    new OverlaySplit(m_shield, m_terminal, makeShield(nullptr));

    m_overlay = new ResumeOverlay(this);
    m_overlay->setVisible(!m_live);
    m_overlay->onResume = [this] { m_store.resume(m_model.agent()); };
    followSending(m_overlay->button(), m_store, [&store = m_store, id = m_model.agent().id] {
        return store.restarting(id) ? Sending::own : Sending::none;
    });
    m_rest = new RestingShell(this);
    m_rest->hide();
    m_rest->onPress = [this] { wake(true); };

    // The header's strip takes presses, clicks, double clicks and drags; points go to the
    // actions in card points.
    m_strip = new DragStrip(this);
    m_strip->onPress = [this] { activate(); };
    m_strip->onClickAt = [this](QPointF at) { m_actions->headerClicked(at / m_zoom); };
    m_strip->onDoubleAt = [this](QPointF at) { m_actions->headerDouble(at / m_zoom); };
    m_strip->onDrag = [this](QSizeF by) { m_actions->dragged(by); };
    m_strip->onRelease = [this] { m_actions->commit(); };
    m_strip->onCancel = [this] { m_actions->takeBack(); };

    for (ClickTarget *&target : m_farTargets) {
        target = new ClickTarget(QString(), this);
        target->hide();
    }
    m_faceTarget = new ClickTarget(tr("Personalizar su Zozev"), this);
    m_faceTarget->setVisible(agent.kind != Agent::Kind::shell);
    m_faceTarget->onPress = [this](ClickTarget *) { m_actions->editFace(); };

    connect(m_moreButton, &QAbstractButton::clicked, this, [this] { m_actions->morePressed(m_moreButton); });
    connect(m_searchButton, &QAbstractButton::clicked, this, [this] { m_actions->searchPressed(); });
    connect(m_filesButton, &QAbstractButton::clicked, this, [this] { m_actions->filesPressed(); });
    connect(m_faceSwitch, &PillSwitch::userChanged, this,
            [this](int index) { m_actions->chooseFace(index == 0 ? CardFace::visual : CardFace::terminal); });

    if (isDeep(agent.kind)) {
        for (const QuickKey &key : quickKeys(agent.kind == Agent::Kind::codex)) {
            auto *chip = new QuickChip(key.title, key.symbol, key.code, key.help, this);
            chip->hide();
            chip->onPress = [this, key] { m_actions->type(key); };
            m_quickChips.append(chip);
        }
    }

    const auto makeGrip = [this](QWidget *parent) {
        auto *grip = new ResizeGrip(parent);
        grip->onDrag = [this](QSizeF by) { m_actions->resized(by); };
        grip->onRelease = [this] { m_actions->commit(); };
        grip->onCancel = [this] { m_actions->takeBack(); };
        return grip;
    };
    m_grip = makeGrip(this);
    new OverlaySplit(m_grip, m_terminal, makeGrip(nullptr));
}

CardWidget::~CardWidget()
{
    if (m_actions)
        m_actions->detach(*this);
    if (m_connection)
        m_connection->close();
    delete m_halo;
    delete m_ring;
    delete m_peek;
}

// ---- Snapshots ----

void CardWidget::refresh(double fontSize)
{
    const Agent &agent = m_model.agent();
    if (fontSize != m_fontSize) {
        m_fontSize = fontSize;
        m_terminal->configure(fontSize);
    }

    const bool selected = m_model.selected();
    const bool wasSelected = std::exchange(m_shownSelected, selected);
    if (selected && !m_actions->holdingShield())
        m_shield->hide();
    else if (!selected)
        m_shield->show();
    if (!selected && wasSelected && m_visual)
        m_visual->checkListening();

    const bool live = corvane::isLive(agent.status);
    if (live != m_live) {
        m_live = live;
        m_overlay->describe(agent, StatusSummary::cause(agent));
        showFace(m_face);
        if (live)
            m_connection->attach();
    }

    // The shell moves between folders without the card changing size: the resting face follows.
    if (m_node.resting())
        m_rest->showFolder(agent.cwd);
    // Snapshots come at every change of any agent: the far buttons are placed again only when
    // they change.
    if (farActions() != m_farActions)
        layoutFarActions();
    // A snapshot changes the card's look only when it changes whether the card paints dark; what
    // else the card's own drawing shows it follows by itself.
    if (!m_paletteSet || m_node.paintsDark(board()) != m_paletteDark)
        refreshLook();
    else
        refreshLight();
    if (m_peek)
        m_peek->refresh();
    if (m_node.takeFlash() && m_halo)
        m_halo->flash();
}

// ---- Frame ----

void CardWidget::followFrame(bool resized)
{
    if (resized) {
        thaw();
        layoutControls();
        showBody();
    }
    emit frameChanged();
}

// ---- Motion ----

void CardWidget::arrive()
{
    QWidget::show();
    if (!window())
        return;
    // The card fades in; its children fade with it through one opacity effect, dropped at the end.
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(0);
    setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setDuration(Motion::reduced() ? Motion::quickMs : Motion::arriveMs);
    fade->setEasingCurve(Motion::easeOut());
    connect(fade, &QPropertyAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void CardWidget::leave()
{
    // The keys typed while it fades are for no one.
    QWidget *focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused))
        if (KeyboardFollowsView *keyboard = KeyboardFollowsView::of(m_store))
            keyboard->toBoard();
    if (!window() || !parentWidget() || !isVisible()) {
        close();
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    fade->setDuration(Motion::quickMs);
    fade->setEasingCurve(Motion::leave());
    if (m_halo)
        m_halo->hide();
    if (m_ring)
        m_ring->setCardShown(false);
    if (m_peek)
        m_peek->hide();
    connect(fade, &QPropertyAnimation::finished, this, [this] { close(); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void CardWidget::close()
{
    if (m_visual)
        m_visual->close();
    m_actions->detach(*this);
    m_connection->close();
    hide();
    deleteLater();
}

void CardWidget::wake(bool animated)
{
    if (!m_node.resting() || m_node.home())
        return;
    activate();
    settle(QRectF(m_node.frame().topLeft(), QSizeF(720, 456)), animated, false);
    // Its terminal takes the keyboard once the shell is awake.
    focusBody();
}

void CardWidget::keepOut(const QRect &area)
{
    for (QWidget *part :
         {static_cast<QWidget *>(this), static_cast<QWidget *>(m_halo.data()), static_cast<QWidget *>(m_peek.data())}) {
        if (!part)
            continue;
        if (!area.intersects(part->geometry())) {
            if (!part->mask().isEmpty())
                part->clearMask();
            continue;
        }
        const QRegion shown = QRegion(part->rect()) - QRegion(area.translated(-part->pos()));
        // An empty mask would show it all: a mask outside it shows nothing.
        part->setMask(shown.isEmpty() ? QRegion(-1, -1, 1, 1) : shown);
    }
    if (m_ring)
        m_ring->keepOut(area);
}

// ---- Selection and keyboard ----

void CardWidget::focusBody()
{
    if (KeyboardFollowsView *keyboard = KeyboardFollowsView::of(m_store))
        keyboard->toCard(id());
}

QWidget *CardWidget::keyboardPart() const
{
    if (m_face == CardFace::visual)
        return m_visual;
    return m_live && !m_node.resting() ? m_terminal : nullptr;
}

// ---- Faces ----

void CardWidget::showFace(CardFace face)
{
    const bool animated = face != m_face && isVisible();
    m_face = face;
    m_faceSwitch->select(face == CardFace::visual ? 0 : 1, animated);
    if (face == CardFace::visual && !m_visual) {
        m_visual = new ConversationFace(m_store, m_endpoint, id(), this);
        m_visual->stackUnder(m_moreButton);
        m_visual->setZoom(m_zoom);
        m_visual->onTerminal = [this] { m_actions->chooseFace(CardFace::terminal); };
        m_visual->onFileSheet = [this](bool open) { m_actions->fileSheet(open); };
        m_visual->mayListen = [this] {
            return m_model.selected() && m_face == CardFace::visual && !m_zoomedOut && m_visual->isVisible()
                && isActiveWindow();
        };
    }
    m_model.setFace(face);
    showBody();
    refreshLook();
    layoutControls();
}

bool CardWidget::performOnPage(const QString &action)
{
    if (!m_visual)
        return false;
    m_visual->perform(action);
    return true;
}

// ---- Zoom and presentation ----

void CardWidget::setZoom(double zoom)
{
    place(geometry(), zoom);
}

void CardWidget::place(const QRect &geometry, double zoom)
{
    const bool rescaled = zoom != m_zoom && zoom > 0;
    const bool resized = geometry.size() != size();
    if (rescaled) {
        m_zoom = zoom;
        m_terminal->setZoom(zoom);
        // While the card's picture stands in, the page is not told: it would grab a still of its own.
        if (m_visual && !isFrozen())
            m_visual->setZoom(zoom);
        // The controls are placed in card points times the zoom: they draw at the same scale, as
        // the header's painted title and chips do.
        for (GhostButton *button : {m_moreButton, m_searchButton, m_filesButton})
            button->setZoom(zoom);
        m_faceSwitch->setZoom(zoom);
        for (QuickChip *chip : std::as_const(m_quickChips))
            chip->setZoom(zoom);
    }
    // A resize lays the children out and a move takes the halo along; the children are laid
    // out once per step of a zoom, not once for the scale and again for the size. The board
    // places its cards at every change of an agent: a geometry set, even unchanged, makes the
    // board's next paint work out again which of its hundreds of widgets hide what lies under them.
    // The first is always set: a card never sized would take its own size when shown.
    if (geometry != this->geometry() || !testAttribute(Qt::WA_Resized))
        setGeometry(geometry);
    if (rescaled && !resized) {
        placeChildren();
        followGeometry();
    }
    if (rescaled)
        m_node.redraw();
}

void CardWidget::freeze(bool seen)
{
    // A page cannot be left half laid out out of sight: it follows the zoom live until seen.
    if (!seen && showsPage())
        return;
    if (isFrozen()) {
        // A picture of another look, or blown up into coarse pixels, stands in until the board
        // takes it again a few cards a frame: every card's taken at the step that crosses a zoom
        // line would stall that frame. None at all (the card was out of sight) must not be seen,
        // nor one blown up into a blur: either is taken at once, at the present size.
        if (!seen || (m_still->hasPicture() && m_still->magnification() < CardStill::kBlurred))
            return;
        liven();
    }
    // A card that moves or resizes on its own paints live: its picture would stretch.
    if (!canTakePicture())
        return;
    if (seen && !pictureFits())
        takePicture();
    standStill();
}

void CardWidget::standStill()
{
    setPartsPainting(false);
    // Parts that claim to cover their area (terminals) would keep the board and the picture from
    // painting there: they claim nothing until the card thaws, so the parts may keep the
    // places of the step the picture was taken at.
    for (QWidget *part : findChildren<QWidget *>())
        if (part->testAttribute(Qt::WA_OpaquePaintEvent)) {
            part->setAttribute(Qt::WA_OpaquePaintEvent, false);
            m_opaqueParts.append(part);
        }
    // The terminal keeps taking output into its screen but draws none of it.
    m_terminal->setShown(false);
    m_still->cover();
    m_veilView->raise();
}

void CardWidget::takePicture()
{
    // The veil stays live above the picture, so a dimming that runs meanwhile is seen. It is
    // left out by painting nothing rather than by hiding it, which would paint the card again
    // and so make the new picture stale at once.
    m_veilView->setBlank(true);
    m_still->take(stillLook(), [this] { return grab(); });
    m_veilView->setBlank(false);
    m_thawedSincePicture = false;
}

void CardWidget::retakePicture()
{
    if (!canTakePicture())
        return;
    if (!isFrozen()) {
        takePicture();
        return;
    }
    // A page lays itself out and draws in its own process: one grabbed while the camera moves
    // may be half drawn. A card showing one keeps its picture until the camera rests.
    if (showsPage())
        return;
    // Laid out at the present size first, as a picture taken when the move started was.
    liven();
    takePicture();
    freeze();
}

bool CardWidget::pictureStale() const
{
    return m_still->stale();
}

qint64 CardWidget::pictureAgeMs() const
{
    return m_still->ageMs();
}

qint64 CardWidget::quietMs() const
{
    return m_still->quietMs();
}

bool CardWidget::hasPicture() const
{
    return m_still->hasPicture();
}

bool CardWidget::pictureMatches() const
{
    return m_still->matches(stillLook(), width());
}

bool CardWidget::showsPage() const
{
    return m_visual && m_face == CardFace::visual && !m_zoomedOut;
}

bool CardWidget::canTakePicture() const
{
    return isVisible() && !m_node.settleTarget();
}

bool CardWidget::pictureFits(std::optional<int> width) const
{
    // A stale picture of a page is not shown: with no retake while the camera moves, it would
    // stand in for the whole move.
    return m_still->fits(stillLook(), width.value_or(this->width())) && !(showsPage() && m_still->stale());
}

bool CardWidget::hasFreshPicture() const
{
    return !m_still->stale() && pictureFits();
}

void CardWidget::forgetPicture()
{
    if (!isFrozen())
        m_still->drop();
    m_node.dropDrawing();
}

CardStill::Look CardWidget::stillLook() const
{
    return {m_node.frame().size(), m_zoomedOut, m_model.tiny(), m_face, m_node.paintsDark(board())};
}

void CardWidget::thaw()
{
    if (!isFrozen())
        return;
    liven(true);
    m_node.redraw();
    m_thawedSincePicture = true;
}

void CardWidget::liven(bool resting)
{
    m_still->uncover();
    for (const QPointer<QWidget> &part : std::as_const(m_opaqueParts))
        if (part)
            part->setAttribute(Qt::WA_OpaquePaintEvent);
    m_opaqueParts.clear();
    setPartsPainting(true);
    // The page was left at the zoom the move started at. Once the camera rests it takes the new
    // one; while it moves, the page stands in with its own still, scaled, rather than laying
    // itself out at every step. Told before it is laid out, so that still is taken at the size
    // the page was drawn at, not cut to the new one.
    if (m_visual && resting)
        m_visual->takeZoom(m_zoom);
    else if (m_visual)
        m_visual->setZoom(m_zoom);
    placeChildren();
    m_terminal->setShown(showsTerminal());
}

bool CardWidget::isFrozen() const
{
    return !m_still->isHidden();
}

void CardWidget::setPartsPainting(bool painting)
{
    for (QObject *child : children())
        if (auto *part = qobject_cast<QWidget *>(child);
            part && part != m_still && part != m_veilView && part != m_shield)
            part->setUpdatesEnabled(painting);
}

void CardWidget::setZoomedOut(bool far, bool tiny)
{
    // A frozen card is laid out live for the new presentation and frozen again, its picture of
    // the old one standing in until the board takes it again.
    const bool refreeze = isFrozen() && (far != m_zoomedOut || tiny != m_model.tiny());
    // A card frozen out of sight holds no picture worth taking again.
    const bool seen = refreeze && m_still->shows(stillLook());
    if (refreeze)
        liven();
    m_model.setTiny(tiny);
    if (far == m_zoomedOut) {
        if (refreeze)
            refreezeOverPicture(seen);
        return;
    }
    m_zoomedOut = far;
    m_model.setFar(far);
    // The header that shows the name is gone: a rename under way ends as if the field lost focus.
    if (far)
        m_actions->endRename(true);
    const bool deep = isDeep(m_model.agent().kind);
    m_moreButton->setVisible(!far);
    m_searchButton->setVisible(!far);
    m_filesButton->setVisible(!far && deep);
    showFace(m_face);
    if (m_peek)
        m_peek->refresh();
    m_node.redraw();
    if (refreeze)
        refreezeOverPicture(seen);
}

void CardWidget::refreezeOverPicture(bool seen)
{
    // A page cannot be taken while the camera moves: its picture is taken now, in its new look.
    if (seen && canTakePicture() && !showsPage())
        standStill();
    else
        freeze(seen);
}

void CardWidget::dim(bool dimmed, bool animated)
{
    const qreal target = dimmed ? 0.62 : 0;
    if (target == m_veilTarget)
        return;
    m_veilTarget = target;
    m_veilView->fadeTo(target, animated);
    if (m_ring)
        m_ring->setRingOpacity(dimmed ? 0.35 : 1);
    if (m_peek)
        m_peek->setDimmed(dimmed);
}

// ---- Layout ----

void CardWidget::followTerminalGround()
{
    const bool reversed = showsTerminal() && m_terminal->screenModel().reverseScreen();
    m_node.setBodyGround(reversed ? std::optional(CardNode::BodyGround{m_terminalBand, m_terminal->ground()})
                                  : std::nullopt);
}

bool CardWidget::showsTerminal() const
{
    return m_face == CardFace::terminal && !m_zoomedOut && !m_node.resting();
}

bool CardWidget::showsQuickKeys() const
{
    return !m_quickChips.isEmpty() && m_face == CardFace::terminal && m_live && !m_zoomedOut;
}

bool CardWidget::headerSeen() const
{
    if (m_zoomedOut || !isVisible())
        return false;
    const QRect seen = visibleRegion().boundingRect();
    return !seen.isEmpty() && seen.top() <= 0 && seen.height() >= kHeaderHeight * m_zoom;
}

void CardWidget::setShieldShown(bool shown)
{
    m_shield->setVisible(shown);
}

QWidget *CardWidget::shield() const
{
    return m_shield;
}

void CardWidget::layoutControls()
{
    const CardGeometry::HeaderRoom room = m_node.headerRoom();
    const bool deep = isDeep(m_model.agent().kind);
    m_filesButton->setVisible(deep && !m_zoomedOut);
    m_grip->setVisible(!m_node.home());
    m_faceSwitch->setVisible(deep && !room.narrow && !m_zoomedOut);
    placeChildren();
}

void CardWidget::layoutBody()
{
    placeChildren();
    showBody();
}

QList<FarAction> CardWidget::farActions() const
{
    return m_zoomedOut && !m_model.tiny() && !m_model.resting() ? farActionsOf(m_model.agent(), m_model.fresh())
                                                                : QList<FarAction>{};
}

void CardWidget::layoutFarActions()
{
    m_farActions = farActions();
    const int count = int(m_farActions.size());
    for (int index = 0; index < int(m_farTargets.size()); ++index) {
        ClickTarget *target = m_farTargets[index];
        if (index >= count) {
            target->hide();
            continue;
        }
        const FarAction action = m_farActions[index];
        target->setGeometry(toWidget(CardGeometry::farButton(m_node.frame().size(), index, count)));
        target->setToolTip(title(action));
        target->setAccessibleName(title(action));
        target->onPress = [this, action](ClickTarget *) { m_actions->farPressed(action); };
        target->show();
        target->raise();
    }
}

void CardWidget::showBody()
{
    const bool rest = m_node.resting();
    if (m_visual) {
        m_visual->setVisible(m_face == CardFace::visual && !m_zoomedOut);
        m_visual->checkListening();
    }
    const bool terminalShown = showsTerminal();
    m_terminal->setVisible(terminalShown);
    m_terminal->setShown(terminalShown && !isFrozen());
    followTerminalGround();
    // A body too low for the drawer shows none, rather than a drawer of no height.
    if (ShellDrawer *drawer = m_actions->drawer())
        drawer->setVisible(drawerHeight() > 0);
    // Whatever the face: a stopped conversation can only be restarted from here too.
    m_overlay->setVisible(!m_live && !m_zoomedOut && !rest);
    if (rest)
        m_rest->showFolder(m_model.agent().cwd);
    m_rest->setVisible(rest && !m_zoomedOut);
    const bool chips = showsQuickKeys();
    for (QuickChip *chip : std::as_const(m_quickChips)) {
        if (!chips)
            chip->hide();
    }
    m_shield->setVisible(!m_model.selected() && !m_zoomedOut);
    // The strip lies under the whole header and its controls over it: a press on the header
    // that misses them, in the gaps between them too, takes the card.
    m_strip->raise();
    for (QWidget *control : {static_cast<QWidget *>(m_faceTarget), static_cast<QWidget *>(m_faceSwitch),
                             static_cast<QWidget *>(m_filesButton), static_cast<QWidget *>(m_searchButton),
                             static_cast<QWidget *>(m_moreButton)})
        control->raise();
    m_grip->raise();
}

double CardWidget::drawerHeight() const
{
    if (!m_actions->shellOpen() || m_zoomedOut)
        return 0;
    return CardGeometry::drawerHeight(std::max(0.0, m_node.bodySize().height() - kHeaderHeight));
}

QRect CardWidget::toWidget(const QRectF &cardRect) const
{
    return CardGeometry::zoomed(cardRect, m_zoom);
}

void CardWidget::placeChildren()
{
    m_veilView->setGeometry(rect());
    m_veilView->setRadius(Radius::card * m_zoom);
    m_still->setGeometry(rect());
    // Frozen, only the picture and the veil follow the card; the parts are laid out once it thaws.
    if (isFrozen())
        return;
    const QSizeF body = m_node.bodySize();
    const QSizeF size = m_node.frame().size();
    const double w = size.width();
    const double below = std::max(0.0, body.height() - kHeaderHeight);
    const double drawer = drawerHeight();
    const QRectF bodyRect(0, kHeaderHeight, body.width(), below - drawer);
    const double chipRow = showsQuickKeys() ? 42 : 0;

    m_terminalBand = QRectF(0, kHeaderHeight, body.width(), std::max(0.0, bodyRect.height() - chipRow));
    if (!m_node.resting() && !m_node.goingToRest())
        m_terminal->setGeometry(
            toWidget(QRectF(10, 50, body.width() - 12, std::max(0.0, bodyRect.height() - 10 - chipRow))));
    followTerminalGround();
    if (m_visual)
        m_visual->setGeometry(toWidget(bodyRect));
    // The body's overlays measure in card points and draw at the card's zoom, as the controls do.
    m_overlay->setZoom(m_zoom);
    m_overlay->setGeometry(toWidget(bodyRect));
    m_rest->setZoom(m_zoom);
    m_rest->setGeometry(toWidget(bodyRect));
    if (ShellDrawer *shell = m_actions->drawer())
        shell->place(toWidget(QRectF(0, bodyRect.bottom(), body.width(), drawer)), m_zoom);
    m_shield->setGeometry(toWidget(QRectF(0, kHeaderHeight, w, std::max(0.0, size.height() - kHeaderHeight))));
    m_grip->setGeometry(toWidget(QRectF(w - 22, size.height() - 22, 22, 22)));
    m_actions->placeNameField();
    m_strip->setGeometry(m_zoomedOut ? rect() : toWidget(QRectF(0, 0, w, kHeaderHeight)));
    m_faceTarget->setGeometry(toWidget(QRectF(8, 6, 36, 34)));
    m_faceTarget->setVisible(!m_zoomedOut && m_model.agent().kind != Agent::Kind::shell);

    // The quick keys, left to right, as many as fit.
    double x = 10;
    const bool chips = showsQuickKeys();
    for (QuickChip *chip : std::as_const(m_quickChips)) {
        const double chipWidth = chip->sizeHint().width();
        const bool fits = x + chipWidth <= size.width() - 26;
        chip->setGeometry(toWidget(QRectF(x, bodyRect.bottom() - 38, chipWidth, QuickChip::kHeight)));
        chip->setVisible(chips && fits);
        x += chipWidth + 6;
    }

    double right = w - 9 - 28;
    m_moreButton->setGeometry(toWidget(QRectF(right, 9, 28, 28)));
    right -= 2 + 28;
    m_searchButton->setGeometry(toWidget(QRectF(right, 9, 28, 28)));
    right -= 2;
    if (isDeep(m_model.agent().kind)) {
        right -= 28;
        m_filesButton->setGeometry(toWidget(QRectF(right, 9, 28, 28)));
        right -= 6;
        const double switchWidth = m_faceSwitch->sizeHint().width();
        m_faceSwitch->setGeometry(toWidget(QRectF(right - switchWidth, 10, switchWidth, 26)));
    }
    // The body's parts reach into the rounded corners: they are cut to the card's shape (the
    // restart veil draws the shape itself).
    const CardShape shape = CardShape::of(rect().size(), Radius::card * m_zoom);
    for (QWidget *part : {static_cast<QWidget *>(m_terminal), static_cast<QWidget *>(m_rest),
                          static_cast<QWidget *>(m_visual), static_cast<QWidget *>(m_actions->drawer())}) {
        if (part)
            clipToShape(part, shape);
    }
    layoutFarActions();
}

// ---- Look ----

const QWidget *CardWidget::board() const
{
    return parentWidget() ? parentWidget() : static_cast<const QWidget *>(this);
}

void CardWidget::refreshLook()
{
    // The card's parts (buttons, switch, chips, overlay) take the card's own appearance.
    const bool dark = m_node.paintsDark(board());
    if (!m_paletteSet || dark != m_paletteDark) {
        m_paletteSet = true;
        m_paletteDark = dark;
        setPalette(dark ? darkPalette() : lightPalette());
    }
    if (m_visual)
        m_visual->setLook(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    const bool boardDark = isDark(board());
    m_veilView->setColor(Theme::boardGround.resolve(boardDark));
    m_node.redraw();
    refreshLight();
}

void CardWidget::refreshLight()
{
    if (!m_halo)
        return;
    const bool boardDark = isDark(board());
    const Agent &agent = m_model.agent();
    const CardLight light = CardLight::of(agent.status, m_model.fresh(), m_model.selected());
    QColor ring;
    switch (light.ring) {
    case CardLight::Ring::none: break;
    case CardLight::Ring::selection: ring = Theme::ring(); break;
    case CardLight::Ring::fresh: ring = Theme::freshRing.resolve(boardDark); break;
    case CardLight::Ring::waiting: ring = Theme::luceroRing.resolve(boardDark); break;
    }
    if (m_ring)
        m_ring->ring(m_zoomedOut ? QColor() : ring);
    QColor glow = Qt::black;
    if (light.glow == CardLight::Glow::fresh)
        glow = Theme::haloFresh.resolve(boardDark);
    else if (light.glow == CardLight::Glow::waiting)
        glow = Theme::haloNeedsYou.resolve(boardDark);
    m_halo->light(glow, light, isVisible());
}

// ---- Board placement ----

void CardWidget::followParent()
{
    QWidget *board = parentWidget();
    // The card's own palette keeps a new palette of the board from reaching it: it watches the
    // board to take its new look.
    if (m_board != board) {
        if (m_board)
            m_board->removeEventFilter(this);
        m_board = board;
        if (board)
            board->installEventFilter(this);
    }
    if (!board) {
        if (m_halo)
            m_halo->hide();
        if (m_ring)
            m_ring->setCardShown(false);
        if (m_peek)
            m_peek->hide();
        return;
    }
    if (!m_halo)
        m_halo = new CardHalo(this);
    else if (m_halo->parentWidget() != board)
        m_halo->setParent(board);
    if (!m_ring)
        m_ring = new CardRing(this);
    else if (m_ring->parentWidget() != board)
        m_ring->setParent(board);
    if (!m_peek) {
        m_peek = new PeekingMascot(m_model, m_store, this);
        connect(m_peek, &PeekingMascot::showing, this, &CardWidget::followMascotStacking);
    } else if (m_peek->parentWidget() != board) {
        m_peek->setParent(board);
    }
    followGeometry();
    followStacking();
    m_halo->setVisible(isVisible());
    m_ring->setCardShown(isVisible());
    m_peek->refresh();
    refreshLook();
}

PeekingMascot *CardWidget::peek() const
{
    return m_peek;
}

void CardWidget::followGeometry()
{
    if (m_halo && m_halo->parentWidget() == parentWidget())
        m_halo->follow(geometry(), m_zoom);
    if (m_ring && m_ring->parentWidget() == parentWidget())
        m_ring->follow(geometry(), m_zoom);
    if (m_peek && m_peek->parentWidget() == parentWidget()) {
        m_peek->follow(geometry(), m_zoom);
        followMascotCover();
    }
}

void CardWidget::followMascotCover()
{
    if (m_peek && m_peek->parentWidget() == parentWidget() && mascotCover() != m_peekCover)
        followMascotStacking();
}

// The card over whose bottom edge the mascot must stand to be seen: the highest card that covers
// its place, unless that card is on top of the board, which nothing lies over.
CardWidget *CardWidget::mascotCover() const
{
    if (!m_peek || !parentWidget())
        return nullptr;
    CardWidget *cover = nullptr;
    for (QObject *sibling : parentWidget()->children()) {
        auto *card = qobject_cast<CardWidget *>(sibling);
        if (card && card != this && card->isVisible() && card->geometry().intersects(m_peek->geometry()))
            cover = card;
    }
    return cover && !cover->node().onTop() ? cover : nullptr;
}

// Under every card, or just over the card (and its ring) that would hide it otherwise. Only when
// that card changes, so a mascot is not re-stacked, and repainted, at every move. A hidden one
// is stacked once it shows: Qt repaints the board under a widget re-stacked even while hidden.
void CardWidget::followMascotStacking()
{
    if (!m_peek->isVisible())
        return;
    m_peekCover = mascotCover();
    if (!m_peekCover) {
        m_peek->lower();
        return;
    }
    const QObjectList &siblings = parentWidget()->children();
    const QWidget *ring = m_peekCover->ring();
    for (qsizetype at = siblings.indexOf(m_peekCover.data()) + 1; at < siblings.size(); ++at) {
        auto *next = qobject_cast<QWidget *>(siblings[at]);
        if (!next || next == ring || next->isWindow())
            continue;
        if (next != m_peek)
            m_peek->stackUnder(next);
        return;
    }
    m_peek->raise();
}

// Only when the card's place in the stack may have changed: re-stacking at every move would
// swap the halo and the mascot each time and repaint both. Both go under every card, not just
// under this one: lying over a neighbour's terminal, they would make each of its lines repaint
// the board beneath it; a mascot whose place another card covers stands just over that card
// instead. The ring goes just over the card, so the neighbours under it never cut it; it covers
// only the band around the card.
void CardWidget::followStacking()
{
    if (m_ring)
        m_ring->stackOverCard();
    if (m_peek && m_peek->parentWidget() == parentWidget())
        followMascotStacking();
    if (m_halo && m_halo->parentWidget() == parentWidget())
        m_halo->lower();
}

// ---- Events ----

void CardWidget::paintEvent(QPaintEvent *event)
{
    // Frozen, the card's picture stands for all of it.
    if (isFrozen())
        return;
    QPainter painter(this);
    const bool dark = m_node.paintsDark(board());
    Painting::eachRect(painter, event->region(), [&](const QRect &area) {
        m_node.draw(painter, size(), devicePixelRatioF(), area, m_zoom, dark);
    });
}

void CardWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
    followGeometry();
}

void CardWidget::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    followGeometry();
}

void CardWidget::showCompanions(bool shown)
{
    if (m_halo)
        m_halo->setVisible(shown);
    if (m_ring)
        m_ring->setCardShown(shown);
    if (m_peek) {
        // A shown card's mascot peeks only if its agent's status asks for it.
        if (shown)
            m_peek->refresh();
        else
            m_peek->hide();
    }
}

bool CardWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_board && event->type() == QEvent::PaletteChange)
        refreshLook();
    return QWidget::eventFilter(watched, event);
}

bool CardWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange: followParent(); break;
    case QEvent::ZOrderChange: followStacking(); break;
    case QEvent::Show:
        // A hidden widget gets its move and resize events only now.
        followGeometry();
        followStacking();
        showCompanions(true);
        break;
    case QEvent::Hide: showCompanions(false); break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange: refreshLook(); break;
    case QEvent::ToolTip: {
        const QPointF at = static_cast<QHelpEvent *>(event)->pos() / m_zoom;
        for (const NodeHeader::Tip &tip : m_node.tips()) {
            if (tip.area.contains(at)) {
                QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip.text, this);
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    default: break;
    }
    return QWidget::event(event);
}

} // namespace corvane
