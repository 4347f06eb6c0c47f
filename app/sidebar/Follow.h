#pragma once

#include "link/Observation.h"

#include <QObject>

#include <functional>

namespace corvane {

// Runs a body now and again, once per turn of the event loop, whenever the observed
// state it read changes, for as long as its owner lives: how a widget that builds
// its children from the Store keeps them current.
class Follow : public QObject {
    Q_OBJECT
public:
    Follow(QObject *owner, std::function<void()> body);

    // Runs the body at once (and records afresh what it reads).
    void run();

private:
    void schedule();

    std::function<void()> m_body;
    TrackingHandle m_tracking;
    bool m_scheduled = false;
};

} // namespace corvane
