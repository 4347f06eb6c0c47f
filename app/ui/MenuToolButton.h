#pragma once

#include <QToolButton>

namespace corvane {

// A toolbar button that opens its menu at once, with a small chevron after its label, centred
// on the text line (the style's own arrow sits in the bottom corner, below the text).
class MenuToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit MenuToolButton(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace corvane
