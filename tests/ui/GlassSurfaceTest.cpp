/*
 * Checks that a glass surface reaches its target as one copied picture, and that copying changes
 * neither its place nor its look. One test counts what arrives at a device. The other paints the
 * capsule at nearby positions through glass(), moves those images with shifted() and compares them
 * pixel for pixel, in light and dark and at both device ratios.
 */
#include "CountingDevice.h"

#include "ui/GlassSurface.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

QImage glass(QPointF at, qreal ratio, bool dark)
{
    QImage image(QSize(140, 60) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    GlassSurface::paint(painter, Painting::capsule(QRectF(at, QSizeF(100, 28))), dark);
    return image;
}

// The image moved right by whole `points`, what falls off cut away, transparent where nothing came.
QImage shifted(const QImage &image, int points)
{
    QImage moved(image.size(), image.format());
    moved.setDevicePixelRatio(image.devicePixelRatio());
    moved.fill(Qt::transparent);
    QPainter painter(&moved);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Both images carry the same device ratio, so the offset is in points: 4 points at ratio 2
    // move the content by 8 pixels.
    painter.drawImage(QPoint(points, 0), image);
    return moved;
}

TEST(GlassSurface, ASurfacePaintedAgainIsOnePictureCopiedWithNothingRasterised)
{
    test::CountingDevice device(QSize(300, 200));
    for (int paint = 0; paint < 2; ++paint) {
        device.reset();
        QPainter painter(&device);
        painter.translate(20.5, 7);
        // The first pass is light and the second dark, and both must arrive as one picture, so
        // shapes may not be drawn on the device even the first time.
        GlassSurface::paint(painter, Painting::capsule(QRectF(10, 10, 120, 30)), paint == 1);
        painter.end();
        EXPECT_EQ(device.counts().shapes, 0) << "paint " << paint;
        EXPECT_EQ(device.counts().pictures, 1) << "paint " << paint;
    }
}

class GlassSurfacePlacement : public ::testing::TestWithParam<qreal> {};

TEST_P(GlassSurfacePlacement, TheCopiedSurfaceKeepsItsSubPixelPlaceAndItsLook)
{
    const qreal ratio = GetParam();
    for (const bool dark : {false, true}) {
        const QImage whole = glass(QPointF(12, 12), ratio, dark);
        const QImage half = glass(QPointF(12.5, 12), ratio, dark);
        EXPECT_NE(half, whole) << "half a point over is drawn there, not rounded to a pixel";
        EXPECT_EQ(shifted(half, 1), glass(QPointF(13.5, 12), ratio, dark)) << "dark " << dark;
        EXPECT_EQ(shifted(whole, 4), glass(QPointF(16, 12), ratio, dark)) << "dark " << dark;

        // The material fills the capsule; its shadow falls below it, not above.
        const QColor middle = whole.pixelColor(QPoint(62, 26) * ratio);
        const QColor material = BUI::raised.resolve(dark);
        EXPECT_NEAR(middle.alphaF(), 0.92, 0.02);
        EXPECT_NEAR(middle.redF(), material.redF(), 0.02);
        // The capsule spans 12 to 40 points down, so 44 is 4 points below its edge and 7 is 5
        // points above it.
        EXPECT_GT(whole.pixelColor(QPoint(62, 44) * ratio).alpha(), whole.pixelColor(QPoint(62, 7) * ratio).alpha());
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, GlassSurfacePlacement, ::testing::Values(1.0, 2.0));

} // namespace
