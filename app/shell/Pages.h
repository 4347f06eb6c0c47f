#pragma once

#include "store/Page.h"

#include <QString>

namespace corvane {

// The page's display name, also the main window's title while it is shown.
QString pageName(Page page);

} // namespace corvane
