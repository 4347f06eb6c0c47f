#pragma once

namespace corvane {

struct StoreServices;
struct UpdateSource;

// The real desktop services of the running application, for its Store; `updates` is where this
// build looks for updates (a remote runner is called behind only when updates can be offered).
StoreServices desktopServices(const UpdateSource &updates);

} // namespace corvane
