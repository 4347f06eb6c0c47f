#include "mascot/ZozevDrawing.h"

#include "ui/Painting.h"

#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <cmath>
#include <numbers>

namespace corvane {

const QColor ZozevDrawing::cyan{126, 232, 255};
const QColor ZozevDrawing::gold{255, 194, 75};

namespace {

constexpr double eyeY = 82;
constexpr std::array<double, 2> eyeX{97, 143};
constexpr double cellStep = 9.5;
constexpr double cellSize = 9;
constexpr double glowRadius = 5;

// A vertical gradient over a shape's bounding box, from its top centre to its bottom centre.
QBrush vertical(const QRectF &bounds, std::initializer_list<std::pair<double, QColor>> stops)
{
    QLinearGradient gradient(bounds.center().x(), bounds.top(), bounds.center().x(), bounds.bottom());
    for (const auto &[at, color] : stops)
        gradient.setColorAt(at, color);
    return gradient;
}

QBrush graphite(const QRectF &bounds)
{
    return vertical(bounds, {{0, QColor(75, 81, 95)}, {0.45, QColor(39, 43, 52)}, {1, QColor(18, 20, 25)}});
}

QColor white(double alpha)
{
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}

QPainterPath uneven(double x0, double y0, double x1, double y1, double tl, double tr, double br, double bl)
{
    return Painting::uneven(QRectF(QPointF(x0, y0), QPointF(x1, y1)), tl, tr, br, bl);
}

QPainterPath rounded(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A filled shape and its paint, built once.
struct Part {
    QPainterPath path;
    QBrush brush;
};

Part part(QPainterPath path, QBrush (*paint)(const QRectF &))
{
    const QRectF bounds = path.boundingRect();
    return {std::move(path), paint(bounds)};
}

// Every fixed shape of the robot, in drawing units.
struct Shapes {
    Part leftLeg = part(uneven(40, 150, 112, 216, 12, 12, 12, 34), graphite);
    Part rightLeg = part(uneven(128, 150, 200, 216, 12, 12, 34, 12), [](const QRectF &b) {
        return vertical(b, {{0, QColor(255, 215, 122)}, {1, QColor(233, 164, 34)}});
    });
    Part leftHand = part(uneven(-8, 76, 14, 122, 11, 11, 11, 11), graphite);
    Part rightHand = part(uneven(226, 76, 248, 122, 11, 11, 11, 11), graphite);
    Part head = part(uneven(22, 26, 218, 136, 58, 58, 16, 16), graphite);
    QPainterPath recess = rounded(QRectF(43, 43, 154, 78), 27);
    Part screen = part(rounded(QRectF(46, 46, 148, 72), 24), [](const QRectF &b) {
        return vertical(b, {{0, QColor(9, 12, 18)}, {1, QColor(23, 32, 51)}});
    });
    QPainterPath scanLines = [] {
        QPainterPath path;
        for (double y = 46; y < 118; y += 4)
            path.addRect(QRectF(46, y, 148, 1.2));
        return path;
    }();
    QPainterPath glare = [] {
        QPainterPath path;
        path.addPolygon(QPolygonF({QPointF(46, 46), QPointF(116, 46), QPointF(78, 118), QPointF(46, 118)}));
        path.closeSubpath();
        return path;
    }();
    QPainterPath rim = rounded(QRectF(46.5, 46.5, 147, 71), 23.5);
    Part chipTile = part(rounded(QRectF(38, 34, 164, 96), 34), graphite);
    std::array<QPainterPath, 8> barSegments = [] {
        std::array<QPainterPath, 8> segments;
        for (int k = 0; k < 8; ++k)
            segments[k].addRoundedRect(QRectF(70 + 13 * k, 104, 9, 4), 2, 2);
        return segments;
    }();
};

const Shapes &shapes()
{
    static const Shapes instance;
    return instance;
}

// The cells of each face, in cell units around an eye's centre.
std::vector<QPointF> grid(std::initializer_list<double> columns, std::initializer_list<double> rows)
{
    std::vector<QPointF> cells;
    for (const double j : rows)
        for (const double i : columns)
            cells.emplace_back(i, j);
    return cells;
}

const std::vector<QPointF> sleepingCells = grid({-1.5, -0.5, 0.5, 1.5}, {1});
const std::vector<QPointF> happyCells{{-2, 1}, {-1, 0}, {0, -1}, {1, 0}, {2, 1}};
const std::vector<QPointF> asksCells = [] {
    std::vector<QPointF> cells = grid({-0.5, 0.5}, {-1.5, 1.5});
    const std::vector<QPointF> bar = grid({-1.5, -0.5, 0.5, 1.5}, {-0.5, 0.5});
    cells.insert(cells.end(), bar.begin(), bar.end());
    return cells;
}();
const std::vector<QPointF> workingCells = grid({-0.5, 0.5}, {0.5, 1.5});
const std::vector<QPointF> awakeCells = grid({-0.5, 0.5}, {-1.5, -0.5, 0.5, 1.5});

// One eye's cells as a path around (0, 0).
QPainterPath eyePath(std::span<const QPointF> cells)
{
    QPainterPath path;
    for (const QPointF &cell : cells)
        path.addRoundedRect(QRectF(cell.x() * cellStep - cellSize / 2, cell.y() * cellStep - cellSize / 2, cellSize,
                                   cellSize),
                            2.6, 2.6);
    return path;
}

// Blurred copies of LED shapes, made once per shape, colour and scale step:
// blurring is far too slow to do for every frame.
class Glows {
public:
    struct Sprite {
        QImage image;
        QRectF area; // where it lies, in drawing units around the shape's origin
    };

    static Glows &shared()
    {
        static Glows instance;
        return instance;
    }

    // `shapeKey` names `shape`; `scale` is device pixels per drawing unit.
    Sprite get(int shapeKey, const QPainterPath &shape, const QColor &color, qreal scale)
    {
        // Steps of √2: a glow is soft, so a slightly larger one scaled down looks the same.
        const int step = std::clamp(int(std::ceil(2 * std::log2(std::max(scale, 1e-3)))), -8, 6);
        const quint64 key = (quint64(shapeKey) << 40) | (quint64(step + 16) << 32) | color.rgb();
        auto it = m_sprites.find(key);
        if (it != m_sprites.end())
            return *it;
        if (m_sprites.size() > 512)
            m_sprites.clear();
        return *m_sprites.insert(key, make(shape, color, std::pow(2.0, step / 2.0)));
    }

private:
    static Sprite make(const QPainterPath &shape, const QColor &color, qreal scale)
    {
        const double margin = 3 * glowRadius;
        const QRectF area = shape.boundingRect().adjusted(-margin, -margin, margin, margin);
        QImage sharp((area.size() * scale).toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
        sharp.fill(Qt::transparent);
        {
            QPainter painter(&sharp);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(scale, scale);
            painter.translate(-area.topLeft());
            painter.fillPath(shape, color);
        }
        QGraphicsScene scene;
        QGraphicsPixmapItem *item = scene.addPixmap(QPixmap::fromImage(sharp));
        auto *blur = new QGraphicsBlurEffect;
        blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
        blur->setBlurRadius(2 * glowRadius * scale);
        item->setGraphicsEffect(blur);
        QImage soft(sharp.size(), QImage::Format_ARGB32_Premultiplied);
        soft.fill(Qt::transparent);
        {
            QPainter painter(&soft);
            const QRectF whole(QPointF(0, 0), QSizeF(sharp.size()));
            scene.render(&painter, whole, whole);
        }
        return {std::move(soft), QRectF(area.topLeft(), QSizeF(sharp.size()) / scale)};
    }

    QHash<quint64, Sprite> m_sprites;
};

// Keys of the shapes that glow: one per face, then the bar's segment.
constexpr int segmentKey = 16;

} // namespace

QRectF ZozevDrawing::box(ZozevLevel level)
{
    switch (level) {
    case ZozevLevel::full: return {-30, -30, 300, 280};
    case ZozevLevel::bust: return {-10, 22, 260, 128};
    case ZozevLevel::chip: return {36, 18, 168, 168};
    case ZozevLevel::eyes: return {64, 52, 112, 60};
    }
    return {};
}

QSizeF ZozevDrawing::frame(ZozevLevel level, qreal width)
{
    switch (level) {
    case ZozevLevel::full: return {width, width * 280 / 300};
    case ZozevLevel::bust: return {width, width * 0.5};
    case ZozevLevel::chip: return {width, width};
    case ZozevLevel::eyes: return {1.6 * width, width};
    }
    return {};
}

ZozevFace ZozevDrawing::face() const
{
    using Kind = ZozevFace::Kind;
    if (pose.asleep > 0.5)
        return {Kind::sleeping, sleepingCells, std::nullopt, true};
    if (pose.happy > 0.5)
        return {Kind::happy, happyCells, std::nullopt, false};
    if (pose.gold > 0.5 || mood == ZozevMood::needs)
        return {Kind::asks, asksCells, gold, false};
    if (mood == ZozevMood::working)
        return {Kind::working, workingCells, std::nullopt, false};
    return {Kind::awake, awakeCells, std::nullopt, false};
}

QColor ZozevDrawing::ledColor() const
{
    return led.value_or(cyan);
}

void ZozevDrawing::draw(QPainter &painter, const QSizeF &size) const
{
    const QRectF area = box(level);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(size.width() / area.width(), size.height() / area.height());
    painter.translate(-area.topLeft());
    switch (level) {
    case ZozevLevel::full:
    case ZozevLevel::bust: drawBody(painter); break;
    case ZozevLevel::chip: {
        const Shapes &s = shapes();
        painter.fillPath(s.chipTile.path, s.chipTile.brush);
        painter.strokePath(s.chipTile.path, QPen(white(0.2), 3));
        drawScreen(painter, false);
        break;
    }
    case ZozevLevel::eyes: drawLeds(painter, 0.7, false); break;
    }
    painter.restore();
}

void ZozevDrawing::drawBody(QPainter &painter) const
{
    const Shapes &s = shapes();
    const ZozevPose &p = pose;
    const bool full = level == ZozevLevel::full;
    if (full) {
        // The shadow stays on the ground, smaller and fainter at the top of a hop.
        const double k = p.bodyY / -30;
        const double w = 176 * (1 - 0.2 * k);
        painter.save();
        painter.setOpacity(painter.opacity() * 0.18 * (1 - 0.4 * k));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QRectF(120 - w / 2, 223, w, 14));
        painter.restore();
    }
    painter.save();
    // Squash and stretch about the point between the feet, and rise with the hop.
    painter.translate(120, 222 + p.bodyY);
    painter.scale(p.stretchX, p.stretchY);
    painter.translate(-120, -222);

    // Graphite parts keep an edge of light, so they stand out from a dark ground.
    const QPen edge(white(0.18), 2);
    const auto fill = [&](const Part &shape, const QTransform &move, const std::optional<QBrush> &brush = {},
                          bool edged = true) {
        painter.save();
        painter.setTransform(move, true);
        painter.fillPath(shape.path, brush.value_or(shape.brush));
        if (edged)
            painter.strokePath(shape.path, edge);
        painter.restore();
    };
    if (full) {
        fill(s.leftLeg, QTransform::fromTranslate(0, p.legLY));
        QTransform rightLeg;
        rightLeg.translate(164, 216 + p.legRY).rotate(p.legRTurn).translate(-164, -216);
        fill(s.rightLeg, rightLeg, std::nullopt, false);
    }
    fill(s.leftHand, QTransform::fromTranslate(0, p.handLY));
    QTransform rightHand;
    rightHand.translate(237 + p.handRX, 122 + p.handRY).rotate(p.handRTurn).translate(-237, -122);
    const bool goldHand = !full && mood == ZozevMood::needs;
    fill(s.rightHand, rightHand, goldHand ? std::optional<QBrush>(gold) : std::nullopt, !goldHand);

    painter.save();
    painter.translate(120, 81 + p.headY);
    painter.rotate(p.headTurn);
    painter.translate(-120, -81);
    painter.fillPath(s.head.path, s.head.brush);
    painter.strokePath(s.head.path, QPen(white(0.18), 2.5));
    if (full) {
        QPen highlight(white(0.3), 3, Qt::SolidLine, Qt::RoundCap);
        highlight.setMiterLimit(10);
        painter.setPen(highlight);
        painter.drawLine(QPointF(86, 31), QPointF(154, 31));
    }
    painter.fillPath(s.recess, QColor::fromRgbF(0, 0, 0, 0.35f));
    drawScreen(painter, full);
    painter.restore();

    if (full)
        drawZs(painter);
    painter.restore();
}

void ZozevDrawing::drawScreen(QPainter &painter, bool detail) const
{
    const Shapes &s = shapes();
    painter.save();
    painter.fillPath(s.screen.path, s.screen.brush);
    painter.setClipPath(s.screen.path, Qt::IntersectClip);
    if (detail)
        painter.fillPath(s.scanLines, white(0.05));
    drawLeds(painter, 0.85, detail);
    painter.fillPath(s.glare, white(0.06));
    painter.strokePath(s.rim, QPen(white(0.12), 1));
    painter.restore();
}

void ZozevDrawing::drawLeds(QPainter &painter, double glow, bool detail) const
{
    const ZozevFace shown = face();
    const QColor color = shown.tone.value_or(ledColor());
    painter.save();
    if (shown.dim)
        painter.setOpacity(painter.opacity() * 0.45);
    double dx = 0;
    if (shown.tone) {
        // A pulse once a second, between 56 % and 100 %.
        painter.setOpacity(painter.opacity() * (0.78 + 0.22 * std::cos(2 * std::numbers::pi * time)));
    } else if (mood == ZozevMood::working && pose.happy < 0.5 && pose.asleep < 0.5) {
        // A working agent's eyes flick from side to side, as if reading.
        dx = (qint64(std::floor(time / 0.35)) % 2 == 0) ? -3 : 3;
    }
    painter.translate(dx + 0.35 * pose.eyesX + pose.faceX, eyeY + pose.faceY);
    painter.scale(1, std::max(pose.eyesOpen, 0.12));
    painter.translate(0, -eyeY);

    // The whole eye pattern of each face is built once.
    static const std::array<QPainterPath, 5> eyes = [] {
        std::array<QPainterPath, 5> paths;
        for (const auto &[kind, cells] : {std::pair{ZozevFace::Kind::sleeping, &sleepingCells},
                                          std::pair{ZozevFace::Kind::happy, &happyCells},
                                          std::pair{ZozevFace::Kind::asks, &asksCells},
                                          std::pair{ZozevFace::Kind::working, &workingCells},
                                          std::pair{ZozevFace::Kind::awake, &awakeCells}})
            paths[int(kind)] = eyePath(*cells);
        return paths;
    }();
    const QPainterPath &eye = eyes[int(shown.kind)];

    // The bar fills from the left one segment every 0.12 s, then empties from the left.
    std::array<bool, 8> bar{};
    if (detail && !shown.tone && mood == ZozevMood::working && pose.happy < 0.5) {
        const int n = int(qint64(std::floor(time / 0.12)) % 16 + 16) % 16;
        for (int k = 0; k < 8; ++k)
            bar[k] = ((n - k) % 16 + 16) % 16 < 8;
    }

    const qreal scale = std::hypot(painter.deviceTransform().m11(), painter.deviceTransform().m12());
    Glows &glows = Glows::shared();
    const Glows::Sprite eyeGlow = glows.get(int(shown.kind), eye, color, scale);
    const Glows::Sprite segmentGlow = glows.get(segmentKey, shapes().barSegments[0], color, scale);
    painter.save();
    painter.setOpacity(painter.opacity() * glow);
    for (const double x : eyeX)
        painter.drawImage(eyeGlow.area.translated(x, eyeY), eyeGlow.image);
    for (int k = 0; k < 8; ++k)
        if (bar[k])
            painter.drawImage(segmentGlow.area.translated(13 * k, 0), segmentGlow.image);
    painter.restore();

    QPainterPath lit;
    for (const double x : eyeX)
        lit.addPath(eye.translated(x, eyeY));
    for (int k = 0; k < 8; ++k)
        if (bar[k])
            lit.addPath(shapes().barSegments[k]);
    painter.fillPath(lit, color);
    painter.restore();
}

void ZozevDrawing::drawZs(QPainter &painter) const
{
    const QColor color = ledColor();
    QPen pen(color, 4, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    const auto z = [&](const ZozevPose::Z &zed, const QPolygonF &line) {
        if (zed.opacity <= 0)
            return;
        painter.save();
        painter.setOpacity(painter.opacity() * zed.opacity);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line.translated(0, zed.y));
        painter.restore();
    };
    z(pose.z1, QPolygonF({QPointF(206, 6), QPointF(220, 6), QPointF(206, 20), QPointF(220, 20)}));
    z(pose.z2, QPolygonF({QPointF(228, -18), QPointF(238, -18), QPointF(228, -8), QPointF(238, -8)}));
}

} // namespace corvane
