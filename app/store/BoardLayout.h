#pragma once

#include <QString>

#include <array>

namespace corvane {

namespace platform {
class Defaults;
}

// How the board lays out its cards, stored by raw value under "boardLayout".
enum class BoardLayout { free, zones, columns, status, tabs };

namespace BoardLayouts {

inline constexpr std::array<BoardLayout, 5> all{BoardLayout::free, BoardLayout::zones, BoardLayout::columns,
                                                BoardLayout::status, BoardLayout::tabs};

QString rawValue(BoardLayout layout);
// The layout of a stored raw value; free when missing or unknown.
BoardLayout fromRaw(const QString &raw);
QString name(BoardLayout layout);
// Zones and columns draw each project's area behind its cards and keep a new card by its project's.
bool drawsZones(BoardLayout layout);
// The toolbar menu's description line and the symbol of each layout.
QString about(BoardLayout layout);
QString symbol(BoardLayout layout);

BoardLayout current(const platform::Defaults &defaults);
void store(platform::Defaults &defaults, BoardLayout layout);
// Turns the legacy Bool "keepTidy" into "boardLayout" once and removes it.
void migrate(platform::Defaults &defaults);

} // namespace BoardLayouts

} // namespace corvane
