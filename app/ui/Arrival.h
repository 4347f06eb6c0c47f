#pragma once

#include <QGraphicsEffect>
#include <QPointF>
#include <QTransform>
#include <QVariantAnimation>

#include <optional>

class QWidget;

namespace corvane {

// How a view comes on screen or goes: it fades while it grows from `scale` about `anchor`
// (a point of its own rectangle, from its top left at (0, 0) to its bottom right at (1, 1))
// and slides in from `offset`. Drawn from the view's own picture, its children included.
// With reduced motion only the fade plays, on the quick ease-out.
class Arrival : public QGraphicsEffect {
    Q_OBJECT
public:
    struct Pose {
        qreal scale = 1;
        QPointF anchor{0.5, 0.5};
        QPointF offset;
    };

    // How a way out is paced: as views leave (quicker, speeding up), or as it came in.
    enum class Pace { leaving, arriving };

    // Comes in on `view` from `from` on the shared arrival curve; once in, the effect removes
    // itself, so a view at rest paints straight and keeps no timer.
    static Arrival *enter(QWidget *view, Pose from);
    // Shows or hides `view`, coming in from `in` and going back to `out` (by default `in`); at
    // once while it is not on screen. A view that leaves stays shown until it is out.
    static void setShown(QWidget *view, bool shown, Pose in, std::optional<Pose> out = std::nullopt);
    // Goes from `view` as it is back to `to` (fading out), then hides it.
    static Arrival *leave(QWidget *view, Pose to, Pace pace = Pace::leaving);
    // The way in or out that `view` plays now, if any.
    static Arrival *of(const QWidget *view);

    // 0: all the way out; 1: the view as it is.
    qreal progress() const { return m_progress; }
    // Where the view's own coordinates are drawn now: what lies with the view (its shadow on
    // its parent) moves with it through this.
    QTransform transform() const;
    // Whether it grows and slides as well as fading (not with reduced motion).
    bool moves() const { return m_moves; }
    bool leaving() const { return m_leaving; }
    QVariantAnimation *motion() { return &m_motion; }

protected:
    void draw(QPainter *painter) override;

private:
    Arrival(QWidget *view, Pose pose);

    Pose m_pose;
    qreal m_progress = 0;
    bool m_moves = true;
    bool m_leaving = false;
    QVariantAnimation m_motion;
};

} // namespace corvane
