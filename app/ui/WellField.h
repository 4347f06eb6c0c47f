#pragma once

#include "ui/FormLineField.h"

namespace corvane {

// A line edit over a well that its subclass paints: it paints no base of its own, in
// whichever palette the window takes, so the well shows through.
class WellField : public FormLineField {
    Q_OBJECT
protected:
    explicit WellField(QWidget *parent = nullptr);

    void changeEvent(QEvent *event) override;

private:
    void clearBase();
};

} // namespace corvane
