#include "ui/Icons.h"

#include "ui/PictureCache.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace corvane::Icons {

namespace {

QString resourcePath(const QString &symbol)
{
    // A symbol is one name, never a path into other resources.
    if (symbol.isEmpty() || symbol.contains(u'/'))
        return {};
    return QStringLiteral(":/icons/") + symbol + QStringLiteral(".svg");
}

} // namespace

bool has(const QString &symbol)
{
    const QString path = resourcePath(symbol);
    return !path.isEmpty() && QFile::exists(path);
}

QPixmap pixmap(const QString &symbol, qreal pointSize, const QColor &color, qreal devicePixelRatio)
{
    const int side = qCeil(pointSize * devicePixelRatio);
    // Views draw their symbols on every paint; reading the drawing each time would cost
    // far more than the painting.
    const QString key =
        QStringLiteral("corvane.icon:%1:%2:%3:%4").arg(symbol).arg(side).arg(color.rgba(), 0, 16).arg(devicePixelRatio);
    if (std::optional<QPixmap> kept = PictureCache::find(key))
        return *kept;
    if (!has(symbol))
        return {};
    QSvgRenderer renderer(resourcePath(symbol));
    if (!renderer.isValid())
        return {};
    QPixmap result(side, side);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, side, side));
    // The drawing is the mask; the colour is ours.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(result.rect(), color);
    painter.end();
    result.setDevicePixelRatio(devicePixelRatio);
    PictureCache::insert(key, result);
    return result;
}

QIcon icon(const QString &symbol, const QColor &color)
{
    QIcon result;
    for (const int size : {16, 24, 32})
        result.addPixmap(pixmap(symbol, size, color, 1.0));
    return result;
}

} // namespace corvane::Icons
