/*
 * Moves a view's camera with a spring over the view's centre and the logarithm of its zoom. `go`
 * sets the target and starts a ticker, `tick` steps the spring until it settles, and `finish` then
 * sets the exact spot. A move is running exactly as long as `m_ticker` exists.
 */
#include "board/BoardCamera.h"

#include "ui/FrameTicker.h"
#include "ui/Motion.h"

#include <algorithm>
#include <cmath>

namespace corvane {

namespace {

QPointF centreOf(QPointF origin, QSizeF view, double zoom)
{
    // A view of 800 by 600 at zoom 2 spans 400 by 300 of the document, so its centre lies (200,
    // 150) from the origin.
    return origin + QPointF(view.width(), view.height()) / zoom * 0.5;
}

} // namespace

BoardCamera::BoardCamera(CameraView &view, QObject *parent) : QObject(parent), m_view(view)
{
    m_clock.start();
}

BoardCamera::~BoardCamera() = default;

bool BoardCamera::moving() const
{
    return m_ticker != nullptr;
}

void BoardCamera::go(const CameraRules::Spot &target)
{
    m_target = target;
    if (Motion::reduced()) {
        finish();
        return;
    }
    if (m_ticker)
        return;
    const double zoom = std::max(m_view.magnification(), 0.01);
    // In logarithms, zooming from 1 to 2 is as far as from 2 to 4.
    m_spring = CameraSpring{centreOf(m_view.cameraOrigin(), m_view.viewSize(), zoom), std::log(zoom), {}, 0};
    m_last = m_clock.elapsed() / 1000.0;
    m_ticker = std::make_unique<FrameTicker>(m_view.tickerView(), [this] { tick(); });
}

void BoardCamera::tick()
{
    if (!m_target) {
        stop();
        return;
    }
    const double now = m_clock.elapsed() / 1000.0;
    // After a stall of 2 s the spring advances by 0.1 s only.
    const double dt = std::min(now - m_last, 0.1);
    m_last = now;
    const QSizeF view = m_view.viewSize();
    const double targetZoom = std::max(m_target->zoom, 0.01);
    const QPointF targetCentre = centreOf(m_target->origin, view, targetZoom);
    m_spring.step(targetCentre, std::log(targetZoom), dt);
    if (m_spring.settled(targetCentre, m_target->zoom)) {
        finish();
        return;
    }
    const double zoom = std::exp(m_spring.scale);
    m_view.setCamera(m_spring.centre - QPointF(view.width(), view.height()) / zoom * 0.5, zoom);
}

void BoardCamera::finish()
{
    // Copied first, since `stop` clears the target.
    const std::optional<CameraRules::Spot> target = m_target;
    stop();
    if (target)
        m_view.setCamera(target->origin, target->zoom);
}

void BoardCamera::stop()
{
    if (m_ticker) {
        // The ticker may be the caller: it goes once its tick has returned.
        m_ticker->invalidate();
        m_ticker.release()->deleteLater();
    }
    m_target.reset();
}

} // namespace corvane
