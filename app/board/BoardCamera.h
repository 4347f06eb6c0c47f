#pragma once

#include "board/CameraRules.h"
#include "board/CameraSpring.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace corvane {

class FrameTicker;

// What the camera moves: a view onto the board document.
class CameraView {
public:
    virtual ~CameraView() = default;
    virtual QPointF cameraOrigin() const = 0;
    virtual double magnification() const = 0;
    virtual QSizeF viewSize() const = 0;
    virtual QWidget *tickerView() const = 0;
    virtual void setCamera(QPointF origin, double zoom) = 0;
};

// Moves a view smoothly to a spot, one spring step per display frame; with
// reduced motion it jumps. While at rest it runs no timer.
class BoardCamera : public QObject {
    Q_OBJECT
public:
    explicit BoardCamera(CameraView &view, QObject *parent = nullptr);
    ~BoardCamera() override;

    // Heads for the spot; a running move turns towards it without stopping.
    void go(const CameraRules::Spot &target);
    // Jumps to the target and stops.
    void finish();
    // Stops where it is.
    void stop();

    bool moving() const;
    const std::optional<CameraRules::Spot> &target() const { return m_target; }

private:
    void tick();

    CameraView &m_view;
    std::unique_ptr<FrameTicker> m_ticker;
    std::optional<CameraRules::Spot> m_target;
    QElapsedTimer m_clock;
    double m_last = 0;
    CameraSpring m_spring;
};

} // namespace corvane
