#pragma once

#include <QWidget>

class QPainter;

namespace corvane {

// The ground of the board page: the board colour with four soft glows, blue
// at the top left, warm at the top right and faint blue rising from below;
// the glows differ between the light and dark appearance.
class BoardBackground : public QWidget {
    Q_OBJECT
public:
    explicit BoardBackground(QWidget *parent = nullptr);

    static void paint(QPainter &painter, const QRectF &area, bool dark);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace corvane
