#pragma once

#include <cstdint>
#include <string>

namespace corvane::bench {

// What a coding agent's terminal typically prints, the same bytes for the same arguments:
// plain lines, SGR-coloured text (16, 256 and 24-bit colours), box-drawn panels, wide and
// combining characters, cursor moves, progress lines redrawn with "\r", and now and then a
// full-screen redraw on the alternate screen. Every line ends with "\r\n" and fits `cols`.
std::string agentStyleOutput(int lines, int cols, uint32_t seed = 1);

} // namespace corvane::bench
