/*
 * Assembles the application around one updater, which the views and the wake callback keep by
 * address, so `updates` must outlive the result.
 */
#include "shell/ShippedApp.h"

#include "shell/CorvaneApp.h"
#include "updates/AppUpdates.h"

namespace corvane {

std::unique_ptr<CorvaneApp> shippedApp(Store &store, AppUpdates &updates)
{
    return std::make_unique<CorvaneApp>(store, ShellViews::built(&updates), selfUpdates(updates, store),
                                        desktopKeepAwake(store, [&updates] { updates.wokeUp(); }));
}

} // namespace corvane
