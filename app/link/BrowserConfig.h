#pragma once

#include <QString>

#include <optional>

namespace corvane {

// The agents' browser settings as the runner keeps them.
struct BrowserConfig {
    bool enabled = true;
    bool visible = false;
    QString search = QStringLiteral("duckduckgo");
    std::optional<QString> customSearch; // the search address with "%s" for the terms, when search is "custom"

    // A default-constructed value is the configuration in force while the runner reports none.
    bool operator==(const BrowserConfig &) const = default;
};

} // namespace corvane
