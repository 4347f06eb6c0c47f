#pragma once

#include <QString>

namespace corvane {

// How an unpacking ended.
enum class Unpacked {
    whole,
    refused, // the archive broke a rule, does not read as one, or holds what cannot be written
    noRoom, // the disk, or the user's share of it, is full: no fault of the archive
};

// Unpacks a release archive (.tar.gz) into a folder. Only plain files and folders with
// relative paths that stay inside the folder are accepted: an absolute path, a "..", a
// link or a device anywhere refuses the whole archive. On any failure the folder may hold
// part of the archive and is the caller's to remove.
Unpacked unpackArchive(const QString &archive, const QString &into);

} // namespace corvane
