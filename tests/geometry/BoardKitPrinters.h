/*
 * Gives googletest a text form for the geometry values, so that a failed comparison shows
 * coordinates instead of raw bytes. The printers for composite values delegate to the simpler ones
 * declared above them. Being inline, they can be included in several test sources without
 * duplicate definitions.
 */
#pragma once

#include "BoardArranger.h"
#include "OverviewGrid.h"
#include "Point.h"
#include "Rect.h"
#include "Size.h"

#include <ostream>

// Readable failure messages for BoardKit's values (found by argument-dependent lookup).
namespace boardkit {

inline void PrintTo(const Point &p, std::ostream *os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

inline void PrintTo(const Size &s, std::ostream *os)
{
    *os << s.width << " × " << s.height;
}

inline void PrintTo(const Rect &r, std::ostream *os)
{
    *os << "(" << r.minX() << ", " << r.minY() << ", " << r.width() << ", " << r.height() << ")";
}

inline void PrintTo(const BoardArranger::Placement &p, std::ostream *os)
{
    *os << p.id << " at ";
    // Reuses the Rect printer, so a frame reads the same alone or inside a placement.
    PrintTo(p.frame, os);
}

inline void PrintTo(const OverviewGrid::Fit &fit, std::ostream *os)
{
    *os << fit.columns << " columns of ";
    PrintTo(fit.tile, os);
}

} // namespace boardkit
