/*
 * Finds preset card sizes by enum value, by measured size or by raw name. The enum values serve as
 * indexes into the size and text arrays, so all of them must keep the same order.
 */
#include "CardSize.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace boardkit {

namespace {

std::size_t indexOf(CardSize::Preset preset)
{
    return static_cast<std::size_t>(preset);
}

} // namespace

Size CardSize::nearest(Size to)
{
    // Raising small sides to 1 keeps the logarithms below finite for zero or negative sizes.
    const double w = std::max(to.width, 1.0);
    const double h = std::max(to.height, 1.0);
    // Exact ties would otherwise fall either way on rounding; on a tie the
    // earlier, smaller preset wins.
    constexpr double tieTolerance = 1e-12;
    Size best = presets.front();
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const Size &preset : presets) {
        // Logarithms turn ratios into distances: against the normal width of 720, both 1440 and
        // 360 score ln 2, about 0.693. The two sides' distances are added.
        const double distance = std::abs(std::log(w / preset.width)) + std::abs(std::log(h / preset.height));
        if (distance < bestDistance - tieTolerance) {
            best = preset;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<CardSize::Preset> CardSize::presetOf(Size size)
{
    for (Preset preset : allPresets) {
        const Size s = CardSize::size(preset);
        // The limit is strict and applies to both sides: 720.9 by 456 is still normal, while 721
        // by 456 is no preset.
        if (std::abs(s.width - size.width) < 1 && std::abs(s.height - size.height) < 1)
            return preset;
    }
    return std::nullopt;
}

std::optional<CardSize::Preset> CardSize::presetNamed(std::string_view rawValue)
{
    for (Preset preset : allPresets) {
        if (CardSize::rawValue(preset) == rawValue)
            return preset;
    }
    return std::nullopt;
}

std::string_view CardSize::rawValue(Preset preset)
{
    static constexpr std::array<std::string_view, 3> rawValues{"compact", "normal", "wide"};
    return rawValues[indexOf(preset)];
}

Size CardSize::size(Preset preset)
{
    return presets[indexOf(preset)];
}

std::string_view CardSize::name(Preset preset)
{
    static constexpr std::array<std::string_view, 3> names{"Compacta", "Normal", "Amplia"};
    return names[indexOf(preset)];
}

std::string_view CardSize::about(Preset preset)
{
    static constexpr std::array<std::string_view, 3> abouts{
        "Para muchas a la vista: la conversación y su caja de texto",
        "La de siempre: lee y escribe cómodo",
        "Con espacio para un archivo al lado",
    };
    return abouts[indexOf(preset)];
}

} // namespace boardkit
