/*
 * Works out card measures by plain arithmetic on the arguments and the header's constants. It
 * keeps no state, so the caller hands back what must carry over, such as the previous far mode.
 */
#include "card/CardGeometry.h"

#include <algorithm>
#include <cmath>

namespace corvane::CardGeometry {

namespace {

double onGrid(double value)
{
    return std::round(value / kGrid) * kGrid;
}

} // namespace

HeaderRoom headerRoom(double width, bool deep, double switchWidth)
{
    const bool narrow = width < kNarrowWidth;
    // A deep card 720 wide with a switch of 100 goes 653, 619, 511, which reserves 209 points.
    double x = width - 9 - 28 - 2 - 28 - 2;
    x -= deep ? 28 + 6 : 4;
    if (deep && !narrow)
        x -= switchWidth + 8;
    return {x, std::trunc(width - x), narrow};
}

bool farShown(double magnification, bool wasFar)
{
    // At 0.62 a far card stays far and a near one stays near, so small zoom changes there do not
    // flip the mode.
    return magnification < (wasFar ? 0.64 : 0.6);
}

bool tiny(double layoutWidth, double magnification)
{
    return layoutWidth * magnification < 200;
}

double summaryScale(QSizeF card, bool resting)
{
    if (resting)
        return 1;
    return std::max(0.2, std::min(card.width() / kDesign.width(), card.height() / kDesign.height()));
}

QRectF farButton(QSizeF card, int index, int count)
{
    const double k = summaryScale(card, false);
    const int fromRight = count - 1 - index;
    const QRectF exact(card.width() - k * (30 + (fromRight + 1) * kFarButtonWidth + fromRight * 12),
                       card.height() - k * (30 + kFarButtonHeight), k * kFarButtonWidth, k * kFarButtonHeight);
    // The smallest whole-point rectangle that holds it.
    return QRectF(exact.toAlignedRect());
}

QRect zoomed(const QRectF &points, double zoom)
{
    return QRectF(points.topLeft() * zoom, points.size() * zoom).toAlignedRect();
}

double drawerHeight(double bodyHeight)
{
    // A body of 300 gives 150, since 126 is raised to the minimum; one of 160 leaves only 20, less
    // than the title bar, and gives 0.
    const double height = std::trunc(std::max(0.0, std::min(std::max(0.42 * bodyHeight, 150.0), bodyHeight - 140)));
    // Less would cut the drawer's title bar.
    return height < kDrawerTitle ? 0 : height;
}

QRectF settledFrame(const QRectF &frame)
{
    return {onGrid(frame.x()), onGrid(frame.y()), onGrid(frame.width()), onGrid(frame.height())};
}

} // namespace corvane::CardGeometry
