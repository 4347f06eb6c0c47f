#pragma once

#include "shell/SheetRequest.h"

#include <functional>
#include <optional>

namespace corvane {

class FirstRunOffers;
class Store;

// Where requests of one kind wait: whether one does now, and how to withdraw it.
template <typename Request>
struct SheetSource {
    std::function<std::optional<Request>()> pending;
    std::function<void()> clear;
};

// The sheet requests waiting for the main window, which shows one at a time.
// Each request stays where it was raised (the Store, the first-run offers, or
// here for the layout guide); the queue reads them all in the order of
// precedence and withdraws a request at its source once its sheet has ended.
class SheetQueue {
public:
    SheetQueue(Store &store, FirstRunOffers &offers);
    SheetQueue(const SheetQueue &) = delete;
    SheetQueue &operator=(const SheetQueue &) = delete;

    // The request to show first, if any. Reads every source, so a tracker that
    // runs this runs again when any of them changes.
    std::optional<SheetRequest> next() const;
    // The sheet for `request` ended, or could not be built.
    void finish(const SheetRequest &request);

    // The first-run offers asked for the layout guide.
    void askForLayoutGuide() { m_layoutGuide = true; }

private:
    PerSheetKind<SheetSource>::type m_sources;
    bool m_layoutGuide = false;
};

} // namespace corvane
