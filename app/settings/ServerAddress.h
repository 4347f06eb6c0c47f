#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace corvane {

// The rules for a remote runner's address as the user types it.
namespace ServerAddress {

// The address a runner can be reached at: an http or https address with a
// host, or none. The key goes to this address, so nothing else is accepted.
std::optional<QUrl> parse(const QString &text);

// Whether the key would travel unencrypted to another computer: plain http
// (in any letter case) to a host that is not this computer's loopback.
bool sendsKeyInClear(const QString &text);

} // namespace ServerAddress

} // namespace corvane
