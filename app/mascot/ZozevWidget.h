#pragma once

#include "link/Observation.h"
#include "mascot/ZozevDrawing.h"
#include "mascot/ZozevLook.h"
#include "mascot/ZozevMood.h"
#include "ui/ZozevClock.h"

#include <QWidget>

#include <optional>

namespace corvane {

// What every mascot widget shares: a mood and a look, and a pace on the shared frame clock that
// is chosen again whenever the mood, reduced motion, the window's activation or showing change,
// and whenever observed state that the choice read changes, painted or not: a mascot scrolled
// out of sight never holds the clock at a faster pace than it now wants.
//
// At each tick of its pace the widget works out its frame and repaints only when that frame
// looks different from the one on screen: a mascot standing still between its beats, or one
// nobody sees (hidden, covered, scrolled away), costs no paint, and being translucent, no paint
// of the board and light under it.
class ZozevWidget : public QWidget {
    Q_OBJECT
public:
    void setMood(ZozevMood mood);
    void setLook(ZozevLook look);

    ZozevMood mood() const { return m_mood; }
    const ZozevLook &look() const { return m_look; }
    std::optional<ZozevPace> pace() const { return m_ticking->pace(); }

protected:
    // Subclasses call `syncPace()` once they are built: the pace is theirs to choose.
    ZozevWidget(ZozevMood mood, ZozevLook look, QWidget *parent);

    // The pace the widget asks the clock for now; none stands still. Observed state it reads
    // (a clock counter, for a pace that changes with time) has it chosen again when it changes.
    virtual std::optional<ZozevPace> wantedPace() const = 0;
    void syncPace() { m_paceChoice.track(); }

    // The frame the widget shows now, at the clock's time.
    virtual ZozevDrawing frameNow() = 0;
    // The frame a paint draws, noted as the one on screen.
    const ZozevDrawing &frameToPaint();
    // A tick brought `frame`, which looks different from the one on screen: the whole widget
    // repaints, drawing it through `frameToPaint()`. A subclass may repaint less.
    virtual void showFrame(const ZozevDrawing &frame);
    // `frame` is on screen, or will be once the repaint asked for is done.
    void noteShown(const ZozevDrawing &frame) { m_onScreen = frame; }
    // Something a frame shows changed besides the clock (mood, look, motion): all of it repaints.
    virtual void redraw() { update(); }

    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Follows the counter of the pace: repaints when the frame it brings looks different.
    void followFrames();

    ZozevMood m_mood;
    ZozevLook m_look;
    Ticking *m_ticking;
    UpdateTracker m_paceChoice;
    UpdateTracker m_frames;
    std::optional<ZozevDrawing> m_onScreen;
};

} // namespace corvane
