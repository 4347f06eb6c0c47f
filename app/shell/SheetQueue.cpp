/*
 * Collects the sheet requests waiting in the Store, the first-run offers and this object, and
 * hands them out one at a time. The constructor gives each kind of request a source with two
 * closures, one that reads whether a request waits and one that withdraws it. `next()` asks the
 * sources in tuple order, and `finish()` clears the source of the request's kind. No request is
 * stored here, so `next()` keeps giving the same one until its source is cleared or an earlier
 * kind starts waiting. The closures hold references, so the Store and the offers must outlive the
 * queue.
 */
#include "shell/SheetQueue.h"

#include "shell/FirstRunOffers.h"
#include "store/Store.h"

namespace corvane {

namespace {

// A request the Store holds, withdrawn through its setter.
template <typename Request>
SheetSource<Request> held(Store &store, const Observed<std::optional<Request>> &request,
                          void (Store::*set)(std::optional<Request>))
{
    // The observed value is captured by reference and read at each call, so the closure sees the
    // request as it is then, not as it was at construction.
    return {[&request] { return request.get(); }, [&store, set] { (store.*set)(std::nullopt); }};
}

// A flag carries no data, so true becomes a default-built request and withdrawing it sets the flag
// back to false.
template <typename Request>
SheetSource<Request> flagged(Store &store, const Observed<bool> &flag, void (Store::*set)(bool))
{
    return {[&flag] { return flag.get() ? std::optional(Request{}) : std::nullopt; },
            [&store, set] { (store.*set)(false); }};
}

// For a flag with no setter. Both closures point at the caller's bool, here a member of the queue,
// so a copied queue would read and clear the flag of the original.
template <typename Request>
SheetSource<Request> flagged(bool &flag)
{
    return {[&flag] { return flag ? std::optional(Request{}) : std::nullopt; }, [&flag] { flag = false; }};
}

} // namespace

// Each slot is found by its type, so the order of these lines has no effect; precedence comes from
// the order of kinds in `PerSheetKind`.
SheetQueue::SheetQueue(Store &store, FirstRunOffers &offers)
{
    std::get<SheetSource<NewAgentRequest>>(m_sources) = held(store, store.newAgent, &Store::setNewAgent);
    std::get<SheetSource<ConfirmRequest>>(m_sources) = held(store, store.confirming, &Store::setConfirming);
    std::get<SheetSource<LoginRequest>>(m_sources) = held(store, store.login, &Store::setLogin);
    std::get<SheetSource<RemoteFolderRequest>>(m_sources) = flagged<RemoteFolderRequest>(store, store.remoteFolder, &Store::setRemoteFolder);
    std::get<SheetSource<AccessIntroRequest>>(m_sources) = {
        [&offers] { return offers.accessIntro() ? std::optional(AccessIntroRequest{}) : std::nullopt; },
        [&offers] { offers.setAccessIntro(false); },
    };
    std::get<SheetSource<WelcomeRequest>>(m_sources) = flagged<WelcomeRequest>(store, store.welcome, &Store::setWelcome);
    std::get<SheetSource<RoutineRequest>>(m_sources) = held(store, store.routineDraft, &Store::setRoutineDraft);
    std::get<SheetSource<LayoutGuideRequest>>(m_sources) = flagged<LayoutGuideRequest>(m_layoutGuide);
    std::get<SheetSource<ShortcutsRequest>>(m_sources) = flagged<ShortcutsRequest>(store, store.shortcuts, &Store::setShortcuts);
    std::get<SheetSource<ProfileRequest>>(m_sources) = held(store, store.profileEditor, &Store::setProfileEditor);
}

std::optional<SheetRequest> SheetQueue::next() const
{
    std::optional<SheetRequest> first;
    std::apply(
        [&first](const auto &...source) {
            // Keeps only the first request found but still calls `pending()` on the sources after
            // it, so a tracker gets to read them too. Stopping at the first match would leave it
            // unaware of later ones.
            const auto consider = [&first](const auto &pending) {
                if (pending && !first)
                    first = *pending;
            };
            (consider(source.pending()), ...);
        },
        m_sources);
    return first;
}

void SheetQueue::finish(const SheetRequest &request)
{
    // The type held by the variant picks the source, and the contents of the request are not
    // compared.
    std::visit([this](const auto &typed) { std::get<SheetSource<std::decay_t<decltype(typed)>>>(m_sources).clear(); },
               request);
}

} // namespace corvane
