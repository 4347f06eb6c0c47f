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

// A colour the code writes as 0xRRGGBB; always opaque.
inline QColor rgb(quint32 hex)
{
    return QColor(QRgb(hex));
}

} // namespace corvane
