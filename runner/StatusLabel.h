#pragma once

#include <QString>

namespace corvane::runner {

// The Spanish word the runner's pages show for an agent's wire status ("Sin estado" for one
// they do not know).
QString statusLabel(const QString &status);

} // namespace corvane::runner
