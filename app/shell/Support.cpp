/*
 * Supplies the request for a plain terminal and the support report, which comes straight from
 * `Diagnostics`.
 */
#include "shell/Support.h"

#include "store/Store.h"
#include "updates/Diagnostics.h"

namespace corvane {

NewAgentRequest terminalRequest()
{
    NewAgentRequest request;
    // The other fields keep the defaults of `NewAgentRequest`.
    request.kind = Agent::Kind::shell;
    return request;
}

QString diagnosticsReport(const Store &store)
{
    return Diagnostics::report(store);
}

} // namespace corvane
