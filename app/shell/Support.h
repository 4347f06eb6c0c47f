#pragma once

#include "store/NewAgentRequest.h"

#include <QString>

namespace corvane {

class Store;

// A new-agent request for a plain terminal.
NewAgentRequest terminalRequest();

// A plain-text report of the application, its connection and its agents, for support.
QString diagnosticsReport(const Store &store);

} // namespace corvane
