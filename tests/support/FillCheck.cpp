#include "support/FillCheck.h"

#include "support/Wait.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QToolButton>
#include <QWidget>

#include <cmath>
#include <optional>

namespace corvane::test {

namespace {

// Pixels around a widget that tell the ground it lies on.
constexpr int groundRing = 3;
// A shape covers at least this share of its widget; less is a text or an icon.
constexpr double leastCover = 0.35;
// Two colours tell apart by a luminance ratio of this much (a soft fill on a sheet has 1.2)...
constexpr double leastRatio = 1.1;
// ...or by a plain difference of hue, as a coloured chip on a grey of its own lightness.
constexpr double leastDistance = 40;

double luminance(QRgb color)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(color)) + 0.7152 * linear(qGreen(color)) + 0.0722 * linear(qBlue(color));
}

bool apart(QRgb a, QRgb b)
{
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    if (std::max(la, lb) / std::min(la, lb) >= leastRatio)
        return true;
    return std::hypot(qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b)) >= leastDistance;
}

QString hex(QRgb color)
{
    return QColor(color).name();
}

// `color` (premultiplied or not, with its alpha) laid over the opaque `ground`.
QRgb over(QRgb color, QRgb ground)
{
    const double alpha = qAlpha(color) / 255.0;
    const auto mix = [&](int top, int bottom) { return int(std::lround(top * alpha + bottom * (1 - alpha))); };
    return qRgb(mix(qRed(color), qRed(ground)), mix(qGreen(color), qGreen(ground)), mix(qBlue(color), qBlue(ground)));
}

QRgb commonest(const QHash<QRgb, int> &counts)
{
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            best = it.key(), most = it.value();
    return best;
}

// The commonest colour of `picture` in the ring around `area`, inside the picture.
std::optional<QRgb> groundAround(const QImage &picture, const QRect &area)
{
    QHash<QRgb, int> counts;
    const QRect outer = area.adjusted(-groundRing, -groundRing, groundRing, groundRing) & picture.rect();
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x)
            if (!area.contains(x, y) && qAlpha(picture.pixel(x, y)) == 255)
                ++counts[picture.pixel(x, y)];
    if (counts.isEmpty())
        return std::nullopt;
    return commonest(counts);
}

// What a widget paints of its own, as a shape: its fill and, where its edge has a colour of
// its own, its outline.
struct Shape {
    QRgb fill;
    std::optional<QRgb> outline;
};

QImage ownPaint(QWidget *widget)
{
    QImage own(widget->size(), QImage::Format_ARGB32);
    own.fill(Qt::transparent);
    widget->render(&own, QPoint(), QRegion(), {});
    return own;
}

std::optional<Shape> shapeIn(const QImage &own, QRgb ground)
{
    const int width = own.width();
    const int height = own.height();
    const auto solid = [&](int x, int y) { return qAlpha(own.pixel(x, y)) >= 200; };
    // A background covers its corners; a control's rounded or inset shape leaves them clear.
    if (solid(0, 0) && solid(width - 1, 0) && solid(0, height - 1) && solid(width - 1, height - 1))
        return std::nullopt;
    QHash<QRgb, int> fills;
    QHash<QRgb, int> edges;
    int covered = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!solid(x, y))
                continue;
            ++covered;
            const QRgb color = over(own.pixel(x, y), ground);
            ++fills[color];
            const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1 || !solid(x - 1, y)
                || !solid(x + 1, y) || !solid(x, y - 1) || !solid(x, y + 1);
            if (edge)
                ++edges[color];
        }
    if (covered < leastCover * width * height)
        return std::nullopt;
    Shape shape{commonest(fills), std::nullopt};
    edges.remove(shape.fill);
    if (!edges.isEmpty())
        shape.outline = commonest(edges);
    return shape;
}

QString named(const QWidget *widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    // A plain widget is known by what holds it.
    if (widget->metaObject() == &QWidget::staticMetaObject && widget->parentWidget())
        name += QStringLiteral(" in ") + QString::fromLatin1(widget->parentWidget()->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += u'#' + widget->objectName();
    if (const auto text = widget->property("text").toString(); !text.isEmpty())
        name += QStringLiteral(" «") + text + u'»';
    else if (!widget->accessibleName().isEmpty())
        name += QStringLiteral(" «") + widget->accessibleName() + u'»';
    return name;
}

void hover(const QList<QWidget *> &widgets, bool over)
{
    for (QWidget *widget : widgets) {
        widget->setAttribute(Qt::WA_UnderMouse, over);
        const QPointF middle(widget->width() / 2.0, widget->height() / 2.0);
        if (over) {
            QEnterEvent enter(middle, middle, widget->mapToGlobal(middle));
            QCoreApplication::sendEvent(widget, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(widget, &leave);
        }
        widget->update();
    }
    waitUntilStill();
    runQueued();
}

} // namespace

testing::AssertionResult fillsStandOut(QWidget *window)
{
    const QImage picture = window->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const qreal scale = picture.devicePixelRatio();
    struct Seen {
        QWidget *widget;
        QRgb ground;
        QImage rest;
    };
    QList<Seen> seen;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->isWindow() || widget->width() < 8 || widget->height() < 8)
            continue;
        const QRect area(widget->mapTo(window, QPoint()) * scale, widget->size() * scale);
        if (const std::optional<QRgb> ground = groundAround(picture, area))
            seen.append({widget, *ground, ownPaint(widget)});
    }
    // Qt's own complex controls take the pointer through the style's animations, which a pointer
    // that is told rather than moved does not start: they are seen at rest.
    QList<QWidget *> widgets;
    for (const Seen &each : seen)
        if (!qobject_cast<QComboBox *>(each.widget) && !qobject_cast<QAbstractSpinBox *>(each.widget)
            && !qobject_cast<QToolButton *>(each.widget))
            widgets << each.widget;
    hover(widgets, true);
    QStringList faults;
    for (const Seen &each : std::as_const(seen)) {
        QList<std::pair<QImage, const char *>> pictures{{each.rest, "at rest"}};
        if (widgets.contains(each.widget))
            pictures.append({ownPaint(each.widget), "under the pointer"});
        for (const auto &[own, when] : std::as_const(pictures)) {
            const std::optional<Shape> shape = shapeIn(own, each.ground);
            if (!shape || apart(shape->fill, each.ground) || (shape->outline && apart(*shape->outline, each.ground)))
                continue;
            faults << QStringLiteral("%1 %2: fill %3%4 on %5")
                          .arg(named(each.widget), QString::fromLatin1(when), hex(shape->fill),
                               shape->outline ? QStringLiteral(", outline ") + hex(*shape->outline) : QString(),
                               hex(each.ground));
        }
    }
    hover(widgets, false);
    if (faults.isEmpty())
        return testing::AssertionSuccess();
    faults.removeDuplicates();
    return testing::AssertionFailure() << "shapes that melt into their ground:\n  "
                                       << faults.join(QStringLiteral("\n  ")).toStdString();
}

} // namespace corvane::test
