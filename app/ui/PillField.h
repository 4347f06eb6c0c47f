#pragma once

#include "ui/PaintTracking.h"

#include <QLineEdit>

namespace corvane {

// The single-line text and key fields of the settings forms: a soft rounded
// well with a 2 pt accent ring while it has keyboard focus (the ring's room is
// always kept, so focus never changes the size).
class PillField : public QLineEdit {
    Q_OBJECT
public:
    explicit PillField(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void clearBase();

    PaintTracking m_tracking{this};
};

} // namespace corvane
