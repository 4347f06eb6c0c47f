/*
 * Builds neutral pairs from one level per appearance, 0 to 255: grey(235, 38) gives #EBEBEB and
 * #262626.
 */
#include "ui/Surface.h"

namespace corvane::Surface {

namespace {
AdaptiveColor grey(int light, int dark)
{
    return {QColor(light, light, light), QColor(dark, dark, dark)};
}
} // namespace

const AdaptiveColor raised = grey(255, 64);
const AdaptiveColor sunk = grey(235, 38);
const AdaptiveColor hover = grey(212, 51);
const AdaptiveColor line = grey(212, 64);

} // namespace corvane::Surface
