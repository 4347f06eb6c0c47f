#pragma once

#include "ui/Theme.h"

namespace corvane {

// The neutral greys of the hand-drawn controls on cards.
namespace Surface {
extern const AdaptiveColor raised; // the selected segment of a pill switch
extern const AdaptiveColor sunk; // pill switch track, hovered ghost button, resting quick-key chips
extern const AdaptiveColor hover; // quick-key chips under the pointer
extern const AdaptiveColor line; // the hairline around a pill switch's thumb
} // namespace Surface

} // namespace corvane
