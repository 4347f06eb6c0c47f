#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace corvane {

// The runner's answer to a folder listing: a JSON array of paths. None for anything else,
// whatever the status that came with it.
std::optional<QStringList> decodeFolderReply(const QByteArray &body);

} // namespace corvane
