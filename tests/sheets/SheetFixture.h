#pragma once

#include "link/Snapshot.h"
#include "platform/Defaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace corvane::test {

// A board to start agents on, and the user's defaults in a file of the test's own.
//   projects: "web" (git on main; folders "api" a repository on dev, "docs" not one),
//             "notes" (not git, no folders)
//   accounts: "c1" Claude without provider, signed in; "c2" Claude signed out;
//             "x1" Codex signed in
//   agents: two; tools: "gemini" installed, "aider" not
class SheetFixture : public ::testing::Test {
protected:
    SheetFixture();

    // Forgets every remembered choice: the defaults move to a new empty file.
    void freshDefaults();

    static Snapshot board();
    static Account account(const char *id, std::optional<Account::Provider> provider, bool signedIn);

    QTemporaryDir m_dir;
    platform::Defaults &defaults;
    int m_files = 0;
    Snapshot snapshot = board();
};

} // namespace corvane::test
