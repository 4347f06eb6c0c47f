#include "NoticeText.h"

#include <gtest/gtest.h>

using boardkit::NoticeText;

TEST(NoticeText, EmptyTextHasNoSummary)
{
    EXPECT_EQ(NoticeText::summary(std::nullopt, 80), (NoticeText::Summary{}));
}
