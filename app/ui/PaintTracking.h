#pragma once

#include "link/Observation.h"

#include <QPointer>

#include <utility>

class QWidget;

namespace corvane {

// For a widget that reads state in its paintEvent: wrap the painting in
// `paint(...)`, and the widget repaints when anything it read changes.
class PaintTracking {
public:
    explicit PaintTracking(QWidget *view);

    template <typename Body>
    void paint(Body &&body)
    {
        m_recording = track(std::forward<Body>(body), [view = m_view] { scheduleRepaint(view); });
    }

private:
    static void scheduleRepaint(const QPointer<QWidget> &view);

    QPointer<QWidget> m_view;
    TrackingHandle m_recording;
};

} // namespace corvane
