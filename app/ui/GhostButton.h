#pragma once

#include "ui/HoverButton.h"

namespace corvane {

// A borderless symbol button, dim at rest, lit with a sunk fill under the pointer.
class GhostButton : public HoverButton {
    Q_OBJECT
public:
    GhostButton(const QString &symbol, const QString &label, qreal size, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
    qreal m_size;
};

} // namespace corvane
