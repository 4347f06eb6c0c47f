#pragma once

#include <QColor>
#include <QStringView>

#include <optional>

namespace corvane {

// Reads the colours the runner sends as text (agents, projects, accounts):
// "#" marks at either end are dropped, the rest is one base-16 number of at
// most 32 bits (an optional "+", or "-" for zero only) whose low three bytes are
// red, green and blue. Three digits are not a short form; the top byte is ignored.
std::optional<QColor> colorFromHex(QStringView text);

} // namespace corvane
