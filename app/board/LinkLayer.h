#pragma once

#include "board/BoardLinks.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QRectF>

#include <optional>

class QPainter;

namespace corvane {

// The links between related cards as drawn: each link's route between the
// current card frames, and its draw-in when it appears on a board already shown.
class LinkLayer {
public:
    struct Drawn {
        BoardLink link;
        QPainterPath path{};
        QPointF start{};
        QPointF end{};
        QColor startColor{};
        QColor endColor{};
        bool hidden = false;
        std::optional<QElapsedTimer> drawingIn{}; // since when it draws itself in
    };

    // Routes `links` between `frames` (document coordinates) and colours them.
    // A link whose cards lack a frame or stand too close stays known, hidden.
    void show(const QList<BoardLink> &links, const QHash<QString, QRectF> &frames, const QHash<QString, QColor> &colors,
              bool animate);

    const QList<Drawn> &drawn() const { return m_drawn; }
    // Whether a link is still drawing itself in, so the view must paint again.
    bool drawingIn() const;
    // Paints the links in document coordinates.
    void paint(QPainter &painter, const QRectF &exposed) const;

    static constexpr int drawInMs = 600;
    static constexpr int portsInMs = 240;

private:
    QList<Drawn> m_drawn;
    bool m_primed = false;
};

} // namespace corvane
