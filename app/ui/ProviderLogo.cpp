/*
 * Paints the marks of agents and command-line tools, each through a static paint function or a
 * widget around it. The two provider marks are vector outlines on a 24-unit grid, which
 * Grid24::path() builds and scales to the target before they are filled. KindMark draws a faint
 * tile and hands the mark inside it to ProviderLogo::paint(). CliLogo looks its id up in a fixed
 * table and paints two letters on a tint, or a generic symbol when the id is not there. No widget
 * here changes its mark after construction.
 */
#include "ui/ProviderLogo.h"

#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace corvane {

// Runs draw afresh at each call; without a draw function the result is an empty path.
QPainterPath Grid24::path(const QRectF &rect) const
{
    QPainterPath outline;
    outline.setFillRule(Qt::WindingFill);
    if (draw)
        draw(outline);
    // Points are scaled first and then moved, though the calls read the other way round; swapped,
    // the rectangle's offset would be scaled too. For a 48 × 30 rectangle at (10, 5), s is 1.25
    // and the grid centre (12, 12) lands at (25, 20).
    const qreal s = std::min(rect.width(), rect.height()) / 24;
    QTransform transform;
    transform.translate(rect.left(), rect.top());
    transform.scale(s, s);
    return transform.map(outline);
}

namespace {

// The Claude mark: a burst of tapered rays of uneven length around the centre.
void drawClaude(QPainterPath &path)
{
    // Each ray needs its own entry in lengths. The longest, 10.9, stays inside the 12 units
    // between centre and grid edge.
    constexpr int rays = 12;
    constexpr double inner = 2.6;
    const double lengths[rays] = {10.6, 9.2, 10.9, 8.8, 10.4, 9.6, 10.8, 9.0, 10.2, 9.4, 10.9, 8.9};
    const QPointF centre(12, 12);
    auto at = [&](double angle, double radius) {
        return centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
    };
    const double step = 2 * std::numbers::pi / rays;
    // With y pointing down, -90° is straight up, so the first ray's tip lies at (12, 12 - 10.6) =
    // (12, 1.4).
    const double start = -std::numbers::pi / 2;
    // The outline starts in the valley half a step before the first ray. Each turn of the loop
    // climbs one side of a ray, passes its tip and ends in the next valley, so the last point
    // meets this one.
    path.moveTo(at(start - step / 2, inner));
    for (int i = 0; i < rays; ++i) {
        const double a = start + i * step;
        const double r = lengths[i];
        // The base spreads 0.2 rad to each side, less than the half step of about 0.26, so
        // neighbouring rays do not cross.
        path.lineTo(at(a - 0.2, inner + 0.8));
        path.lineTo(at(a - 0.06, r - 0.4));
        path.lineTo(at(a, r));
        path.lineTo(at(a + 0.06, r - 0.4));
        path.lineTo(at(a + 0.2, inner + 0.8));
        path.lineTo(at(a + step / 2, inner));
    }
    path.closeSubpath();
}

// The OpenAI mark: six rounded links turned in steps of 60° about the centre,
// interlaced into one knot.
void drawOpenAI(QPainterPath &path)
{
    QPainterPath link;
    // A radius of half the width, 2.6 of 5.2, makes both ends half circles.
    link.addRoundedRect(QRectF(9.4, 2.4, 5.2, 12.2), 2.6, 2.6);
    QPainterPathStroker stroker;
    stroker.setWidth(1.7);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The stroke becomes an outline of its own, a band 1.7 wide that can be filled and merged like
    // any shape.
    const QPainterPath ring = stroker.createStroke(link);
    QPainterPath knot;
    for (int i = 0; i < 6; ++i) {
        QTransform turn;
        turn.translate(12, 12);
        turn.rotate(60 * i);
        // The last translate acts first: it brings the grid centre to the origin, so the link
        // turns about (12, 12). Its shift of 1.6 sideways puts it off that centre, which makes the
        // six copies overlap as a knot rather than cross in the middle.
        turn.translate(-12, -12);
        knot = knot.united(turn.map(ring.translated(1.6, 0)));
    }
    path.addPath(knot.simplified());
}

} // namespace

