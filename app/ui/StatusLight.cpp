#include "ui/StatusLight.h"

#include "ui/Motion.h"
#include "ui/StatusLook.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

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
    const double f = std::fmod(std::fmod(t, cycle) + cycle, cycle) / cycle;
    return 1 - std::pow(1 - f, 3);
}

QColor StatusLight::color() const
{
    return StatusLook::of(m_status).color(isDark(this));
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

void StatusLight::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    syncPace();
}

void StatusLight::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_tracking.paint([&] {
        const QColor fill = color();
        const QPointF centre = QRectF(rect()).center();
        const auto pace = m_ticking->pace();
        if (pace) {
            // Read the counter of this light's pace, so it redraws at that rate.
            ZozevClock &clock = ZozevClock::shared();
            (void)(pace == ZozevPace::smooth ? clock.smooth() : clock.steady());
            const double p = pulse(clock.date());
            const qreal halo = dot * (1 + 1.4 * p) / 2;
            QColor glow = fill;
            glow.setAlphaF(float(0.45 * (1 - p)));
            painter.setPen(Qt::NoPen);
            painter.setBrush(glow);
            painter.drawEllipse(centre, halo, halo);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(centre, dot / 2, dot / 2);
    });
}

} // namespace corvane
