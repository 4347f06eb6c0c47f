/*
 * Draws each symbol found in the icon resources in one colour, checks that enough of it shows in
 * that colour, and lays them all out on a sheet saved as a picture. A second test pins the lookup
 * by name, for known names, an unknown one and one written as a path.
 */
#include "ui/Icons.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

int opaquePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).alpha() > 128;
    return count;
}

TEST(IconSet, EverySymbolDrawsInTheColourAsked)
{
    const QStringList names =
        QDir(QStringLiteral(":/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    // With no resources found the loop below would check nothing and still pass, so the count is
    // tested first.
    ASSERT_GT(names.size(), 100);
    constexpr int cell = 40;
    const int columns = 12;
    // Rounds the rows up so a partly filled last one fits: 101 names in 12 columns give 112 / 12 =
    // 9 rows, 360 pixels high.
    QImage sheet(columns * cell, int((names.size() + columns - 1) / columns) * cell, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < names.size(); ++i) {
        const QString symbol = names[i].chopped(4);
        const QImage image = Icons::pixmap(symbol, 24, QColor(20, 90, 200), 1.0).toImage();
        EXPECT_GT(opaquePixels(image), 12) << symbol.toStdString();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() == 255) {
                    // Blended edge pixels can round, so only a fully opaque one must match
                    // exactly. The first is enough, and setting y ends the outer loop, which break
                    // alone would not.
                    EXPECT_EQ(image.pixelColor(x, y).rgb(), QColor(20, 90, 200).rgb()) << symbol.toStdString();
                    y = image.height();
                    break;
                }
        painter.drawImage(QPoint((i % columns) * cell + 8, (i / columns) * cell + 8), image);
    }
    painter.end();
    QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
    sheet.save(QStringLiteral(CORVANE_SCREENS_DIR "/icon-set.png"));
}

TEST(IconSet, NamesTheControlsUseExistAndUnknownNamesDrawNothing)
{
    for (const char *name : {"chevron.up.chevron.down", "minus", "plus", "chevron.right.square.fill", "circle.fill",
                             "exclamationmark.triangle.fill", "xmark", "bell.badge", "paintbrush.fill"})
        EXPECT_TRUE(Icons::has(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(Icons::has(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(Icons::pixmap(QStringLiteral("no.such.symbol"), 16, Qt::black).isNull());
    EXPECT_FALSE(Icons::has(QStringLiteral("../icons/plus")));
}

} // namespace
