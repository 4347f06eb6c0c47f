#pragma once

#include "ui/HoverButton.h"

namespace corvane {

// One weekday of a routine's schedule: a small round button with the day's letter, filled with
// the accent while the day is on and soft grey while it is off, so the days a routine runs
// read at a glance in either look.
class DayToggle : public HoverButton {
    Q_OBJECT
public:
    explicit DayToggle(const QString &letter, const QString &dayName, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void checkStateSet() override;
    void nextCheckState() override;

private:
    void describe();
};

} // namespace corvane
