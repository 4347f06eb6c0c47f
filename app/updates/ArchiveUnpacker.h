#pragma once

#include <QString>

namespace corvane {

// Unpacks a release archive (.tar.gz) into a folder. Only plain files and folders with
// relative paths that stay inside the folder are accepted: an absolute path, a "..", a
// link or a device anywhere refuses the whole archive. Returns false on any failure; the
// folder may then hold part of the archive and is the caller's to remove.
bool unpackArchive(const QString &archive, const QString &into);

} // namespace corvane
