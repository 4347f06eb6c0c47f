#pragma once

#include "mascot/ZozevLife.h"
#include "mascot/ZozevLook.h"
#include "ui/PaintTracking.h"
#include "ui/ZozevClock.h"

#include <QWidget>

#include <memory>

namespace corvane {

// The living mascot: one life, animated on the shared frame clock at the pace
// its state asks for (none while paused or with reduced motion), hopping when
// clicked. `size` is its width; it is 280/300 of that high.
class ZozevView : public QWidget {
    Q_OBJECT
public:
    ZozevView(qreal size, ZozevMood mood, ZozevLook look = {}, QWidget *parent = nullptr);

    void setMood(ZozevMood mood);
    void setLook(ZozevLook look);
    // Stands still and asks for no frames.
    void setPaused(bool paused);
    // Quiet mascots are among many on screen; a working one marches only in its busy beats.
    void setQuiet(bool quiet);
    void setSize(qreal size);

    ZozevMood mood() const { return m_mood; }
    std::optional<ZozevPace> pace() const { return m_ticking->pace(); }
    const ZozevLife &life() const { return *m_life; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    ZozevShowing showing() const;
    void syncPace();

    qreal m_size;
    ZozevMood m_mood;
    ZozevLook m_look;
    bool m_paused = false;
    bool m_quiet = true;
    std::unique_ptr<ZozevLife> m_life;
    Ticking *m_ticking;
    PaintTracking m_tracking{this};
};

} // namespace corvane
