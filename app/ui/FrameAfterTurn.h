#pragma once

#include <QObject>

class QWidget;

namespace corvane {

// Holds a window's repaint back behind the events its change still posts. A snapshot repaints
// some of what it changes within a hop or two (a count, a sidebar row) and the rest only after
// more (a card's picture); the window's repaint request, posted at the first of them, painted
// the first part in a frame of its own and the rest in a second one. Posted again behind each
// round of hops, the request paints it all in one frame, still within the same pass over the
// posted events.
class FrameAfterTurn : public QObject {
    Q_OBJECT
public:
    // The rounds of hops a change takes to reach the window: a tracked reader's two, then the
    // one of a card's picture.
    static constexpr int kRounds = 3;

    explicit FrameAfterTurn(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    int m_heldBack = 0;
};

} // namespace corvane
