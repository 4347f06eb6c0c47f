#pragma once

#include <QByteArray>

namespace corvane {

// What this build was made with (the CMake cache variables CORVANE_UPDATE_FEED and
// CORVANE_UPDATE_KEY): the feed's address and the PEM text of the public key that signs
// releases, each empty in a build without updates. Both are generated at configure time.
QByteArray builtInUpdateFeed();
QByteArray builtInUpdateKey();

} // namespace corvane
