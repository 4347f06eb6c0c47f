#pragma once

#include <QWidget>

namespace corvane {

// A rounded panel tinted with a trace of the text colour, so it reads as a
// faint well in both looks; a radius beyond half the height gives a capsule.
class SoftPanel : public QWidget {
    Q_OBJECT
public:
    SoftPanel(qreal radius, qreal strength, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    qreal m_strength;
};

} // namespace corvane
