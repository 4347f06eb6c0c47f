#pragma once

#include <QColor>

#include <optional>

namespace corvane {

struct Agent;

// An agent's own colour, carried to its mascot's LEDs and Z's.
struct ZozevLook {
    std::optional<QColor> color;

    // The agent's colour text; none when it has none or it does not read as a colour.
    static ZozevLook of(const Agent &agent);

    bool operator==(const ZozevLook &) const = default;
};

} // namespace corvane
