#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include "ui/PaintTracking.h"

#include <optional>

class QPainter;

namespace corvane {

// The brand mark: a head with two eye slots (holes) standing on two feet,
// drawn on a 100-unit grid at any size; the right foot takes the `lit` colour.
class CorvaneMark : public QWidget {
    Q_OBJECT
public:
    CorvaneMark(qreal size, QColor tile, QColor lit, QWidget *parent = nullptr);
    // In the look's own contrasting body colour (Theme::markBody) with the accent's foot,
    // both followed as the look and the accent change.
    explicit CorvaneMark(qreal size, QWidget *parent = nullptr);

    // The head with its eyes cut out (even-odd), for a mark of side `size`.
    static QPainterPath head(qreal size);
    static QPainterPath leftFoot(qreal size);
    static QPainterPath rightFoot(qreal size);
    static void paint(QPainter &painter, const QPointF &origin, qreal size, const QColor &tile, const QColor &lit);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_size;
    std::optional<QColor> m_tile; // none: the look's own
    std::optional<QColor> m_lit; // none: the accent's
    PaintTracking m_tracking{this};
};

// The template's drawing, `size` high: the mark, and when `awake`, 3 pt wider, with a 6 pt dot
// inside a 1.5 pt clear ring cut into its lower right.
QPainterPath markTemplatePath(qreal size, bool awake);
// The mark as a black template image for the tray, `size` high, at scale 2.
QImage markTemplateImage(qreal size, bool awake);

// The height the tray's template is drawn at, as the menu bar asks for it.
inline constexpr qreal markTrayHeight = 18;
// The template drawn in `ink` for a panel's square icon `side` pixels wide (at scale 1, which
// panels read as pixels): fitted to the square's width and centred in it, the same in every
// state; a panel cannot take the wider image of the awake mark.
QImage markTrayImage(int side, bool awake, const QColor &ink);

} // namespace corvane
