/*
 * Turns an agent's optional colour text into a look, parsing it only when set.
 */
#include "mascot/ZozevLook.h"

#include "link/Agent.h"
#include "ui/HexColor.h"

namespace corvane {

ZozevLook ZozevLook::of(const Agent &agent)
{
    return {agent.color ? colorFromHex(*agent.color) : std::nullopt};
}

} // namespace corvane
