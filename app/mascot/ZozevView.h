#pragma once

#include "mascot/ZozevLife.h"
#include "mascot/ZozevWidget.h"

#include <QImage>

#include <memory>

namespace corvane {

// The living mascot: one life, animated on the shared frame clock at the pace
// its state asks for (none while paused or with reduced motion), hopping when
// clicked. `size` is its width; it is 280/300 of that high.
class ZozevView : public ZozevWidget {
    Q_OBJECT
public:
    ZozevView(qreal size, ZozevMood mood, ZozevLook look = {}, QWidget *parent = nullptr);

    // Stands still and asks for no frames.
    void setPaused(bool paused);
    // Quiet mascots are among many on screen; a working one marches only in its busy beats.
    void setQuiet(bool quiet);
    void setSize(qreal size);

    const ZozevLife &life() const { return *m_life; }

    QSize sizeHint() const override;

protected:
    std::optional<ZozevPace> wantedPace() const override;
    ZozevDrawing frameNow() override;
    void showFrame(const ZozevDrawing &frame) override;
    void redraw() override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ZozevShowing showing() const;
    // `frame` drawn at the widget's size, on a clear ground.
    QImage picture(const ZozevDrawing &frame) const;

    qreal m_size;
    bool m_paused = false;
    bool m_quiet = true;
    std::unique_ptr<ZozevLife> m_life;
    // The frame on screen, drawn once: a paint copies it, and a tick repaints only the pixels
    // where the next frame differs from it (a frame is mostly as it was, and the mascot being
    // translucent, every pixel it repaints repaints the board, the light and the cards under it).
    // Null until drawn, and again once a frame would not be drawn as it was.
    QImage m_picture;
    bool m_pictureOnDark = false;
};

} // namespace corvane
