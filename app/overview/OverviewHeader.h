#pragma once

#include "overview/OverviewContents.h"

#include <QVariantAnimation>
#include <QWidget>

namespace corvane {

// The overview's header row: one chip per status filter with its count (a chip other than
// "Todos" with no agent is left out), the search text the keys type with a button that
// clears it, and the key hints. Where they do not fit on one row, a long query narrows, then the
// chips take more rows; the hints go only at the smallest sizes.
class OverviewHeader : public QWidget {
    Q_OBJECT
public:
    explicit OverviewHeader(QWidget *parent = nullptr);

    void show(const OverviewContents &contents, OverviewFilter filter, const QString &query);
    // How tall the row is at `width`: one row, or more where its chips wrap.
    int heightFor(int width) const;
    // The chips shown, left to right, with their rectangles.
    const QList<std::pair<OverviewFilter, QRectF>> &chips() const { return m_chips; }
    QRectF clearButton() const { return m_clear; }
    QRectF searchField() const { return m_field; }
    // The key hints' place; none when the row is too narrow for them.
    QRectF keyHints() const { return m_hints; }

    // How selected a chip looks, 0 to 1: a new filter's chip lights up as the old one's
    // goes out, on the short curve.
    qreal selection(OverviewFilter filter) const;
    // How filled the search field looks, 0 (empty) to 1 (a query), on the short curve.
    qreal searchFill() const { return m_searchFill; }
    QAbstractAnimation *chipMotion() { return &m_chipMotion; }
    QAbstractAnimation *searchMotion() { return &m_searchMotion; }

signals:
    void filterChosen(corvane::OverviewFilter filter);
    void clearWanted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    struct Arrangement {
        QList<std::pair<OverviewFilter, QRectF>> chips;
        QRectF field;
        QRectF clear;
        QRectF hints;
        int height = 0;
    };
    Arrangement arranged(qreal width) const;
    void layOut();

    std::array<int, overviewFilters.size()> m_counts{};
    OverviewFilter m_filter = OverviewFilter::all;
    OverviewFilter m_previousFilter = OverviewFilter::all;
    qreal m_chipProgress = 1;
    qreal m_searchFill = 0;
    QVariantAnimation m_chipMotion;
    QVariantAnimation m_searchMotion;
    QString m_query;
    QList<std::pair<OverviewFilter, QRectF>> m_chips;
    QRectF m_field;
    QRectF m_clear;
    QRectF m_hints;
};

} // namespace corvane
