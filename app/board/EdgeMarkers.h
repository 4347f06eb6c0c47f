#pragma once

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane {

// A round arrow at the edge of the board pointing to a card out of sight.
struct EdgeMark {
    QString id;
    QString name;
    QPointF point; // the marker's centre in view coordinates
    double angle = 0; // radians, y down

    bool operator==(const EdgeMark &) const = default;

    // The area whose border the markers sit on, in a view of `view` whose top
    // `overlap` points lie under the title bar; empty when there is no room.
    static QRectF area(QSizeF view, double overlap);
    // Where the line from the area's centre to the card's centre crosses the
    // area's border; none when the card's centre is the area's centre.
    static std::optional<EdgeMark> towards(const QRectF &card, const QRectF &area);
    // The share of `card` (view coordinates) that lies in `visible`.
    static double visibleShare(const QRectF &card, const QRectF &visible);
};

// One marker button: a light disc with a chevron turned towards its card.
class EdgeMarkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit EdgeMarkButton(QWidget *parent = nullptr);
    void place(const EdgeMark &mark);
    double angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_angle = 0;
};

// The edge markers of a board view, placed on top of it as its children, so
// the pointer reaches the board everywhere but on a marker.
class EdgeMarkers : public QObject {
    Q_OBJECT
public:
    explicit EdgeMarkers(QWidget *board);

    std::function<void(const QString &id)> onPick;

    // Creates, moves and removes markers; a marker that stays only moves.
    void show(const QList<EdgeMark> &marks);
    const QHash<QString, EdgeMarkButton *> &shown() const { return m_shown; }

private:
    QWidget *m_board;
    QHash<QString, EdgeMarkButton *> m_shown;
};

} // namespace corvane
