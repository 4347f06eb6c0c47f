#pragma once

#include <QPixmap>
#include <QString>

#include <optional>

namespace corvane {

// Small pictures drawn once and kept by key for later paints (corners, glows, icons), the least
// recently used going first once they pass a bound. Unlike QPixmapCache it trims only when it
// takes a picture, never on a timer: a still window schedules nothing. GUI thread only.
namespace PictureCache {
std::optional<QPixmap> find(const QString &key);
void insert(const QString &key, const QPixmap &picture);
} // namespace PictureCache

} // namespace corvane
