#pragma once

#include "ui/Theme.h"

#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>
#include <optional>

class QPainter;
class QWidget;

namespace corvane {

// The hover fill of rows, chips and quiet buttons: a shape behind a view painted in a rest
// colour that fades to a second colour while the pointer is over the view. The view paints
// it first in its own paintEvent; the fill repaints the view as it fades.
class HoverFill : public QObject {
    Q_OBJECT
public:
    using Shape = std::function<QPainterPath(const QRectF &)>;

    // `rest` none: nothing is painted at rest.
    HoverFill(QWidget *view, Shape shape, std::optional<AdaptiveColor> rest, AdaptiveColor over);

    bool hovering() const { return m_hovering; }
    // The colour now, part of the way from rest to over while the fill fades.
    QColor color() const;
    void paint(QPainter &painter) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHovering(bool hovering);

    QPointer<QWidget> m_view;
    Shape m_shape;
    std::optional<AdaptiveColor> m_rest;
    AdaptiveColor m_over;
    bool m_hovering = false;
    qreal m_progress = 0;
    QVariantAnimation m_fade;
};

} // namespace corvane
