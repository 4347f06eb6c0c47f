#pragma once

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace corvane {

class NodeModel;

// What a card shows when the board is zoomed out too far to read a terminal: the agent's
// mascot and name, a status pill with its time, what it is doing, asking or last said, a row
// of small facts and up to two big buttons (the card lays its own click targets over them).
// Drawn on a 720 × 456 design and scaled to the card; a resting shell shows one row at true
// size. Paints only; it holds no state.
class NodeSummary {
public:
    struct Context {
        bool dark = true;
        QColor accentInk;
        QColor accentButton;
        std::optional<QDateTime> since;
        std::optional<double> turnTook;
        QDateTime now;
        // The board's layout draws project zones, so the foot leaves the project out.
        bool zones = false;
        QString cliName;
        QString homePath;
        const QHash<QString, QImage> *logos = nullptr;
    };

    static void paint(QPainter &painter, const NodeModel &model, QSizeF card, const Context &context);

    // The summary shows how long the agent has been in its status: only the full far
    // presentation does, and only when that moment is known.
    static bool showsTime(const NodeModel &model, bool sinceKnown);
    // How often a summary that shows a time must redraw: every second while it runs as a clock
    // (starting or working), else every 30 seconds ("ahora", "hace 2 min").
    static int refreshMs(const NodeModel &model, bool sinceKnown);
};

} // namespace corvane
