#pragma once

#include "Size.h"

#include <array>
#include <optional>
#include <string_view>

namespace boardkit {

// The sizes an agent card can have on the board: three presets the user picks
// from, the small size shell cards get in tidy arrangements, and the height
// below which a shell card rests as a strip.
struct CardSize {
    static constexpr Size ficha{480, 320};
    static constexpr Size normal{720, 456};
    static constexpr Size amplia{960, 640};
    static constexpr Size terminal{360, 80};
    static constexpr double restLimit = 112;
    static constexpr std::array<Size, 3> presets{ficha, normal, amplia};

    enum class Preset { compact, normal, wide };
    static constexpr std::array<Preset, 3> allPresets{Preset::compact, Preset::normal, Preset::wide};

    // The preset size nearest to a size, measured in scale: being twice too
    // large weighs the same as being half too small.
    static Size nearest(Size to);

    // The preset whose size the given size has (within less than a point on each side).
    static std::optional<Preset> presetOf(Size size);
    // "compact", "normal" or "wide", exactly; anything else is no preset.
    static std::optional<Preset> presetNamed(std::string_view rawValue);

    static std::string_view rawValue(Preset preset);
    static Size size(Preset preset);
    // The preset's display name and one-line description.
    static std::string_view name(Preset preset);
    static std::string_view about(Preset preset);
};

} // namespace boardkit
