#pragma once

#include "ui/Theme.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace corvane {

// The user's accent colour. The stored form ("accent" in the preferences) is
// the case name.
enum class Accent { rainbow, blue, purple, pink, green, orange, teal };

inline constexpr std::array<Accent, 7> allAccents{Accent::rainbow, Accent::blue,   Accent::purple, Accent::pink,
                                                  Accent::green,   Accent::orange, Accent::teal};

QString rawValue(Accent accent);
// Exact, case-sensitive match of a case name.
std::optional<Accent> accentFromRaw(QStringView raw);
// The Spanish label the choosers show.
QString accentName(Accent accent);

// The accent the preferences name now; anything else gives blue.
Accent currentAccent();

// The five-step ramp of an accent, lightest first, as 0xRRGGBB.
const std::array<quint32, 5> &ramp(Accent accent);

// The named tones of an accent.
struct AccentTones {
    QColor c500; // controls: switched-on tracks, focus rings, selection borders, radio marks
    QColor c600; // the ring of the chosen swatch
    QColor button; // the application's tint, accent buttons
    QColor deep; // shadows under accent buttons
    AdaptiveColor ink; // accent text and small marks on any background
    QColor fillTop; // primary buttons: a vertical gradient from top to bottom
    QColor fillBottom;
};
AccentTones tones(Accent accent);

} // namespace corvane
