#pragma once

#include "link/Observation.h"
#include "overview/OverlayParts.h"
#include "overview/OverviewContents.h"
#include "overview/OverviewKeys.h"
#include "overview/OverviewTile.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace corvane {

class FrameTicker;
class OverviewHeader;
class Store;

// The board's overview: every agent of the board as a tile, one section per project, under
// a header of filter chips, the typed search and key hints. Driven from the keyboard: the
// arrows move a mark, Return opens the marked agent, Space shows its card on the board,
// Ctrl+Backspace deletes it, typing searches and Esc clears the search or leaves. The tiles'
// clocks share one one-second ticker that runs only while the overview is shown.
class OverviewView : public QWidget {
    Q_OBJECT
public:
    OverviewView(Store &store, OverlayParts parts, QWidget *parent = nullptr);

    OverviewFilter filter() const { return m_filter; }
    void setFilter(OverviewFilter filter);
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    const std::optional<QString> &marked() const { return m_marked; }
    // The tiles in keyboard order.
    QList<OverviewTile *> tiles() const;
    OverviewHeader *header() const { return m_header; }
    QString emptyText() const;
    const QTimer &ticker() const { return m_ticker; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The scroll that brings a newly marked tile into view, by the least amount, on the short
    // curve.
    QAbstractAnimation *scrollMotion() { return &m_scrollMotion; }

    void open(const QString &id);
    // Shows the card on the board without focusing it: the board keeps the keyboard, so the
    // selected card's body does not take it for this long.
    static constexpr int locateHoldMs = 1200;
    void locate(const QString &id);
    // While another layer (the peek) lies over the overview, the window's keys are that
    // layer's, Esc included.
    void setCovered(bool covered) { m_covered = covered; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    // The header at the height its chips need, and the grid below it.
    void placeParts();
    void layOut();
    void mark(const std::optional<QString> &id);
    void scrollToMark();
    void tick();
    void arrive();
    // Starts a tile's arrival `delay` ms after now.
    void arriveLater(OverviewTile *tile, qint64 delay);

    Store &m_store;
    OverlayParts m_parts;
    bool m_covered = false;
    OverviewFilter m_filter = OverviewFilter::all;
    QString m_query;
    std::optional<QString> m_marked;
    OverviewContents m_contents;
    // Each laid-out tile's frame in the grid's content, by agent id.
    QHash<QString, QRectF> m_frames;
    OverviewHeader *m_header;
    QScrollArea *m_scroll;
    QWidget *m_content;
    QLabel *m_empty;
    QHash<QString, OverviewTile *> m_tiles;
    // The ids of the last layout's tiles, in grid order.
    QStringList m_order;
    QList<QWidget *> m_titles;
    QTimer m_ticker;
    // Set when the mark moves; the layout that follows scrolls to it.
    bool m_markMoved = false;
    QVariantAnimation m_scrollMotion;
    // Tiles arriving, by agent id, with when each starts on the overview's clock; the frame
    // ticker runs while any is.
    QHash<QString, qint64> m_arriving;
    FrameTicker *m_arrivals = nullptr;
    QElapsedTimer m_clock;
    int m_ticks = 0;
    UpdateTracker m_tracker;
};

} // namespace corvane
