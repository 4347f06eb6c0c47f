#pragma once

namespace corvane::platform {

// Whether a window's see-through pixels show what lies under it. On X11 that takes a
// compositing manager, which a bare window manager or a virtual display lacks: without one
// they show black, so a window with rounded corners needs a shape instead. Wayland always
// composites. Asks the display each time: a compositor may start or stop while Corvane runs.
bool seeThroughWindows();

} // namespace corvane::platform
