#pragma once

namespace corvane {

// Whether a row of content overflows its horizontal scroll view: wider by
// more than one point (a one-point difference is rounding, not overflow).
constexpr bool overflows(double contentWidth, double viewWidth)
{
    return contentWidth > viewWidth + 1;
}

} // namespace corvane
