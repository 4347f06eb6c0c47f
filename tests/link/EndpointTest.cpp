#include "link/RunnerError.h"

#include <gtest/gtest.h>

TEST(RunnerError, MessageIsTheUserFacingText)
{
    const corvane::RunnerError error(QStringLiteral("Corvane respondió 500."));
    EXPECT_EQ(error.message(), QStringLiteral("Corvane respondió 500."));
    EXPECT_STREQ(error.what(), "Corvane respondió 500.");
}
