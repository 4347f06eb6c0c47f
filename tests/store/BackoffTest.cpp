/*
 * Checks that waits double from the first to the longest, 32 s being cut to 30 s, until reset.
 */
#include "store/Backoff.h"

#include <gtest/gtest.h>

using namespace corvane;
using namespace std::chrono_literals;

TEST(Backoff, DoublesUpToTheLongestAndStartsAgainWhenReset)
{
    Backoff backoff(2s, 30s);
    for (const auto expected : {2s, 4s, 8s, 16s, 30s, 30s})
        EXPECT_EQ(backoff.next(), expected);
    backoff.reset();
    EXPECT_EQ(backoff.next(), 2s);
    EXPECT_EQ(backoff.next(), 4s);
}
