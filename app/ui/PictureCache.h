#pragma once

#include <QPixmap>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

class QPainter;

namespace corvane {

// Small pictures drawn once and kept by key for later paints (corners, glows, icons), the least
// recently used going first once they pass a bound. Unlike QPixmapCache it trims only when it
// takes a picture, never on a timer: a still window schedules nothing. GUI thread only.
namespace PictureCache {
// The key of a picture of `kind` drawn from `numbers`, told apart by their exact bits: made at
// every paint of every glow, ring and card corner, so it formats no number as decimal text.
QString key(const char *kind, std::initializer_list<double> numbers);
std::optional<QPixmap> find(const QString &key);
void insert(const QString &key, const QPixmap &picture);
// The square picture kept under `key`, `side` pixels a side (times `ratio`): the first time it
// is asked for, `draw` draws it on a transparent ground.
QPixmap square(const QString &key, int side, qreal ratio, const std::function<void(QPainter &)> &draw);
} // namespace PictureCache

} // namespace corvane
