#pragma once

#include "ui/FormLineField.h"

namespace corvane {

// The field that renames an agent in place, over the name in the card's header. Its measures
// are in card points, as the header's: the card places it at them times its zoom, and the field
// takes the name's font at that zoom, so the text being edited lies where the name was drawn.
class RenameField : public FormLineField {
    Q_OBJECT
public:
    // The name's font in the header, in card points.
    static constexpr qreal kFontSize = 14;

    RenameField(const QString &name, QWidget *parent);

    // `points` is the field's frame in card points, shown at `zoom`.
    void place(const QRectF &points, qreal zoom);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_ground;
    qreal m_zoom = 0;
};

} // namespace corvane
