#pragma once

#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

namespace corvane {

// A segmented pill of text labels with a sliding raised thumb (the card's
// face switch). `userChanged` reports only what the user does (click, key,
// accessibility press), never select() called by code.
//
// Its measures (size hint, segments, thumb) are in points; the widget's pixels
// are these times its zoom, so inside a zoomed card its labels, thumb and
// spacing scale together with the card's painted header.
class PillSwitch : public QWidget {
    Q_OBJECT
public:
    // `labels` must not be empty.
    explicit PillSwitch(QStringList labels, QWidget *parent = nullptr);

    int selected() const { return m_selected; }
    // Selects a segment; `animated` slides the thumb. An animated call with the
    // current index does nothing; a plain one re-places and repaints.
    void select(int index, bool animated);
    // The accessibility press: cycles forward.
    void press();

    // The owner places the widget at its size hint times `zoom`.
    void setZoom(qreal zoom);

    qreal segmentWidth(int index) const;
    QRectF thumbRect() const { return m_thumb; }
    int animationMs() const { return m_slide.duration(); }

    QSize sizeHint() const override;
    // The width of a switch of `labels` in points, known before one is made.
    static int widthFor(const QStringList &labels);
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void userChanged(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // The widget's area in points.
    QRectF area() const;
    QRectF thumbTarget() const;
    void userSelect(int index);

    QStringList m_labels;
    int m_selected = 0;
    qreal m_zoom = 1;
    QRectF m_thumb;
    QVariantAnimation m_slide;
};

} // namespace corvane
