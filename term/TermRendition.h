#pragma once

#include "term/TermScanner.h"
#include "term/TermScreen.h"

#include <string>

// Renditions (SGR, "CSI ... m"): what they do to the pen, read here for the common forms, and
// how the pen is told to libvterm, which reads the rest and keeps a pen of its own.
namespace corvane::platform::TermRendition {

// The pen bits libvterm knows of; faint and concealed are ours alone.
inline constexpr uint16_t kLibvtermAttrs = TermAttr::Bold | TermAttr::Italic | TermAttr::Underline
    | TermAttr::DoubleUnderline | TermAttr::Reverse | TermAttr::Strike | TermAttr::Blink;

// Applies the common renditions to `pen`: plain parameters, colours in their complete forms.
// False, with the pen as it was, for anything else.
bool apply(const TermCsi &csi, TermCell &pen);

// A rendition as libvterm is to read it, for those `apply` leaves to it.
struct ForLibvterm {
    // The sequence to give libvterm, or empty for the one read.
    std::string bytes;
    // Faint and concealed (which libvterm does not know) as the rendition leaves them.
    uint16_t ourAttrs = 0;
};
// `attrs` is the pen's attributes before the rendition.
ForLibvterm forLibvterm(const TermCsi &csi, uint16_t attrs);

// Puts into `sgr` the rendition that gives a reset pen the colours and the attributes
// libvterm knows of `pen`.
void describe(const TermCell &pen, std::string &sgr);

} // namespace corvane::platform::TermRendition
