#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace corvane {

// An address that came from a runner, an agent or a page, when the desktop's browser
// may be given it: a valid http or https address with a host. Any other scheme (file,
// smb, an editor's own) could reach something on this machine, so it opens nothing.
std::optional<QUrl> webAddress(const QString &text);

} // namespace corvane
