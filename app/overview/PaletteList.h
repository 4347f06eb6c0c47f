#pragma once

#include "overview/PaletteEntries.h"

#include <QWidget>

namespace corvane {

class PaintedLights;

// The palette's rows with a title at each change of group, painted in one widget: 34-pt
// rows 1 apart in a 6-pt margin, the highlighted one on a soft rounded fill, an agent's row
// starting with its status light. Hovering a row highlights it; a click runs it.
class PaletteList : public QWidget {
    Q_OBJECT
public:
    explicit PaletteList(QWidget *parent = nullptr);

    void setEntries(const QList<PaletteEntry> *entries, int picked);
    // The row's rectangle, for scrolling it into view.
    QRect rowRect(int index) const;
    int rowAt(const QPoint &point) const;
    QSize sizeHint() const override;

signals:
    void hovered(int index);
    void clicked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void layOut();

    const QList<PaletteEntry> *m_entries = nullptr;
    int m_picked = 0;
    // Per entry: its group title's top (or -1) and its row's top.
    QList<std::pair<int, int>> m_tops;
    int m_height = 0;
    PaintedLights *m_lights;
};

} // namespace corvane
