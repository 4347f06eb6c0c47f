#pragma once

#include "board/LinkLayer.h"
#include "board/ZoneLayer.h"
#include "card/PointerDrag.h"

#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

namespace corvane {

class BoardCanvas;
class CardWidget;

// The dot grid under the board: dots on the document points whose x and y are
// multiples of 24, 1.5 screen points wide at every zoom, left out below 0.4.
// (Drawn as dashed lines of round dots, a full view cost the raster engine some
// 50 ms a frame; a strip of dots copied to every row costs a few.)
namespace DotGrid {
inline constexpr double spacing = 24;
inline constexpr double minimumScale = 0.4;
void paint(QPainter &painter, const QRectF &area, QPointF origin, double scale, const QColor &color);
} // namespace DotGrid

// The board's surface, filling the canvas: it paints the dot grid, the project
// zones and the links between cards, holds the cards as its children, pans
// when dragged, zooms with Ctrl and the wheel or a pinch, and clears the
// selection when clicked.
class BoardDocument : public QWidget {
    Q_OBJECT
public:
    BoardDocument(BoardCanvas &canvas, QWidget *parent);

    void setCamera(QPointF origin, double zoom);
    void showLinks(const QList<BoardLink> &links, const QHash<QString, QRectF> &frames,
                   const QHash<QString, QColor> &colors);
    void showZones(QList<ProjectZone> zones);
    // Fades the links and zones while one card has the focus.
    void fade(bool faded);

    const LinkLayer &links() const { return m_links; }
    const ZoneLayer &zones() const { return m_zones; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    // A press on the board pans it, or drags a card the board draws itself, until the gesture
    // ends, kept (`keep`) or taken back.
    void dragged(QSizeF by);
    void letGo(bool keep);

    BoardCanvas &m_canvas;
    LinkLayer m_links;
    // What the links were last routed for.
    QList<BoardLink> m_shownLinks;
    QHash<QString, QRectF> m_linkedFrames;
    QHash<QString, QColor> m_linkColors;
    ZoneLayer m_zones;
    QPointF m_origin;
    double m_zoom = 1;
    bool m_faded = false;
    PointerDrag m_drag;
    // How far the board has panned since the press.
    QSizeF m_pannedBy{0, 0};
    // The card the board drew itself that the pointer pressed on, now with its widget.
    QPointer<CardWidget> m_heldCard;
    QTimer m_drawIn; // repaints while a new link draws itself in
};

} // namespace corvane
