#pragma once

#include <QPixmap>
#include <QWidget>

class QPainter;

namespace corvane {

// The ground of the board page: the board colour with four soft glows, blue
// at the top left, warm at the top right and faint blue rising from below;
// the glows differ between the light and dark appearance. The board's cards and dots are drawn
// over it at every frame of a camera move, so it is drawn once for its size and look and then
// copied.
class BoardBackground : public QWidget {
    Q_OBJECT
public:
    explicit BoardBackground(QWidget *parent = nullptr);

    static void paint(QPainter &painter, const QRectF &area, bool dark);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    bool m_pictureDark = false;
};

} // namespace corvane
