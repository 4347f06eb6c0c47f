/*
 * Helpers for looking at painted widgets: shot renders one to an image at double resolution and
 * saves it, and at and near read and compare its colours. The image carries its pixel ratio, which
 * is how at turns widget coordinates back into pixels.
 */
#include "Render.h"

#include "support/ScreensFolder.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include <cstdlib>

namespace corvane::test {

QImage shot(QWidget *widget, bool dark, const QString &name)
{
    widget->setPalette(dark ? darkPalette() : lightPalette());
    widget->ensurePolished();
    // A shown widget keeps the size its layout gave it.
    if (!widget->isVisible())
        widget->adjustSize();
    // A widget without a layout or children can still be empty here, and an empty image could not
    // be painted on.
    if (widget->size().isEmpty())
        widget->resize(widget->sizeHint());
    constexpr qreal scale = 2;
    QImage image(widget->size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(BUI::window.resolve(dark));
    // DrawChildren without DrawWindowBackground leaves the window colour filled in above as the
    // backdrop.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QString folder = screensFolder();
    QDir().mkpath(folder);
    image.save(folder + u'/' + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
    return image;
}

QColor at(const QImage &image, qreal x, qreal y)
{
    const qreal scale = image.devicePixelRatio();
    // A point at x = 3.5 reads pixel column 7 at ratio 2; fractions are cut off.
    return image.pixelColor(int(x * scale), int(y * scale));
}

void pressTab()
{
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &tab);
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    // Alpha is not compared.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace corvane::test
