/*
 * Gives every kind of sheet request one uniform source (pending, raise, clear), whether it lives
 * in the Store or in the queue itself. The constructor fills the tuple of sources, next() and
 * over() read it to choose a sheet, and raise() and finish() use the request's type to reach its
 * source. The tuple's order, taken from the variant, is what decides precedence.
 */
#include "ui/SheetQueue.h"

#include "store/Store.h"

namespace corvane {

namespace {

// A request held in an observed field, raised and withdrawn through `set`.
template <typename Request>
SheetSource<Request> held(const Observed<std::optional<Request>> &request,
                          std::function<void(std::optional<Request>)> set)
{
    // The field is captured by reference, so it must outlive the source.
    return {[&request] { return request.get(); }, [set](Request raised) { set(std::move(raised)); },
            [set] { set(std::nullopt); }};
}

// A request that carries nothing beyond being asked for, held as the Store's flag.
template <typename Request>
SheetSource<Request> flagged(Store &store, const Observed<bool> &flag, void (Store::*set)(bool))
{
    // A set flag reads as an empty Request; raising drops the value passed in and just sets the
    // flag.
    return {[&flag] { return flag.get() ? std::optional(Request{}) : std::nullopt; },
            [&store, set](Request) { (store.*set)(true); }, [&store, set] { (store.*set)(false); }};
}

template <typename Request>
SheetSource<Request> inStore(Store &store, const Observed<std::optional<Request>> &request,
                             void (Store::*set)(std::optional<Request>))
{
    return held<Request>(request, [&store, set](std::optional<Request> value) { (store.*set)(std::move(value)); });
}

} // namespace

SheetQueue::SheetQueue(Store &store)
{
    // Every kind is held here until a source of its own is set.
    std::apply(
        [this](auto &...source) {
            // Deduces the request type from what pending() returns, then ties that source to the
            // matching field of m_held. The sources thus refer to this very object, which a copy
            // would break.
            const auto holdHere = [this](auto &each) {
                using Request = typename std::decay_t<decltype(each.pending())>::value_type;
                auto &field = std::get<HeldHere<Request>>(m_held);
                each = held<Request>(field, [&field](std::optional<Request> value) { field.set(std::move(value)); });
            };
            (holdHere(source), ...);
        },
        m_sources);

    // These replace the defaults set above, so they must come after them. AccessIntroRequest and
    // LayoutGuideRequest are not among them and stay held here until setSource() moves them.
    setSource(inStore(store, store.newAgent, &Store::setNewAgent));
    setSource(inStore(store, store.confirming, &Store::setConfirming));
    setSource(inStore(store, store.login, &Store::setLogin));
    setSource(flagged<RemoteFolderRequest>(store, store.remoteFolder, &Store::setRemoteFolder));
    setSource(flagged<WelcomeRequest>(store, store.welcome, &Store::setWelcome));
    setSource(inStore(store, store.routineDraft, &Store::setRoutineDraft));
    setSource(flagged<ShortcutsRequest>(store, store.shortcuts, &Store::setShortcuts));
    setSource(inStore(store, store.profileEditor, &Store::setProfileEditor));
}

std::optional<SheetRequest> SheetQueue::next() const
{
    std::optional<SheetRequest> first;
    std::apply(
        [&first](const auto &...source) {
            // The fold calls pending() on every source even once a request is found; stopping
            // early would leave later sources unobserved. With a ConfirmRequest and a LoginRequest
            // both waiting, the confirm is kept, as it comes earlier in the tuple.
            const auto consider = [&first](const auto &pending) {
                if (pending && !first)
                    first = *pending;
            };
            (consider(source.pending()), ...);
        },
        m_sources);
    return first;
}

std::optional<SheetRequest> SheetQueue::over(const SheetRequest &shown) const
{
    // A sign-in already shown gets nothing over it, or its own pending request would stack a
    // second one.
    if (std::holds_alternative<LoginRequest>(shown))
        return std::nullopt;
    const std::optional<LoginRequest> login = std::get<SheetSource<LoginRequest>>(m_sources).pending();
    return login ? std::optional<SheetRequest>(*login) : std::nullopt;
}

void SheetQueue::raise(SheetRequest request)
{
    std::visit(
        [this](auto &typed) {
            using Request = std::decay_t<decltype(typed)>;
            std::get<SheetSource<Request>>(m_sources).raise(std::move(typed));
        },
        request);
}

void SheetQueue::finish(const SheetRequest &request)
{
    // Clears by kind, not by value: whatever request of that kind is held now is withdrawn.
    std::visit([this](const auto &typed) { std::get<SheetSource<std::decay_t<decltype(typed)>>>(m_sources).clear(); },
               request);
}

} // namespace corvane
