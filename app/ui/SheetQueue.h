#pragma once

#include "ui/SheetRequest.h"

#include <functional>
#include <optional>

namespace corvane {

class Store;

// Where requests of one kind wait: whether one does now, and how to withdraw it.
template <typename Request>
struct SheetSource {
    std::function<std::optional<Request>()> pending;
    std::function<void()> clear;
};

// The sheet requests waiting for the main window, which shows one at a time.
// Each request stays where it was raised (the Store, a source the window plugs
// in, or here for the layout guide); the queue reads them all in the order of
// precedence and withdraws a request at its source once its sheet has ended.
// Any view raises a sheet through the Store or this queue, never through the window.
class SheetQueue {
public:
    explicit SheetQueue(Store &store);
    SheetQueue(const SheetQueue &) = delete;
    SheetQueue &operator=(const SheetQueue &) = delete;

    // The request to show first, if any. Reads every source, so a tracker that
    // runs this runs again when any of them changes.
    std::optional<SheetRequest> next() const;
    // The sheet for `request` ended, or could not be built.
    void finish(const SheetRequest &request);

    // Where requests of a kind the Store does not hold wait (the permission sheet's
    // request lives with the first-run offers).
    template <typename Request>
    void setSource(SheetSource<Request> source)
    {
        std::get<SheetSource<Request>>(m_sources) = std::move(source);
    }

    // The first-run offers asked for the layout guide.
    void askForLayoutGuide() { m_layoutGuide = true; }

private:
    PerSheetKind<SheetSource>::type m_sources;
    bool m_layoutGuide = false;
};

} // namespace corvane
