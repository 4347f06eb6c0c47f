#pragma once

#include "card/PointerDrag.h"

#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <functional>

namespace corvane {

// The card's header strip: presses select the card, a single click is reported where it
// landed, a double click where the second press landed, and a drag of 4 points or more is
// reported with the whole movement since the press (downward positive), wherever the pointer
// goes, and ends once: with a release wherever the button comes up or the window loses the
// pointer, or taken back by Escape (`PointerDrag`). Points are in the strip's own coordinates.
class DragStrip : public QWidget {
    Q_OBJECT
public:
    explicit DragStrip(QWidget *parent = nullptr);

    std::function<void()> onPress;
    std::function<void()> onDouble;
    std::function<void(QPointF)> onDoubleAt;
    std::function<void(QSizeF)> onDrag;
    std::function<void()> onRelease;
    std::function<void()> onCancel;
    std::function<void(QPointF)> onClickAt;

    bool dragging() const { return m_drag.dragging(); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void pressed(const QMouseEvent &event, int clicks);

    PointerDrag m_drag;
    int m_clicks = 0;
};

// The resize handle in the card's bottom-right corner: a drag strip with the corner cursor.
class ResizeGrip : public DragStrip {
    Q_OBJECT
public:
    explicit ResizeGrip(QWidget *parent = nullptr);
};

} // namespace corvane
