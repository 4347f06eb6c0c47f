#pragma once

#include "store/NewAgentRequest.h"

#include <QString>
#include <QUrl>

namespace corvane {

class Store;

// A new-agent request for a plain terminal.
NewAgentRequest terminalRequest();

// The maker's web site; help and release notes live under it.
QUrl makerSite(const QString &path = {});

// A plain-text report of the application, its connection and its agents, for support.
QString diagnosticsReport(const Store &store);

} // namespace corvane
