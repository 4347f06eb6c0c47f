#pragma once

#include <QWidget>

#include <functional>

namespace corvane {

// An invisible button over something the card draws itself (its mascot, its account, a far
// button). It reports a press on mouse down with itself, so the card can anchor a menu or a
// popover to it.
class ClickTarget : public QWidget {
    Q_OBJECT
public:
    // `label` is the tooltip and the accessible name.
    explicit ClickTarget(const QString &label, QWidget *parent = nullptr);

    std::function<void(ClickTarget *)> onPress;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace corvane
