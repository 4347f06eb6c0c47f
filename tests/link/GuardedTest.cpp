/*
 * Checks that a guarded task passes on the value or exception of the task inside it while the
 * owning QObject lives, and throws OwnerGone once that owner is destroyed, however the inner task
 * ends. Each case wraps a fresh delayed task, may destroy the owner, and only then runs the task
 * to its end.
 */
#include "link/Guarded.h"
#include "support/RunTask.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace corvane;
using namespace std::chrono_literals;
using corvane::test::runTask;

namespace {

// A task that waits a moment, then gives 7 or fails.
QCoro::Task<int> later(bool fails)
{
    co_await QCoro::sleepFor(20ms);
    if (fails)
        throw std::runtime_error("failed");
    co_return 7;
}

} // namespace

TEST(Guarded, PassesTheOutcomeWhileTheOwnerLivesAndOwnerGoneAfter)
{
    struct Case {
        const char *name;
        bool fails;
        bool ownerGoes;
    };
    const Case cases[] = {
        {"value", false, false},
        {"failure", true, false},
        {"value after the owner went", false, true},
        {"failure after the owner went", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto owner = std::make_unique<QObject>();
        QCoro::Task<int> task = guarded(owner.get(), later(c.fails));
        if (c.ownerGoes) {
            // The owner goes before the event loop has run out the 20 ms wait, so both the 7 and
            // the runtime_error have to give way to OwnerGone.
            owner.reset();
            EXPECT_THROW(runTask(std::move(task)), OwnerGone);
        } else if (c.fails) {
            EXPECT_THROW(runTask(std::move(task)), std::runtime_error);
        } else {
            EXPECT_EQ(runTask(std::move(task)), 7);
        }
    }
}
