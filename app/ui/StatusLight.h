#pragma once

#include "link/Status.h"
#include "ui/PaintTracking.h"
#include "ui/ZozevClock.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <optional>

class QPainter;

namespace corvane {

// The small dot that stands for an agent's status. Busy and waiting statuses
// pulse (a halo of the dot's colour grows and fades every 1.3 s) on the shared
// frame clock, so every light in the application pulses in step.
class StatusLight : public QWidget {
    Q_OBJECT
public:
    explicit StatusLight(Status status, QWidget *parent = nullptr);

    void setStatus(Status status);
    Status status() const { return m_status; }

    // The pace a light asks the clock for; none when it stands still.
    static std::optional<ZozevPace> paceFor(Status status, bool reducedMotion, bool windowActive);
    // The halo's progress in its 1.3 s cycle at `date`, eased out: 0 at the
    // start of each cycle, rising towards 1.
    static double pulse(const QDateTime &date);
    static QColor colorOf(Status status, bool dark);
    // Draws a light centred on `centre`: the 8-point dot and, while it pulses, its halo at
    // `pulse`, which grows to 2.4 times the dot and fades out.
    static void paint(QPainter &painter, QPointF centre, const QColor &color, std::optional<double> pulse);
    QColor color() const;
    std::optional<ZozevPace> pace() const { return m_ticking->pace(); }

    // The dot is 8 pt; the widget leaves room for the halo (up to 19.2 pt).
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void syncPace();

    Status m_status;
    Ticking *m_ticking;
    PaintTracking m_tracking{this};
};

// The status lights of a widget that paints many rows itself (the palette's list). They share
// one registration with the frame clock, at the fastest pace any of them wants and only while
// one pulses; at each step of a light's pace only its square is painted again.
class PaintedLights : public QObject {
    Q_OBJECT
public:
    explicit PaintedLights(QWidget *host);

    // The lights the host shows now: each one's centre in the host and its status.
    void setLights(QList<std::pair<QPointF, Status>> lights);
    // Draws the light of `status` at `centre`, at the clock's present phase when it pulses.
    void paint(QPainter &painter, QPointF centre, Status status) const;
    std::optional<ZozevPace> pace() const { return m_ticking->pace(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::optional<ZozevPace> paceOf(Status status) const;
    void syncPace();
    void step();

    QWidget *m_host;
    Ticking *m_ticking;
    QList<std::pair<QPointF, Status>> m_lights;
    int m_steady = -1;
    int m_smooth = -1;
};

} // namespace corvane
