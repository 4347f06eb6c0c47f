#pragma once

#include "ui/HoverButton.h"

#include <functional>
#include <optional>

namespace corvane {

// One button of the card's row of quick keys: a 28-point capsule with an optional symbol and
// a label (monospaced for a command). It reports a press on mouse down, and on Space or Return
// when it has the keyboard focus; it takes the focus by Tab only where the desktop lets Tab
// reach every control. Its measures are in card points: the card places it at them times its
// zoom, and it paints scaled by the same zoom.
class QuickChip : public HoverButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 28;

    QuickChip(const QString &title, const std::optional<QString> &symbol, bool code, const QString &help,
              QWidget *parent = nullptr);

    std::function<void()> onPress;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    void setZoom(qreal zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int labelWidth() const;

    std::optional<QString> m_symbol;
    qreal m_zoom = 1;
};

} // namespace corvane
