/*
 * Turns a card's state into its ring and glow; the first matching test wins.
 */
#include "card/CardLook.h"

namespace corvane {

CardLight CardLight::of(Status status, bool fresh, bool selected)
{
    if (status == Status::needsYou)
        return {Ring::waiting, Glow::waiting, 22, 0.55, 46};
    // A fresh error falls through to the selection light if selected, else to the member defaults.
    if (fresh && status != Status::error)
        return {Ring::fresh, Glow::fresh, 22, 0.32, 46};
    if (selected)
        return {Ring::selection, Glow::shadow, 8, 0.22, 30};
    return {};
}

} // namespace corvane
