#include "card/PeekingMascot.h"

#include "card/CardGeometry.h"
#include "card/NodeModel.h"
#include "mascot/ZozevLook.h"
#include "mascot/ZozevView.h"
#include "store/Store.h"
#include "ui/Motion.h"

#include <QGraphicsOpacityEffect>

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

bool busy(Status status)
{
    return status == Status::starting || status == Status::working || status == Status::needsYou;
}

} // namespace

PeekingMascot::PeekingMascot(const NodeModel &model, const Store &store, QWidget *card)
    : QWidget(card ? card->parentWidget() : nullptr)
    , m_model(model)
    , m_store(store)
    , m_card(card)
    , m_mascot(new ZozevView(70, ZozevMood::working, ZozevLook::of(model.agent()), this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
    m_mascot->setQuiet(true);
    m_mascot->setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    m_cheer.setSingleShot(true);
    m_cheer.setInterval(kCheerMs);
    connect(&m_cheer, &QTimer::timeout, this, &PeekingMascot::refresh);

    connect(&m_presence, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const int ms = value.toInt();
        const bool reduced = Motion::reduced();
        m_pose = m_phase == Phase::leaving ? PeekMotion::leaving(m_from, ms, reduced)
                                           : PeekMotion::entering(m_from, ms, reduced);
        apply();
    });
    connect(&m_presence, &QVariantAnimation::finished, this, [this] {
        if (m_phase == Phase::entering) {
            m_phase = Phase::here;
            m_pose = {};
        } else if (m_phase == Phase::leaving) {
            m_phase = Phase::away;
            m_pose = PeekMotion::kAway;
            hide();
        }
        apply();
    });
    connect(&m_levelFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_level = value.toReal();
        apply();
    });
    followPage();
}

PeekingMascot::~PeekingMascot() = default;

void PeekingMascot::followPage()
{
    // The mascot peeks only on the board page.
    m_page = track([this] { (void)m_store.page.get(); },
                   [self = QPointer<PeekingMascot>(this)] {
                       QMetaObject::invokeMethod(
                           self,
                           [self] {
                               if (!self)
                                   return;
                               self->refresh();
                               self->followPage();
                           },
                           Qt::QueuedConnection);
                   });
}

qreal PeekingMascot::opacity() const
{
    return m_opacity;
}

void PeekingMascot::refresh()
{
    const Agent &agent = m_model.agent();
    // A turn that ends (busy to ready) is cheered; a newer end starts the cheer again.
    if (m_lastStatus && (*m_lastStatus == Status::starting || *m_lastStatus == Status::working)
        && agent.status == Status::ready)
        m_cheer.start();
    m_lastStatus = agent.status;

    const bool isBusy = busy(agent.status);
    m_shown = agent.kind != Agent::Kind::shell && m_store.page.peek() == Page::board && (isBusy || m_cheer.isActive());
    // A mascot on its way out keeps the face it had: the cheer ends sinking away as a cheer.
    if (m_shown)
        m_mascot->setMood(m_cheer.isActive() && !isBusy          ? ZozevMood::ready
                              : agent.status == Status::needsYou ? ZozevMood::needs
                                                                 : ZozevMood::working);
    m_mascot->setLook(ZozevLook::of(agent));
    m_mascot->setPaused(m_model.far());
    setLevel(m_model.far() ? 0 : (m_model.selected() || m_dimmed) ? 0.35 : 1);

    const bool cardShown = m_card && m_card->isVisible();
    if (m_shown && cardShown) {
        if (m_phase == Phase::away || m_phase == Phase::leaving)
            enter();
        else if (!isVisible())
            show();
    } else if (!cardShown || !isVisible()) {
        // Gone with its card (hidden, or off the board page with it): nothing to watch leave.
        m_presence.stop();
        m_phase = Phase::away;
        m_pose = PeekMotion::kAway;
        hide();
    } else if (m_phase == Phase::entering || m_phase == Phase::here) {
        leave();
    }
}

