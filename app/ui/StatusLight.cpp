/*
 * Draws a status dot with a halo that swells and fades, either as a widget of its own or as many
 * lights painted inside a host widget. The status, reduced motion and the window's activation
 * decide the pace, which is handed to a `Ticking` and has to be worked out again whenever one of
 * them changes. The halo's phase comes from the shared clock's date and not from a start time, so
 * pulsing lights painted at the same moment are in step.
 */
#include "ui/StatusLight.h"

#include "ui/Motion.h"
#include "ui/StatusLook.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QPainter>

#include <cmath>
#include <utility>

namespace corvane {

namespace {
constexpr qreal dot = 8;
constexpr double cycle = 1.3;
// Milliseconds between the Unix epoch and 1 January 2001, the pulse's reference.
constexpr qint64 referenceOffsetMs = 978307200000;
} // namespace

StatusLight::StatusLight(Status status, QWidget *parent)
    : QWidget(parent), m_status(status), m_ticking(new Ticking(this))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label(status));
    syncPace();
    // Without a pace no halo is painted, so the repaint is asked for here rather than left to a
    // next tick.
    Motion::watch(this, [this] {
        syncPace();
        update();
    });
}

void StatusLight::setStatus(Status status)
{
    if (status == m_status)
        return;
    m_status = status;
    setAccessibleName(label(status));
    syncPace();
    update();
}

// No value means a still dot without a halo. Only the waiting state depends on the window's
// activation, dropping to the steady pace in the background.
std::optional<ZozevPace> StatusLight::paceFor(Status status, bool reducedMotion, bool windowActive)
{
    if (reducedMotion)
        return std::nullopt;
    switch (status) {
    case Status::starting:
    case Status::working: return ZozevPace::steady;
    case Status::needsYou: return windowActive ? ZozevPace::smooth : ZozevPace::steady;
    default: return std::nullopt;
    }
}

double StatusLight::pulse(const QDateTime &date)
{
    // Subtract in whole milliseconds first: the epoch's size would eat the fraction.
    const double t = double(date.toMSecsSinceEpoch() - referenceOffsetMs) / 1000.0;
    // The remainder of a negative time is negative, so a cycle is added and the remainder taken
    // again, which keeps `f` from 0 up to 1 for dates before the reference too.
    const double f = std::fmod(std::fmod(t, cycle) + cycle, cycle) / cycle;
    // Fast at first, then slowing: halfway through the cycle, at 0.65 s, the result is already
    // 0.875.
    return 1 - std::pow(1 - f, 3);
}

QColor StatusLight::colorOf(Status status, bool dark)
{
    return StatusLook::of(status).color(dark);
}

QColor StatusLight::color() const
{
    return colorOf(m_status, isDark(this));
}

void StatusLight::paint(QPainter &painter, QPointF centre, const QColor &color, std::optional<double> pulse)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (pulse) {
        const double p = *pulse;
        // The radius grows from 4 to 9.6 as `p` goes from 0 to 1, while the opacity falls from
        // 0.45 to nothing, so the jump back to the start of the cycle begins from an invisible
        // halo.
        const qreal halo = dot * (1 + 1.4 * p) / 2;
        QColor glow = color;
        glow.setAlphaF(float(0.45 * (1 - p)));
        painter.setBrush(glow);
        painter.drawEllipse(centre, halo, halo);
    }
    painter.setBrush(color);
    painter.drawEllipse(centre, dot / 2, dot / 2);
    painter.restore();
}

void StatusLight::syncPace()
{
    const bool active = window() && window()->isActiveWindow();
    m_ticking->setPace(paceFor(m_status, Motion::reduced(), active));
}

void StatusLight::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        syncPace();
}

// The constructor may have worked out the pace before the light was placed in its window, so it is
// worked out again here.
void StatusLight::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncPace();
}

void StatusLight::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_tracking.paint([&] {
        std::optional<double> phase;
        if (const auto pace = m_ticking->pace()) {
            // Read the counter of this light's pace, so it redraws at that rate.
            ZozevClock &clock = ZozevClock::shared();
            (void)clock.counter(*pace);
            phase = pulse(clock.date());
        }
        paint(painter, QRectF(rect()).center(), color(), phase);
    });
}

PaintedLights::PaintedLights(QWidget *host) : QObject(host), m_host(host), m_ticking(new Ticking(host))
{
    host->installEventFilter(this);
    connect(&ZozevClock::shared(), &ZozevClock::ticked, this, &PaintedLights::step);
    Motion::watch(host, [this] {
        syncPace();
        m_host->update();
    });
}

// Asks for no repaint itself. The centres are in the host's coordinates and must match those
// passed to `paint`, since `step` refreshes only the squares around them.
void PaintedLights::setLights(QList<std::pair<QPointF, Status>> lights)
{
    m_lights = std::move(lights);
    syncPace();
}

std::optional<ZozevPace> PaintedLights::paceOf(Status status) const
{
    const QWidget *window = m_host->window();
    return StatusLight::paceFor(status, Motion::reduced(), window && window->isActiveWindow());
}

// One `Ticking` serves all the lights, so it takes the fastest pace among them; comparing as
// integers relies on faster paces having higher values. With no moving light it gets none.
void PaintedLights::syncPace()
{
    std::optional<ZozevPace> fastest;
    for (const auto &[centre, status] : std::as_const(m_lights))
        if (const auto pace = paceOf(status); pace && (!fastest || int(*pace) > int(*fastest)))
            fastest = pace;
    m_ticking->setPace(fastest);
}

void PaintedLights::paint(QPainter &painter, QPointF centre, Status status) const
{
    std::optional<double> phase;
    if (paceOf(status))
        phase = StatusLight::pulse(ZozevClock::shared().date());
    StatusLight::paint(painter, centre, StatusLight::colorOf(status, isDark(m_host)), phase);
}

void PaintedLights::step()
{
    if (!m_ticking->pace() || !m_host->isVisible())
        return;
    // Each light moves at its own pace: a busy one at 15 frames a second even while a waiting
    // one makes the clock run at 30.
    const ZozevClock &clock = ZozevClock::shared();
    // Both exchanges are done once, before the loop: inside it, the first light would use up the
    // change and the others would miss their frame.
    const bool steady = std::exchange(m_steady, clock.steady()) != clock.steady();
    const bool smooth = std::exchange(m_smooth, clock.smooth()) != clock.smooth();
    // The halo's square: 2.4 times the dot, and a point around it for the antialiasing.
    const qreal side = dot * 2.4 + 2;
    for (const auto &[centre, status] : std::as_const(m_lights)) {
        const auto pace = paceOf(status);
        if ((pace == ZozevPace::steady && steady) || (pace == ZozevPace::smooth && smooth))
            m_host->update(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side).toAlignedRect());
    }
}

bool PaintedLights::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::ActivationChange)
        syncPace();
    // The event is only observed, so the host still handles it.
    return false;
}

} // namespace corvane
