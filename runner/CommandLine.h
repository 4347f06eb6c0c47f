#pragma once

#include <QString>
#include <QStringList>

namespace corvane::runner {

// A command as its program and arguments, split by the shell's quoting rules
// (single and double quotes, backslashes) with nothing expanded and no shell run.
// An empty list when it cannot be split, with the reason in Spanish in `error`.
QStringList splitCommand(const QString &command, QString *error);

} // namespace corvane::runner
