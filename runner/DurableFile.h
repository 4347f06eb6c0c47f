#pragma once

#include <QByteArray>
#include <QString>

namespace corvane::runner {

// Replaces the file at `path` whole, so that after a crash, a power cut or a full disk it
// holds either its old contents or all of `contents`, never less: they go to a private
// temporary file beside it (every write checked, since a write may fail part way), which is
// synced, renamed over it, and the folder synced so the rename itself lasts. On failure the
// file at `path` is as it was, and `error` says what failed.
bool writeDurably(const QString &path, const QByteArray &contents, QString *error = nullptr);

} // namespace corvane::runner
