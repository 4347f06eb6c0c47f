#pragma once

#include "ui/HoverButton.h"

namespace corvane {

// A borderless symbol button, dim at rest, lit with a sunk fill under the pointer. Its
// measures are in points; the widget's pixels are these times its zoom, so inside a
// zoomed card the symbol scales with the card's painted header.
class GhostButton : public HoverButton {
    Q_OBJECT
public:
    GhostButton(const QString &symbol, const QString &label, qreal size, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // The owner places the widget at its size hint times `zoom`.
    void setZoom(qreal zoom);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    qreal m_size;
    qreal m_zoom = 1;
};

} // namespace corvane
