#pragma once

#include "mascot/ZozevMood.h"
#include "mascot/ZozevPose.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <span>

class QPainter;

namespace corvane {

// How much of the mascot a view shows, from the whole figure down to the eyes.
enum class ZozevLevel { full, bust, chip, eyes };

// The LED pattern of the eyes: cells in cell units around each eye's centre,
// an optional colour of its own (else the agent's), and whether it is dimmed.
struct ZozevFace {
    enum class Kind { sleeping, happy, asks, working, awake };
    Kind kind;
    std::span<const QPointF> cells;
    std::optional<QColor> tone;
    bool dim = false;
};

// One frame of the mascot, drawn with QPainter in a fixed drawing space of
// 300 × 280 units (the whole figure lies in the box at -30, -30). The graphite
// robot: a screen-shaped head with LED eyes, two hands, two block legs (the
// right one gold) on a soft shadow. The pose only moves, turns and scales
// fixed shapes and picks the eyes' pattern.
struct ZozevDrawing {
    ZozevPose pose;
    ZozevMood mood = ZozevMood::ready;
    std::optional<QColor> led; // the agent's colour for the LEDs and Z's; cyan without one
    ZozevLevel level = ZozevLevel::full;
    double time = 0; // drives the LED effects; 0 freezes them
    bool onDark = true; // whether the ground under the drawing is dark

    static const QColor cyan;
    static const QColor gold;

    // The region of the drawing space each level shows.
    static QRectF box(ZozevLevel level);
    // The size of a view of `width` points at each level.
    static QSizeF frame(ZozevLevel level, qreal width);

    ZozevFace face() const;

    // What the time shows in a frame: the asking face's pulse, the side the working eyes glance
    // to and the working bar's step. Two times that give the same draw the same.
    struct Beat {
        double pulse = 1; // the LEDs' opacity
        int glance = 0; // sideways, in drawing units
        int bar = -1; // none when no bar shows
        bool operator==(const Beat &) const = default;
    };
    Beat beat() const;
    // Whether `other` draws what this one draws, its parts moved by less than `unit` (> 0)
    // drawing units: a frame that shows like the one on screen, its parts moved by less than a
    // fraction of a pixel, need not be drawn again.
    bool showsLike(const ZozevDrawing &other, double unit) const;

    // Maps the level's box onto `size` and draws that level.
    void draw(QPainter &painter, const QSizeF &size) const;
    // Draws the body into a painter already mapped to the drawing space.
    void drawBody(QPainter &painter) const;

private:
    // `scale` is the device pixels per drawing unit of the level's mapping.
    void drawScreen(QPainter &painter, bool detail, QPointF scale) const;
    void drawLeds(QPainter &painter, double glow, QPointF scale) const;
    void drawZs(QPainter &painter) const;
    QColor ledColor() const;
};

} // namespace corvane
