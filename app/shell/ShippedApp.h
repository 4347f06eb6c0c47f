#pragma once

#include <memory>

namespace corvane {

class AppUpdates;
class CorvaneApp;
class Store;

// The application as it ships, made once in main and by the tools that measure it: the real
// views with the sidebar showing `updates`' notices, updates from this build's feed, and
// keep-awake over the desktop, which also wakes `updates`.
std::unique_ptr<CorvaneApp> shippedApp(Store &store, AppUpdates &updates);

} // namespace corvane