void PeekingMascot::enter()
{
    m_from = m_phase == Phase::leaving ? m_pose : PeekMotion::kAway;
    m_phase = Phase::entering;
    m_presence.stop();
    const bool reduced = Motion::reduced();
    if (reduced)
        m_from.below = 0;
    m_pose = m_from;
    m_presence.setStartValue(0);
    m_presence.setEndValue(PeekMotion::enterMs(reduced));
    m_presence.setDuration(PeekMotion::enterMs(reduced));
    apply();
    show();
    m_presence.start();
}

void PeekingMascot::leave()
{
    m_from = m_pose;
    m_phase = Phase::leaving;
    m_presence.stop();
    const int ms = PeekMotion::leaveMs(Motion::reduced());
    m_presence.setStartValue(0);
    m_presence.setEndValue(ms);
    m_presence.setDuration(ms);
    m_presence.start();
}

void PeekingMascot::setLevel(qreal level)
{
    if (level == m_levelTarget)
        return;
    m_levelTarget = level;
    m_levelFade.stop();
    if (!isVisible()) {
        m_level = level;
        apply();
        return;
    }
    const Motion::Timing timing = Motion::timing(Motion::easeOut(), Motion::arriveMs);
    m_levelFade.setStartValue(m_level);
    m_levelFade.setEndValue(level);
    m_levelFade.setDuration(timing.ms);
    m_levelFade.setEasingCurve(timing.curve);
    m_levelFade.start();
}

void PeekingMascot::apply()
{
    m_opacity = m_level * m_pose.opacity;
    // Whole, the mascot paints straight into the board: the effect would draw every frame of
    // its motion into a picture of its own first. The effect is made and dropped rather than
    // switched on and off, which repaints the whole board under the mascot.
    if (m_opacity < 1) {
        if (!m_fade) {
            auto *fade = new QGraphicsOpacityEffect(this);
            fade->setOpacity(m_opacity);
            setGraphicsEffect(fade);
            m_fade = fade;
        }
        m_fade->setOpacity(m_opacity);
    } else if (m_fade) {
        setGraphicsEffect(nullptr);
    }
    placeMascot();
}

void PeekingMascot::follow(const QRect &cardGeometry, double zoom)
{
    m_zoom = zoom;
    const QRect place = QRectF(cardGeometry.x() + (cardGeometry.width() - 150 * zoom),
                               cardGeometry.y() - CardGeometry::kPeekAbove * zoom, 76 * zoom, 72 * zoom)
                            .toAlignedRect();
    m_placeHeight = place.height();
    // The widget stops at the card's top edge: its card, stacked over it, hides the rest of its
    // place, and every frame of a mascot reaching under the card would repaint the card.
    const QRect wanted(place.topLeft(), QPoint(place.right(), std::min(place.bottom(), cardGeometry.top() - 1)));
    if (geometry() != wanted)
        setGeometry(wanted);
    m_mascot->setSize(70 * zoom);
    placeMascot();
}

void PeekingMascot::placeMascot()
{
    // It stands on the bottom of its place, behind the card's top edge, centred, lower while it
    // rises or sinks; what reaches below the widget is cut off, as the card would cover it.
    const QSize mascot = m_mascot->sizeHint();
    const int below = int(std::lround(m_pose.below * m_zoom));
    const QRect place((width() - mascot.width()) / 2, m_placeHeight - mascot.height() + below, mascot.width(),
                      mascot.height());
    if (m_mascot->geometry() != place)
        m_mascot->setGeometry(place);
}

void PeekingMascot::showEvent(QShowEvent *event)
{
    // Sent as it becomes visible, before Qt repaints its place: stacked now, it is painted once.
    emit showing();
    QWidget::showEvent(event);
}

void PeekingMascot::setDimmed(bool dimmed)
{
    if (dimmed == m_dimmed)
        return;
    m_dimmed = dimmed;
    refresh();
}

} // namespace corvane
