#pragma once

#include <QFrame>
#include <QRect>

namespace corvane {

// A small floating panel beside what opened it, closed by a click outside or Escape.
// It deletes itself when closed.
class Popover : public QFrame {
    Q_OBJECT
public:
    explicit Popover(QWidget *parent);

    // Shows it beside `anchor` (in `from`'s coordinates): to the right when there is
    // room on the screen, else to the left, its top level with the anchor's.
    void showBeside(QWidget *from, const QRect &anchor);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QRect m_anchor; // global
    QRect m_screen; // its available area
};

} // namespace corvane
