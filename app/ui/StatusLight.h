#pragma once

#include "link/Status.h"
#include "ui/PaintTracking.h"
#include "ui/ZozevClock.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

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

} // namespace corvane
