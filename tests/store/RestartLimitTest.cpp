#include "store/RestartLimit.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace std::chrono_literals;

TEST(RestartLimit, AllowsThreeWithinTheWindowThenRefusesAndStartsAfresh)
{
    const RestartLimit::Clock::time_point start;
    struct Step {
        std::chrono::seconds at;
        bool allowed;
    };
    const Step steps[] = {
        {0s, true},  {10s, true},  {20s, true}, {30s, false}, // a fourth within the minute
        {31s, true}, // the count started afresh after the refusal
        {50s, true}, {91s, true}, // the one at 31 s has left the window
        {92s, true}, {93s, false}, // 50, 91 and 92 are within it
    };
    RestartLimit limit(3, 1min);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.at.count());
        EXPECT_EQ(limit.allow(start + step.at), step.allowed);
    }
}
