#pragma once

#include <QString>

namespace corvane {

// A request that opens the sheet editing one agent's profile and run settings.
struct ProfileRequest {
    QString agentID;

    bool operator==(const ProfileRequest &) const = default;
};

} // namespace corvane
