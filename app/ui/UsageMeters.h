#pragma once

#include "link/Account.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace corvane {

// The gauges of an account's usage: the colour they share, a titled bar per limit
// window, the headline's row of blocks and the small ring of an account row.
namespace UsageMeters {

// `base` below 70 %, amber from 70, the danger colour from 90.
QColor alarmColor(double used, const QColor &base, const QWidget *widget);

// The row of `blocks` blocks, the first ones lit in the alarm colour.
void paintBlocks(QPainter &painter, const QRectF &rect, double used, int blocks, const QWidget *widget);
// The ring, filled clockwise from the top.
void paintRing(QPainter &painter, const QRectF &rect, double used, const QWidget *widget);

} // namespace UsageMeters

// One limit window: its title and value over a thin bar.
class Meter : public QWidget {
    Q_OBJECT
public:
    Meter(QString title, std::optional<LimitWindow> window, bool checked, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {240, 24}; }
    // The width of the bar's fill in a track this wide.
    static qreal fillWidth(double used, qreal track);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    std::optional<LimitWindow> m_window;
    bool m_checked;
};

// The headline's blocks.
class BlockMeter : public QWidget {
    Q_OBJECT
public:
    BlockMeter(double used, int blocks, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {240, 14}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_used;
    int m_blocks;
};

} // namespace corvane
