#pragma once

#include "link/Account.h"

#include <QString>

#include <optional>

namespace corvane {

// Spanish texts for usage resets and token counts.
namespace Format {

// How long until a limit renews ("se renueva en 3 h"); no text for a past or absent reset.
std::optional<QString> resets(std::optional<double> resetsAt, double now = secondsNow());

// A token count in short form: "999", "12 mil", "1.2 M", "3.5 mil M".
QString tokens(double count);

} // namespace Format

} // namespace corvane
