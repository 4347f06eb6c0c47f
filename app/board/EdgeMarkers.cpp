/*
 * Places round arrows at the board's edge that point to cards out of sight. The geometry functions
 * give the border area, the point and angle on it, and the visible share of a card. The marker set
 * then takes the complete list of wanted marks, matches it by id with the buttons it already has,
 * and drops, creates or moves them to suit. A press on a button reports its id through the
 * callback.
 */
#include "board/EdgeMarkers.h"

#include "link/Names.h"

#include "ui/HandCursor.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace corvane {

namespace {
constexpr int kSide = 30;
}

QRectF EdgeMark::area(QSizeF view, double overlap)
{
    const QRectF area(22, overlap + 22, view.width() - 44, view.height() - overlap - 22 - 64);
    return area.width() > 0 && area.height() > 0 ? area : QRectF();
}

std::optional<EdgeMark> EdgeMark::towards(const QRectF &card, const QRectF &area)
{
    const QPointF centre = area.center();
    const QPointF v = card.center() - centre;
    if (std::abs(v.x()) <= 0.5 && std::abs(v.y()) <= 0.5)
        return std::nullopt;
    // `t` is the share of `v` that reaches the border, the smaller of the two axes. In an area of
    // 200 by 100 with `v` (300, 50) it is min(100 / 300, 50 / 50) = 1/3, so the mark sits on the
    // right border. An axis of half a point or less is left out, which avoids dividing by almost
    // zero.
    double t = std::abs(v.x()) > 0.5 ? area.width() / 2 / std::abs(v.x()) : std::numeric_limits<double>::infinity();
    if (std::abs(v.y()) > 0.5)
        t = std::min(t, area.height() / 2 / std::abs(v.y()));
    // The id and name stay empty here; they have to be filled in before show(), which matches by
    // id.
    return EdgeMark{{}, {}, centre + v * t, std::atan2(v.y(), v.x())};
}

double EdgeMark::visibleShare(const QRectF &card, const QRectF &visible)
{
    const double whole = card.width() * card.height();
    if (whole <= 0)
        return 0;
    const QRectF seen = card.intersected(visible);
    return seen.width() * seen.height() / whole;
}

EdgeMarkButton::EdgeMarkButton(QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(kSide, kSide);
    setFocusPolicy(Qt::NoFocus);
    HandCursor::install(this);
}

void EdgeMarkButton::place(const EdgeMark &mark)
{
    move(qRound(mark.point.x() - kSide / 2.0), qRound(mark.point.y() - kSide / 2.0));
    // show() places each mark on every call, so an unchanged angle or tip is left alone.
    if (m_angle != mark.angle) {
        m_angle = mark.angle;
        update();
    }
    const QString tip = QCoreApplication::translate("EdgeMarkers", "%1 te espera").arg(Names::inLine(mark.name));
    if (toolTip() != tip) {
        setToolTip(tip);
        setAccessibleName(tip);
    }
}

void EdgeMarkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A soft shadow one point below the disc.
    painter.setPen(Qt::NoPen);
    // The rings overlap from the widest to the narrowest with alphas 4, 5, 8 and 16, so the shadow
    // darkens towards the disc.
    for (int ring = 4; ring >= 1; --ring) {
        painter.setBrush(QColor(0, 0, 0, 16 / ring));
        painter.drawEllipse(QRectF(3 - ring / 2.0, 4 - ring / 2.0, 24 + ring, 24 + ring));
    }
    painter.setBrush(Theme::luceroRing.resolve(this));
    painter.drawEllipse(QRectF(3, 3, 24, 24));

    // Turns about the button's centre. The chevron is drawn pointing right, which is angle 0, and
    // both the angle and Qt's rotation run clockwise with y down.
    painter.translate(kSide / 2.0, kSide / 2.0);
    painter.rotate(m_angle * 180 / M_PI);
    painter.translate(-kSide / 2.0, -kSide / 2.0);
    QPen pen(QColor(0, 0, 0, qRound(0.78 * 255)), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath chevron(QPointF(12, 10));
    chevron.lineTo(18, 15);
    chevron.lineTo(12, 20);
    painter.drawPath(chevron);
}

EdgeMarkers::EdgeMarkers(QWidget *board) : QObject(board), m_board(board)
{
}

void EdgeMarkers::show(const QList<EdgeMark> &marks)
{
    QSet<QString> wanted;
    for (const EdgeMark &mark : marks)
        wanted.insert(mark.id);
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        if (wanted.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_shown.erase(it);
    }
    for (const EdgeMark &mark : marks) {
        // A reference into the hash: a new id starts as a null pointer, and the assignment below
        // stores the button there. Marks with the same id share one button, placed by the last.
        EdgeMarkButton *&button = m_shown[mark.id];
        if (!button) {
            button = new EdgeMarkButton(m_board);
            // The id is copied, since the marks need not outlive this call.
            connect(button, &QAbstractButton::pressed, this, [this, id = mark.id] {
                if (onPick)
                    onPick(id);
            });
            // A child added to a parent that is already visible stays hidden until it is shown.
            button->show();
        }
        button->raise();
        button->place(mark);
    }
}

} // namespace corvane
