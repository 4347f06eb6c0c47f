#pragma once

#include "ui/ChoiceOption.h"
#include "ui/PaintTracking.h"

#include <QVariantAnimation>
#include <QWidget>

#include <vector>

namespace corvane {

// A segmented choice of a few options on a soft rounded track; a raised thumb
// slides to the chosen segment. Options are identified by position, so two may
// share a label; the selected one is the first whose value equals the selection.
// A selection that matches no option shows no thumb.
class PillPicker : public QWidget {
    Q_OBJECT
public:
    using Option = ChoiceOption;

    explicit PillPicker(std::vector<Option> options, QWidget *parent = nullptr);

    QVariant selection() const { return m_selection; }
    void setSelection(const QVariant &value);
    // Index of the selected segment, or -1.
    int selectedIndex() const;

    QSize sizeHint() const override;
    QRectF segmentRect(int index) const;
    QRectF thumbRect() const { return m_thumb; }

signals:
    // The user pressed a segment (also the one already selected).
    void activated(const QVariant &value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    qreal segmentWidth(int index) const;
    int segmentAt(const QPointF &point) const;
    void choose(int index);
    void placeThumb(bool animated);

    std::vector<Option> m_options;
    QVariant m_selection;
    QRectF m_thumb;
    QVariantAnimation m_slide;
    PaintTracking m_tracking{this};
};

} // namespace corvane
