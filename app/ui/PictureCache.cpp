/*
 * Keeps pixmaps in one shared cache, each charged by its size in kilobytes. A paint builds a key,
 * tries find, and inserts after a miss. square wraps the last two steps around a drawing callback.
 */
#include "ui/PictureCache.h"

#include <QCache>
#include <QImage>
#include <QPainter>

#include <bit>
#include <utility>

namespace corvane {

namespace {

// The bound in kilobytes: the pictures of a few thousand zoom steps of card corners and glows.
constexpr qsizetype kBoundKB = 16 * 1024;

QCache<QString, QPixmap> &pictures()
{
    static QCache<QString, QPixmap> cache(kBoundKB);
    return cache;
}

} // namespace

QString PictureCache::key(const char *kind, std::initializer_list<double> numbers)
{
    QByteArray key(kind);
    // Raw bits keep near-equal doubles apart; 0.0 and -0.0 get different keys too.
    for (const double number : numbers)
        key.append(':').append(QByteArray::number(std::bit_cast<quint64>(number), 16));
    return QString::fromLatin1(key);
}

std::optional<QPixmap> PictureCache::find(const QString &key)
{
    // The cache owns this pointer and a later insert may delete it, so a copy is returned.
    if (const QPixmap *picture = pictures().object(key))
        return *picture;
    return std::nullopt;
}

void PictureCache::insert(const QString &key, const QPixmap &picture)
{
    // A 64 by 64 picture at 32 bits costs 16; the floor of 1 stops tiny ones counting as free.
    const qsizetype kb = std::max<qsizetype>(
        1, qsizetype(picture.width()) * picture.height() * picture.depth() / 8 / 1024);
    pictures().insert(key, new QPixmap(picture), kb);
}

QPixmap PictureCache::square(const QString &key, int side, qreal ratio, const std::function<void(QPainter &)> &draw)
{
    if (std::optional<QPixmap> kept = find(key))
        return *kept;
    QImage image(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
        // The painter must end before the image is moved from.
        QPainter painter(&image);
        draw(painter);
    }
    QPixmap picture = QPixmap::fromImage(std::move(image));
    insert(key, picture);
    return picture;
}

} // namespace corvane
