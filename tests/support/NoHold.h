#pragma once

#include "awake/PowerHold.h"

namespace corvane::test {

// A power hold that grants everything and holds nothing: for tests of what shows or answers,
// not of keeping the computer awake.
class NoHold final : public PowerHold {
public:
    bool holdSystem(const QString &) override { return true; }
    void renameSystem(const QString &) override {}
    void releaseSystem() override {}
    bool holdDisplay(const QString &) override { return true; }
    void releaseDisplay() override {}
};

} // namespace corvane::test
