#pragma once

#include <QFrame>
#include <QPainterPath>
#include <QRect>

namespace corvane {

// A small floating panel on a rounded raised surface, beside or under what opened it, closed
// by a click outside or Escape. It deletes itself when closed.
class Popover : public QFrame {
    Q_OBJECT
public:
    explicit Popover(QWidget *parent);

    // Shows it beside `anchor` (in `from`'s coordinates): to the right when there is
    // room on the screen, else to the left, its top level with the anchor's.
    void showBeside(QWidget *from, const QRect &anchor);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    QPainterPath outline() const;
    // Where see-through pixels would show black (no compositor), the rounded outline becomes
    // the window's shape.
    void shape();

    bool m_shaped = false;
    QRect m_anchor; // global
    QRect m_screen; // its available area
};

} // namespace corvane
