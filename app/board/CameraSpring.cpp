/*
 * Advances the camera's spring and tells when it may stop. Both centre coordinates and the log
 * zoom run through the same closed-form step, each on its own, and the fields carry position and
 * velocity over to the next call.
 */
#include "board/CameraSpring.h"

#include <cmath>

namespace corvane {

namespace {

// One exact step of a critically damped spring for displacement `d` and velocity `v`.
void spring(double &d, double &v, double dt)
{
    // Taken from the old values before `d` is overwritten, because the new velocity needs it too.
    const double k = v + CameraSpring::stiffness * d;
    const double e = std::exp(-CameraSpring::stiffness * dt);
    d = e * (d + dt * k);
    v = e * (v - CameraSpring::stiffness * dt * k);
}

} // namespace

void CameraSpring::step(QPointF targetCentre, double targetScale, double dt)
{
    // The spring works on distances from the target, so a target that moves between steps changes
    // the pull without a jump in position or velocity.
    double dx = centre.x() - targetCentre.x();
    double dy = centre.y() - targetCentre.y();
    double ds = scale - targetScale;
    double vx = velocity.x();
    double vy = velocity.y();
    spring(dx, vx, dt);
    spring(dy, vy, dt);
    spring(ds, scaleVelocity, dt);
    centre = targetCentre + QPointF(dx, dy);
    velocity = QPointF(vx, vy);
    scale = targetScale + ds;
}

bool CameraSpring::settled(QPointF targetCentre, double targetZoom) const
{
    // Times the zoom, document lengths become screen points: at zoom 0.5 a distance of 0.8 counts
    // as 0.4 and passes.
    const double zoom = std::exp(scale);
    const QPointF d = centre - targetCentre;
    return std::hypot(d.x(), d.y()) * zoom < 0.5 && std::hypot(velocity.x(), velocity.y()) * zoom < 4
        && std::abs(zoom - targetZoom) < 0.002;
}

} // namespace corvane
