#include "mascot/ZozevDrawing.h"

#include "ui/Painting.h"
#include "ui/Theme.h"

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
        path.addRoundedRect(
            QRectF(cell.x() * cellStep - cellSize / 2, cell.y() * cellStep - cellSize / 2, cellSize, cellSize), 2.6,
            2.6);
    return path;
}

// A picture of part of the drawing, and where it lies in drawing units.
struct Sprite {
    QImage image;
    QRectF area;
};

// Blurred copies of LED shapes, made once per shape, colour and scale step:
// blurring is far too slow to do for every frame.
class Glows {
public:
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

// An LED colour drawn straight on a light page, darkened towards the glass so it stays legible.
QColor onLight(const QColor &color)
{
    return mixed(color, QColor(23, 32, 51), 0.45);
}

// Keys of the shapes that glow: one per face, then the bar's segment.
constexpr int segmentKey = 16;

// The fixed parts, each painted once per scale: a frame only places, turns and
// fades these pictures, which costs far less than filling the shapes again.
enum class Piece : quint8 {
    shadow,
    leftLeg,
    rightLeg,
    leftHand,
    rightHand,
    goldHand,
    headFull,
    headPlain,
    chipBase,
    glass,
    segment,
    eye
};

class Sprites {
public:
    static Sprites &shared()
    {
        static Sprites instance;
        return instance;
    }

    // What tells two pictures apart: the piece and its variant (a face, a level
    // of detail), the colour and glow of lit pieces, and the scale.
    struct Key {
        Piece piece;
        int variant = 0;
        QColor color = Qt::transparent;
        double glow = 0;
    };

