#pragma once

#include "awake/PowerHold.h"

namespace corvane::test {

// A power hold that holds nothing: for tests of what shows or answers,
// not of keeping the computer awake.
class NoHold final : public PowerHold {
public:
    void holdSystem(const QString &) override {}
    void renameSystem(const QString &) override {}
    void releaseSystem() override {}
    void holdDisplay(const QString &) override {}
    void releaseDisplay() override {}
};

} // namespace corvane::test
