#pragma once

#include "link/Agent.h"
#include "link/Project.h"

#include <QDateTime>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane {

class Store;

// The tile spring's length: tiles arrive, move and leave on the shared ease-out over it.
inline constexpr int tileSpringMs = 310;

// What a tile shows besides the agent itself, read from the Store by the overview.
struct TileState {
    std::optional<Project> project;
    bool marked = false;
    bool unseen = false;
    // When the agent last changed status, and how long its last turn took (s), when known.
    std::optional<QDateTime> since;
    std::optional<double> took;
    // Why a failed agent stopped, in one sentence.
    QString cause;
};

// One agent in the overview grid, painted whole: mascot (or terminal mark), name and
// project, a status pill with its clock or age and the "NUEVO" badge, what it is doing or
// last said, and chips for model, artifact, context, pull request and branch. While hovered
// or marked, a bar of three round buttons shows in its lower right corner.
class OverviewTile : public QWidget {
    Q_OBJECT
public:
    enum class Action { locate, open, remove };

    OverviewTile(Store &store, QWidget *parent = nullptr);

    void show(const Agent &agent, const TileState &state);
    const Agent &agent() const { return m_agent; }
    const TileState &state() const { return m_state; }
    // How far the tile has arrived, 0 to 1: it fades in, growing from `scale` and rising
    // `drop` pt (only fading with reduced motion). The overview's first tiles grow from 94 %
    // and rise 10 pt; a tile that joins or leaves later grows or shrinks from 90 % in place.
    void setArrival(qreal progress);
    qreal arrival() const { return m_arrival; }
    void setArrivalPose(qreal scale, qreal drop);

    // Moves to `frame`, on the tile spring when animated (the grid's order changed).
    void moveTo(const QRect &frame, bool animated);
    QAbstractAnimation *moveMotion() { return &m_move; }
    // Leaves the grid: fades out shrinking to 90 %, then deletes itself. It takes no clicks
    // meanwhile.
    void leave();
    bool leaving() const { return m_leave.state() == QAbstractAnimation::Running; }
    QAbstractAnimation *leaveMotion() { return &m_leave; }
    // Whether the clock on the pill runs by the second (a working agent with a known start).
    bool ticksEverySecond() const;

    // The tile's scale: its width over 340, kept between 0.9 and 1.2.
    static qreal scaleFor(qreal width);
    // A fresh result: unseen, and the agent neither waits for the user nor failed.
    bool fresh() const;
    // A ready agent whose result was seen and which has last words.
    bool reviewed() const;
    // The soft light the grid paints under the tile: its colour, blur radius and drop.
    struct Glow {
        QColor color;
        qreal radius = 8;
        qreal drop = 3;
    };
    // The glow, then the lift of a hovered tile (none when it does not lift).
    QList<Glow> glows() const;
    bool hovering() const { return m_hovering; }
    // The three buttons' rectangles while the bar shows, else empty: a bar on its way out
    // takes no clicks.
    QList<std::pair<Action, QRectF>> actionRects() const;
    // How far the bar of buttons has come in, 0 to 1: it fades in growing from 90 % about its
    // lower right corner on the tile curve, and goes the same way (only fading with reduced
    // motion).
    qreal barProgress() const { return m_bar; }
    qreal barScale() const;
    QAbstractAnimation *barMotion() { return &m_barMotion; }
    // A pressed button shrinks to 92 % about its centre (not with reduced motion).
    std::optional<Action> pressedAction() const { return m_pressed; }
    qreal pressScale() const { return m_pressScale; }
    QAbstractAnimation *pressMotion() { return &m_press; }

    // What the tile's accessible actions run: the same as its buttons and a click.
    void perform(Action action) { emit triggered(action); }

signals:
    void triggered(OverviewTile::Action action);
    // A secondary click asks for the agent's menu at this place on the screen.
    void menuWanted(QPoint global);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    qreal paintTop(QPainter &painter, const QRectF &area, qreal s);
    qreal paintStatus(QPainter &painter, const QRectF &area, qreal s);
    void paintFoot(QPainter &painter, const QRectF &area, qreal s);
    void paintWhat(QPainter &painter, const QRectF &area, qreal s);
    void paintActions(QPainter &painter);
    QColor ringColor() const;
    void setHovering(bool hovering);
    // The bar shows while the tile is hovered or marked: it comes or goes when that changes.
    void followBar();
    QList<std::pair<Action, QRectF>> buttonRects() const;
    void press(std::optional<Action> action);
    // Repaints the tile and, on the grid under it, its glow.
    void updateWithGlow();

    Store &m_store;
    Agent m_agent;
    TileState m_state;
    bool m_hovering = false;
    qreal m_arrival = 1;
    qreal m_arrivalScale = 0.94;
    qreal m_arrivalDrop = 10;
    QVariantAnimation m_move;
    QVariantAnimation m_leave;
    std::optional<Action> m_hoveredAction;
    std::optional<Action> m_pressed;
    qreal m_pressScale = 1;
    QVariantAnimation m_press;
    qreal m_bar = 0;
    QVariantAnimation m_barMotion;
};

} // namespace corvane
