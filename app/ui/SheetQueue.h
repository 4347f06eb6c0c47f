#pragma once

#include "link/Observation.h"
#include "ui/SheetRequest.h"

#include <functional>
#include <optional>

namespace corvane {

class Store;

// Where requests of one kind wait: whether one does now, how to raise one, and how to
// withdraw it.
template <typename Request>
struct SheetSource {
    std::function<std::optional<Request>()> pending;
    std::function<void(Request)> raise;
    std::function<void()> clear;
};

// The sheet requests waiting for the main window, which shows one at a time.
// Each request stays where it is held (the Store, a source the window plugs in, or
// here for every kind nobody else holds); the queue reads them all in the order of
// precedence and withdraws a request at its source once its sheet has ended. A view
// that is handed the queue raises any sheet through it, never through the window.
class SheetQueue {
public:
    explicit SheetQueue(Store &store);
    SheetQueue(const SheetQueue &) = delete;
    SheetQueue &operator=(const SheetQueue &) = delete;

    // The request to show first, if any. Reads every source, so a tracker that
    // runs this runs again when any of them changes.
    std::optional<SheetRequest> next() const;
    // The request to show over the sheet shown for `shown`, if any: a sign-in, started from a
    // sheet (the new-agent sheet's prompt, the welcome sheet's), shows over the sheet that asked
    // for it, which keeps what was typed into it and comes back once the sign-in ends.
    std::optional<SheetRequest> over(const SheetRequest &shown) const;
    // Asks for a sheet: `request` goes to where its kind is held.
    void raise(SheetRequest request);
    // The sheet for `request` ended, or could not be built.
    void finish(const SheetRequest &request);

    // Holds requests of one kind somewhere else (the permission sheet's request lives
    // with the first-run offers).
    template <typename Request>
    void setSource(SheetSource<Request> source)
    {
        std::get<SheetSource<Request>>(m_sources) = std::move(source);
    }

private:
    template <typename Request>
    using HeldHere = Observed<std::optional<Request>>;

    PerSheetKind<SheetSource>::type m_sources;
    PerSheetKind<HeldHere>::type m_held;
};

} // namespace corvane
