#pragma once

#include "ui/PaintTracking.h"

#include <QDateTime>
#include <QWidget>

class QPainter;

namespace corvane {

class Ticking;

// The small turning mark of work whose end is unknown: twelve spokes round a centre, the
// darkest one stepping round once a second on the frame clock the mascots share, only while
// it is shown. It takes the colour of secondary text.
class BusyIndicator : public QWidget {
    Q_OBJECT
public:
    explicit BusyIndicator(int diameter, QWidget *parent = nullptr);

    static constexpr int spokes = 12;
    // The spoke that leads at `date`, 0 (at the top) to 11, counted clockwise.
    static int leadingSpoke(const QDateTime &date);
    // Draws the mark in `color` within the square centred in `box`, as the shared clock has it
    // now: a painting that follows the clock (PaintTracking) turns with it.
    static void paint(QPainter &painter, const QRectF &box, QColor color);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_diameter;
    Ticking *m_ticking;
    PaintTracking m_tracking{this};
};

} // namespace corvane