ProviderLogo::ProviderLogo(bool codex, qreal size, bool colored, QWidget *parent)
    : QWidget(parent), m_codex(codex), m_size(size), m_colored(colored)
{
    setAccessibleName(codex ? tr("Codex") : tr("Claude"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

const Grid24 &ProviderLogo::claude()
{
    // Built at the first call and shared from then on; it holds the drawing function, not a
    // finished path.
    static const Grid24 mark{drawClaude};
    return mark;
}

const Grid24 &ProviderLogo::openAI()
{
    static const Grid24 mark{drawOpenAI};
    return mark;
}

QColor ProviderLogo::claudeOrange()
{
    return QColor(217, 119, 87);
}

void ProviderLogo::paint(QPainter &painter, const QRectF &rect, bool codex, bool colored, const QColor &foreground)
{
    QColor fill = foreground;
    // The flag matters for Claude alone: the OpenAI mark takes the foreground either way.
    if (colored)
        fill = codex ? foreground : claudeOrange();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath((codex ? openAI() : claude()).path(rect), fill);
    painter.restore();
}

QSize ProviderLogo::sizeHint() const
{
    return QSize(qCeil(m_size), qCeil(m_size));
}

void ProviderLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Centred in its frame, the mark itself anchored at the square's corner.
    const qreal side = std::min<qreal>(m_size, std::min(width(), height()));
    // A frame smaller than m_size shrinks the mark: a size of 20 in a 16 × 30 frame gives a 16 px
    // square at (0, 7).
    const QRectF square(QPointF((width() - side) / 2, (height() - side) / 2), QSizeF(side, side));
    paint(painter, square, m_codex, m_colored, palette().color(QPalette::WindowText));
}

KindMark::KindMark(Agent::Kind kind, qreal size, QWidget *parent) : QWidget(parent), m_kind(kind), m_size(size)
{
    setAccessibleName(accessibleLabel(kind));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString KindMark::accessibleLabel(Agent::Kind kind)
{
    return kind == Agent::Kind::codex ? tr("Codex") : tr("Claude Code");
}

QSize KindMark::sizeHint() const
{
    return QSize(qCeil(m_size), qCeil(m_size));
}

void KindMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(QPointF((width() - m_size) / 2, (height() - m_size) / 2), QSizeF(m_size, m_size));
    QColor text = palette().color(QPalette::WindowText);
    // Fill and border are the text colour at 7% and 8% opacity, so the tile follows a light or
    // dark palette.
    QColor fill = text;
    fill.setAlphaF(0.07f);
    QColor border = text;
    border.setAlphaF(0.08f);
    painter.fillPath(Painting::rounded(tile, 0.3 * m_size), fill);
    Painting::strokeInside(painter, tile, 0.3 * m_size, border, 1);
    // For a 24 px tile the mark is 13.44 wide, which leaves 5.28 on each side.
    const qreal logo = 0.56 * m_size;
    const QRectF logoRect(tile.center() - QPointF(logo / 2, logo / 2), QSizeF(logo, logo));
    ProviderLogo::paint(painter, logoRect, m_kind == Agent::Kind::codex, true, text);
}

std::optional<CliLogo::Mark> CliLogo::mark(const QString &id)
{
    static const QHash<QString, Mark> marks{
        {QStringLiteral("gemini"), {QStringLiteral("Gm"), QColor::fromRgbF(0.28, 0.52, 0.95)}},
        {QStringLiteral("antigravity"), {QStringLiteral("Ag"), QColor::fromRgbF(0.20, 0.66, 0.83)}},
        {QStringLiteral("opencode"), {QStringLiteral("OC"), QColor::fromRgbF(0.45, 0.47, 0.52)}},
        {QStringLiteral("cursor"), {QStringLiteral("Cu"), QColor::fromRgbF(0.30, 0.30, 0.34)}},
        {QStringLiteral("copilot"), {QStringLiteral("Cp"), QColor::fromRgbF(0.53, 0.35, 0.86)}},
        {QStringLiteral("amp"), {QStringLiteral("Am"), QColor::fromRgbF(0.93, 0.38, 0.24)}},
        {QStringLiteral("qwen"), {QStringLiteral("Qw"), QColor::fromRgbF(0.38, 0.36, 0.93)}},
        {QStringLiteral("droid"), {QStringLiteral("Dr"), QColor::fromRgbF(0.95, 0.55, 0.20)}},
        {QStringLiteral("goose"), {QStringLiteral("Gs"), QColor::fromRgbF(0.20, 0.22, 0.25)}},
        {QStringLiteral("crush"), {QStringLiteral("Cr"), QColor::fromRgbF(0.84, 0.31, 0.62)}},
        {QStringLiteral("aider"), {QStringLiteral("Ai"), QColor::fromRgbF(0.16, 0.62, 0.42)}},
    };
    // The case counts: "Gemini" finds nothing and gets the generic symbol.
    const auto found = marks.constFind(id);
    if (found == marks.constEnd())
        return std::nullopt;
    return *found;
}

CliLogo::CliLogo(const QString &id, qreal size, QWidget *parent) : QWidget(parent), m_id(id), m_size(size)
{
    // The text beside the mark names the tool.
    setAccessibleName(QString());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CliLogo::sizeHint() const
{
    return QSize(qCeil(m_size), qCeil(m_size));
}

void CliLogo::paint(QPainter &painter, const QRectF &tile, const QString &id, const QWidget *view)
{
    // With no view to ask for its pixel ratio, the symbol is rendered at 2.
    paint(painter, tile, id, BUI::text2.resolve(view), view ? view->devicePixelRatioF() : 2.0);
}

// Pen and font stay changed after a known tool is painted, and smooth tile edges depend on the
// antialiasing hint the caller has set.
void CliLogo::paint(QPainter &painter, const QRectF &tile, const QString &id, const QColor &generic, qreal ratio)
{
    if (const auto found = mark(id)) {
        painter.fillPath(Painting::rounded(tile, 0.28 * tile.width()), found->tint);
        painter.setPen(Qt::white);
        painter.setFont(Painting::font(0.5 * tile.width(), QFont::Bold));
        painter.drawText(tile, Qt::AlignCenter, found->letters);
        return;
    }
    painter.drawPixmap(tile, Icons::pixmap(QStringLiteral("chevron.right.square.fill"), tile.width(), generic, ratio),
                       QRectF());
}

void CliLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Passing this widget as the view gives the generic symbol its ink and pixel ratio.
    paint(painter, QRectF(QPointF((width() - m_size) / 2, (height() - m_size) / 2), QSizeF(m_size, m_size)), m_id,
          this);
}

} // namespace corvane
