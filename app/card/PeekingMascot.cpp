#include "card/PeekingMascot.h"

#include "card/NodeModel.h"
#include "mascot/ZozevLook.h"
#include "mascot/ZozevView.h"
#include "store/Store.h"

#include <QGraphicsOpacityEffect>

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
    , m_fade(new QGraphicsOpacityEffect(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
    m_mascot->setQuiet(true);
    m_mascot->setAttribute(Qt::WA_TransparentForMouseEvents);
    setGraphicsEffect(m_fade);
    hide();
    m_cheer.setSingleShot(true);
    m_cheer.setInterval(kCheerMs);
    connect(&m_cheer, &QTimer::timeout, this, &PeekingMascot::refresh);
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
    return m_fade->opacity();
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
    const ZozevMood mood = m_cheer.isActive() && !isBusy ? ZozevMood::ready
        : agent.status == Status::needsYou               ? ZozevMood::needs
                                                         : ZozevMood::working;
    m_mascot->setMood(mood);
    m_mascot->setLook(ZozevLook::of(agent));
    m_mascot->setPaused(m_model.far());
    m_fade->setOpacity(m_model.far() ? 0 : (m_model.selected() || m_dimmed) ? 0.35 : 1);
    const bool visible = m_shown && m_card && m_card->isVisible();
    if (visible != isVisible())
        setVisible(visible);
}

void PeekingMascot::follow(const QRect &cardGeometry, double zoom)
{
    const QRectF area(cardGeometry.x() + (cardGeometry.width() - 150 * zoom), cardGeometry.y() - 52 * zoom, 76 * zoom,
                      72 * zoom);
    const QRect wanted = area.toAlignedRect();
    if (geometry() != wanted)
        setGeometry(wanted);
    m_mascot->setSize(70 * zoom);
    const QSize mascot = m_mascot->sizeHint();
    // It stands on the card's top edge, centred in its place.
    m_mascot->setGeometry((wanted.width() - mascot.width()) / 2, wanted.height() - mascot.height(), mascot.width(),
                          mascot.height());
}

void PeekingMascot::setDimmed(bool dimmed)
{
    if (dimmed == m_dimmed)
        return;
    m_dimmed = dimmed;
    refresh();
}

} // namespace corvane
