#include "shell/SheetQueue.h"

#include "shell/FirstRunOffers.h"
#include "store/Store.h"

namespace corvane {

namespace {

template <typename Request>
SheetSource<Request> held(Observed<std::optional<Request>> &request)
{
    return {[&request] { return request.get(); }, [&request] { request.set(std::nullopt); }};
}

template <typename Request>
SheetSource<Request> flagged(Observed<bool> &flag)
{
    return {[&flag] { return flag.get() ? std::optional(Request{}) : std::nullopt; }, [&flag] { flag.set(false); }};
}

template <typename Request>
SheetSource<Request> flagged(bool &flag)
{
    return {[&flag] { return flag ? std::optional(Request{}) : std::nullopt; }, [&flag] { flag = false; }};
}

} // namespace

SheetQueue::SheetQueue(Store &store, FirstRunOffers &offers)
{
    std::get<SheetSource<NewAgentRequest>>(m_sources) = held(store.newAgent);
    std::get<SheetSource<ConfirmRequest>>(m_sources) = held(store.confirming);
    std::get<SheetSource<LoginRequest>>(m_sources) = held(store.login);
    std::get<SheetSource<RemoteFolderRequest>>(m_sources) = flagged<RemoteFolderRequest>(store.remoteFolder);
    std::get<SheetSource<AccessIntroRequest>>(m_sources) = {
        [&offers] { return offers.accessIntro() ? std::optional(AccessIntroRequest{}) : std::nullopt; },
        [&offers] { offers.setAccessIntro(false); },
    };
    std::get<SheetSource<WelcomeRequest>>(m_sources) = flagged<WelcomeRequest>(store.welcome);
    std::get<SheetSource<RoutineRequest>>(m_sources) = held(store.routineDraft);
    std::get<SheetSource<LayoutGuideRequest>>(m_sources) = flagged<LayoutGuideRequest>(m_layoutGuide);
    std::get<SheetSource<ShortcutsRequest>>(m_sources) = flagged<ShortcutsRequest>(store.shortcuts);
}

std::optional<SheetRequest> SheetQueue::next() const
{
    std::optional<SheetRequest> first;
    std::apply(
        [&first](const auto &...source) {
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
    std::visit([this](const auto &typed) { std::get<SheetSource<std::decay_t<decltype(typed)>>>(m_sources).clear(); },
               request);
}

} // namespace corvane
