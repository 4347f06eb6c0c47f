#pragma once

#include "ui/PaintTracking.h"

#include <QAbstractButton>
#include <QVariantAnimation>

namespace corvane {

// An on/off switch in the accent colour: a 40 × 24 capsule whose white thumb
// slides to the trailing end when on. With a text, the whole row (text, space,
// switch) is the control; without one, only the switch shows and the text
// serves the accessibility label.
class PillToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit PillToggle(const QString &label = {}, bool showsLabel = false, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // Where the thumb stands: 0 at the leading end, 1 at the trailing end.
    qreal thumbPosition() const { return m_position; }
    // The switch's rectangle inside the control.
    QRectF switchRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void slideTo(bool on);
    void describe();

    bool m_showsLabel;
    qreal m_position = 0;
    QVariantAnimation m_slide;
    PaintTracking m_tracking{this};
};

} // namespace corvane
