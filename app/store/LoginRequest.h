#pragma once

#include <QString>

namespace corvane {

// Opens the sign-in sheet for an account on the runner's terminal session.
struct LoginRequest {
    QString id; // the runner's terminal session of the sign-in
    QString accountID; // the account being signed in
};

} // namespace corvane
