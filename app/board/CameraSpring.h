#pragma once

#include <QPointF>

namespace corvane {

// The camera's motion: a critically damped spring on the view's centre and on
// the logarithm of the zoom, so zooming feels even at every scale. Each step is
// exact in closed form, so it stays stable however long a frame took.
struct CameraSpring {
    static constexpr double stiffness = 14; // angular frequency, per second

    QPointF centre; // document point at the middle of the view
    double scale = 0; // natural logarithm of the zoom
    QPointF velocity; // document points per second
    double scaleVelocity = 0;

    // Moves towards `targetCentre` and the log zoom `targetScale` by `dt` seconds.
    void step(QPointF targetCentre, double targetScale, double dt);
    // Close enough to stop: within half a screen point, slower than 4 points a second
    // and within 0.002 of the target zoom.
    bool settled(QPointF targetCentre, double targetZoom) const;
};

} // namespace corvane
