#pragma once

#include "ui/PaintTracking.h"
#include "ui/WellField.h"

namespace corvane {

// The single-line text and key fields of the settings forms: a soft rounded
// well with a 2 pt accent ring while it has keyboard focus (the ring's room is
// always kept, so focus never changes the size).
class PillField : public WellField {
    Q_OBJECT
public:
    explicit PillField(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PaintTracking m_tracking{this};
};

} // namespace corvane
