#pragma once

namespace corvane {

struct StoreServices;

// The real desktop services of the running application, for its Store.
StoreServices desktopServices();

} // namespace corvane
