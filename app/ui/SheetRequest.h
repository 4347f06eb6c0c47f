#pragma once

#include "link/ConfirmRequest.h"
#include "store/LoginRequest.h"
#include "store/NewAgentRequest.h"
#include "store/ProfileRequest.h"
#include "store/RoutineRequest.h"

#include <tuple>
#include <variant>

namespace corvane {

// The sheets that carry nothing beyond being asked for.
struct RemoteFolderRequest {};
struct AccessIntroRequest {};
struct WelcomeRequest {};
struct LayoutGuideRequest {};
struct ShortcutsRequest {};

// One request for a sheet of the main window. The order of the alternatives is
// the order of precedence when several wait: the first one shows first.
using SheetRequest =
    std::variant<NewAgentRequest, ConfirmRequest, LoginRequest, RemoteFolderRequest, AccessIntroRequest, WelcomeRequest,
                 RoutineRequest, LayoutGuideRequest, ShortcutsRequest, ProfileRequest>;

// A tuple of one `Each<Request>` per kind of sheet request, in the order of precedence.
template <template <typename> class Each, typename Requests = SheetRequest>
struct PerSheetKind;
template <template <typename> class Each, typename... Requests>
struct PerSheetKind<Each, std::variant<Requests...>> {
    using type = std::tuple<Each<Requests>...>;
};

} // namespace corvane
