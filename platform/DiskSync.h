#pragma once

#include <QString>

namespace corvane::platform {

// Flushes a file or a folder's entries to disk (fsync), so that what a rename publishes is
// written before the rename itself is. False when the path cannot be opened or flushed.
bool syncToDisk(const QString &path);

} // namespace corvane::platform