    // The picture of `area`, painted by `paint` in drawing units, at `scale` device pixels per unit.
    template <typename Paint>
    Sprite get(const Key &what, QPointF scale, QRectF area, Paint paint)
    {
        const auto step = [](qreal s) { return quint64(std::clamp(qRound(s * 256), 1, 0xFFF)); };
        const quint64 key = quint64(what.piece) << 58 | quint64(what.variant & 0x7) << 55
            | quint64(qRound(what.glow * 100) & 0x7F) << 48 | quint64(what.color.rgb() & 0xFFFFFF) << 24
            | step(scale.x()) << 12 | step(scale.y());
        if (const auto it = m_sprites.constFind(key); it != m_sprites.cend())
            return *it;
        if (m_sprites.size() > 1024)
            m_sprites.clear();
        // Room for antialiasing, however small the scale.
        const qreal padX = std::max(2.0, 2 / scale.x()), padY = std::max(2.0, 2 / scale.y());
        area.adjust(-padX, -padY, padX, padY);
        const QSize pixels(qCeil(area.width() * scale.x()), qCeil(area.height() * scale.y()));
        QImage image(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(scale.x(), scale.y());
        painter.translate(-area.topLeft());
        paint(painter);
        painter.end();
        const Sprite sprite{std::move(image),
                            QRectF(area.topLeft(), QSizeF(pixels.width() / scale.x(), pixels.height() / scale.y()))};
        m_sprites.insert(key, sprite);
        return sprite;
    }

private:
    QHash<quint64, Sprite> m_sprites;
};

void blit(QPainter &painter, const Sprite &sprite)
{
    painter.drawImage(sprite.area, sprite.image);
}

// Device pixels per drawing unit of a painter's current mapping.
QPointF scaleOf(const QPainter &painter)
{
    const QTransform t = painter.deviceTransform();
    return {std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22())};
}

const QPen &edge()
{
    // Graphite parts keep an edge of light, so they stand out from a dark ground.
    static const QPen pen(white(0.18), 2);
    return pen;
}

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

ZozevDrawing::Beat ZozevDrawing::beat() const
{
    Beat beat;
    if (face().tone) {
        // A pulse once a second, between 56 % and 100 %.
        beat.pulse = 0.78 + 0.22 * std::cos(2 * std::numbers::pi * time);
    } else if (mood == ZozevMood::working && pose.happy < 0.5) {
        // A working agent's eyes flick from side to side, as if reading.
        if (pose.asleep < 0.5)
            beat.glance = (qint64(std::floor(time / 0.35)) % 2 == 0) ? -3 : 3;
        // The bar, on the whole figure's screen only, fills from the left one segment every
        // 0.12 s, then empties from the left.
        if (level == ZozevLevel::full)
            beat.bar = int(qint64(std::floor(time / 0.12)) % 16 + 16) % 16;
    }
    return beat;
}

bool ZozevDrawing::showsLike(const ZozevDrawing &other, double unit) const
{
    // Levels close to one another may still pick different faces.
    const ZozevFace face = this->face(), otherFace = other.face();
    return mood == other.mood && led == other.led && level == other.level && onDark == other.onDark
        && beat() == other.beat() && face.kind == otherFace.kind && face.tone == otherFace.tone
        && face.dim == otherFace.dim && pose.near(other.pose, unit);
}

QColor ZozevDrawing::ledColor() const
{
    return led.value_or(cyan);
}

void ZozevDrawing::draw(QPainter &painter, const QSizeF &size) const
{
    const QRectF area = box(level);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.scale(size.width() / area.width(), size.height() / area.height());
    painter.translate(-area.topLeft());
    const QPointF scale = scaleOf(painter);
    switch (level) {
    case ZozevLevel::full:
    case ZozevLevel::bust: drawBody(painter); break;
    case ZozevLevel::chip: {
        const Shapes &s = shapes();
        blit(painter,
             Sprites::shared().get({Piece::chipBase}, scale, s.chipTile.path.boundingRect(), [&s](QPainter &p) {
                 p.fillPath(s.chipTile.path, s.chipTile.brush);
                 p.strokePath(s.chipTile.path, QPen(white(0.2), 3));
             }));
        drawScreen(painter, false, scale);
        break;
    }
    case ZozevLevel::eyes: drawLeds(painter, 0.7, scale); break;
    }
    painter.restore();
}

void ZozevDrawing::drawBody(QPainter &painter) const
{
    const Shapes &s = shapes();
    const ZozevPose &p = pose;
    const bool full = level == ZozevLevel::full;
    // Pictures are made at the scale of the level's mapping, not of a hop's stretch.
    const QPointF scale = scaleOf(painter);
    Sprites &sprites = Sprites::shared();
    const auto part = [&](Piece piece, const Part &shape, const std::optional<QBrush> &brush, bool edged) {
        return sprites.get({piece}, scale, shape.path.boundingRect(), [&](QPainter &into) {
            into.fillPath(shape.path, brush.value_or(shape.brush));
            if (edged)
                into.strokePath(shape.path, edge());
        });
    };
    const auto place = [&](const Sprite &sprite, const QTransform &move) {
        painter.save();
        painter.setTransform(move, true);
        blit(painter, sprite);
        painter.restore();
    };

    if (full) {
        // The shadow stays on the ground, smaller and fainter at the top of a hop.
        const double k = p.bodyY / -30;
        painter.save();
        painter.setOpacity(painter.opacity() * 0.18 * (1 - 0.4 * k));
        painter.translate(120, 0);
        painter.scale(1 - 0.2 * k, 1);
        painter.translate(-120, 0);
        const QRectF ground(32, 223, 176, 14);
        blit(painter, sprites.get({Piece::shadow}, scale, ground, [&](QPainter &into) {
            into.setPen(Qt::NoPen);
            into.setBrush(Qt::black);
            into.drawEllipse(ground);
        }));
        painter.restore();
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Squash and stretch about the point between the feet, and rise with the hop.
    painter.translate(120, 222 + p.bodyY);
    painter.scale(p.stretchX, p.stretchY);
    painter.translate(-120, -222);

    if (full) {
        place(part(Piece::leftLeg, s.leftLeg, std::nullopt, true), QTransform::fromTranslate(0, p.legLY));
        QTransform rightLeg;
        rightLeg.translate(164, 216 + p.legRY).rotate(p.legRTurn).translate(-164, -216);
        place(part(Piece::rightLeg, s.rightLeg, std::nullopt, false), rightLeg);
    }
    place(part(Piece::leftHand, s.leftHand, std::nullopt, true), QTransform::fromTranslate(0, p.handLY));
    QTransform rightHand;
    rightHand.translate(237 + p.handRX, 122 + p.handRY).rotate(p.handRTurn).translate(-237, -122);
    const bool goldHand = !full && mood == ZozevMood::needs;
    place(goldHand ? part(Piece::goldHand, s.rightHand, QBrush(gold), false)
                   : part(Piece::rightHand, s.rightHand, std::nullopt, true),
          rightHand);

    painter.save();
    painter.translate(120, 81 + p.headY);
    painter.rotate(p.headTurn);
    painter.translate(-120, -81);
    blit(painter,
         sprites.get({full ? Piece::headFull : Piece::headPlain}, scale, s.head.path.boundingRect(),
                     [&](QPainter &into) {
                         into.fillPath(s.head.path, s.head.brush);
                         into.strokePath(s.head.path, QPen(white(0.18), 2.5));
                         if (full) {
                             QPen highlight(white(0.3), 3, Qt::SolidLine, Qt::RoundCap);
                             highlight.setMiterLimit(10);
                             into.setPen(highlight);
                             into.drawLine(QPointF(86, 31), QPointF(154, 31));
                         }
                         into.fillPath(s.recess, QColor::fromRgbF(0, 0, 0, 0.35f));
                     }));
    drawScreen(painter, full, scale);
    painter.restore();

    if (full)
        drawZs(painter);
    painter.restore();
}

void ZozevDrawing::drawScreen(QPainter &painter, bool detail, QPointF scale) const
{
    const Shapes &s = shapes();
    Sprites &sprites = Sprites::shared();
    const QRectF area = s.screen.path.boundingRect();
    // The glass with its scan lines, the LEDs, then the glare and rim over them.
    blit(painter, sprites.get({Piece::glass, detail ? 1 : 0}, scale, area, [&](QPainter &into) {
        into.fillPath(s.screen.path, s.screen.brush);
        if (detail)
            into.fillPath(s.scanLines, white(0.05));
    }));
    drawLeds(painter, 0.85, scale);
    blit(painter, sprites.get({Piece::glass, 2}, scale, area, [&](QPainter &into) {
        into.setClipPath(s.screen.path);
        into.fillPath(s.glare, white(0.06));
        into.strokePath(s.rim, QPen(white(0.12), 1));
    }));
}

void ZozevDrawing::drawLeds(QPainter &painter, double glow, QPointF scale) const
{
    const ZozevFace shown = face();
    QColor color = shown.tone.value_or(ledColor());
    // Eyes alone have no screen behind them: on a light ground the LEDs darken
    // towards the glass and lose their glow, or they would fade into the page.
    if (level == ZozevLevel::eyes && !onDark) {
        color = onLight(color);
        glow = 0;
    }
    painter.save();
    if (shown.dim)
        painter.setOpacity(painter.opacity() * 0.45);
    const Beat now = beat();
    if (shown.tone)
        painter.setOpacity(painter.opacity() * now.pulse);
    painter.translate(now.glance + 0.35 * pose.eyesX + pose.faceX, eyeY + pose.faceY);
    painter.scale(1, std::max(pose.eyesOpen, 0.12));
    painter.translate(0, -eyeY);

    // The whole eye pattern of each face is built once.
    static const std::array<QPainterPath, 5> eyes = [] {
        std::array<QPainterPath, 5> paths;
        for (const auto &[kind, cells] :
             {std::pair{ZozevFace::Kind::sleeping, &sleepingCells}, std::pair{ZozevFace::Kind::happy, &happyCells},
              std::pair{ZozevFace::Kind::asks, &asksCells}, std::pair{ZozevFace::Kind::working, &workingCells},
              std::pair{ZozevFace::Kind::awake, &awakeCells}})
            paths[int(kind)] = eyePath(*cells);
        return paths;
    }();

    // A lit shape with its glow under it: the blurred copy (made at a nearby
    // scale, it is soft anyway) at the glow's strength, then the sharp shape.
    const auto lit = [&](Piece piece, int variant, int glowKey, const QPainterPath &shape) {
        return Sprites::shared().get(
            {piece, variant, color, glow}, scale,
            shape.boundingRect().adjusted(-3 * glowRadius, -3 * glowRadius, 3 * glowRadius, 3 * glowRadius),
            [&](QPainter &into) {
                if (glow > 0) {
                    const Sprite soft = Glows::shared().get(glowKey, shape, color, std::max(scale.x(), scale.y()));
                    into.setOpacity(glow);
                    into.drawImage(soft.area, soft.image);
                    into.setOpacity(1);
                }
                into.fillPath(shape, color);
            });
    };
    const Sprite eye = lit(Piece::eye, int(shown.kind), int(shown.kind), eyes[int(shown.kind)]);
    for (const double x : eyeX)
        blit(painter, {eye.image, eye.area.translated(x, eyeY)});

    if (now.bar >= 0) {
        const Sprite segment = lit(Piece::segment, 0, segmentKey, shapes().barSegments[0]);
        const int n = now.bar;
        for (int k = 0; k < 8; ++k)
            if (((n - k) % 16 + 16) % 16 < 8)
                blit(painter, {segment.image, segment.area.translated(13 * k, 0)});
    }
    painter.restore();
}

void ZozevDrawing::drawZs(QPainter &painter) const
{
    // The Z's float over the page, not the screen: darker on a light one.
    const QColor color = onDark ? ledColor() : onLight(ledColor());
    QPen pen(color, 4, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    const auto z = [&](const ZozevPose::Z &zed, const QPolygonF &line) {
        if (zed.opacity <= 0)
            return;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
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
