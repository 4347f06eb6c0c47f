/*
 * Checks how free card sizes relate to the three presets, and how presets and lanes are read from
 * stored raw values. Two different matches are covered: nearest gives a preset size for whatever
 * it is handed, while presetOf accepts a size just when it practically equals a preset. Raw values
 * that don't match give no value instead of a default.
 */
#include "CardSize.h"
#include "BoardCard.h"
#include "BoardKitPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

using boardkit::BoardCard;
using boardkit::CardSize;
using boardkit::Size;
using Preset = CardSize::Preset;

// Distance is the sum of the absolute logarithms of the width and height ratios. For 600 by 400
// against 720 by 456 that is ln 1.2 + ln 1.14 = 0.313. Sides below 1 are raised to 1 first, as a
// logarithm needs a positive number.
TEST(CardSize, NearestPresetIsMeasuredInScale)
{
    const struct {
        Size size;
        Size nearest;
    } cases[] = {
        {{0, 0}, CardSize::ficha}, // both sides count as 1
        {{-50, -10}, CardSize::ficha},    {{600, 400}, CardSize::normal}, // 0.313 against 0.446 for the compact size
        {{1008, 768}, CardSize::amplia},  {{600, 432}, CardSize::normal}, {{360, 80}, CardSize::ficha},
        {{480, 320}, CardSize::ficha},    {{720, 456}, CardSize::normal}, {{960, 640}, CardSize::amplia},
        {{5000, 5000}, CardSize::amplia},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CardSize::nearest(c.size), c.nearest) << c.size.width << " × " << c.size.height;
}

// The middle is about 587.9 by 382.0, at a distance of about 0.380 from both presets.
TEST(CardSize, EqualDistanceGoesToTheSmallerPreset)
{
    // The geometric middle between two presets is equally far from both.
    const Size middle{std::sqrt(480.0 * 720.0), std::sqrt(320.0 * 456.0)};
    EXPECT_EQ(CardSize::nearest(middle), CardSize::ficha);
    // A hundredth of a point more width is enough to tip the choice, so the tie rule covers
    // nothing beyond the tie itself.
    EXPECT_EQ(CardSize::nearest({middle.width + 0.01, middle.height}), CardSize::normal);
}

// Both sides must be within the tolerance: 960.9 by 639.1 is off by 0.9 twice and matches, but 720
// by 457 fails on its height alone.
TEST(CardSize, PresetOfASizeAllowsLessThanOnePoint)
{
    const struct {
        Size size;
        std::optional<Preset> preset;
    } cases[] = {
        {{480, 320}, Preset::compact},  {{720.5, 455.5}, Preset::normal},
        {{960.9, 639.1}, Preset::wide}, {{721, 456}, std::nullopt}, // exactly one point off is no match
        {{720, 457}, std::nullopt},     {{360, 80}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CardSize::presetOf(c.size), c.preset) << c.size.width << " × " << c.size.height;
}

// allPresets and presets are parallel arrays, so an entry added or moved in one must be added or
// moved in the other.
TEST(CardSize, PresetsRoundTripThroughTheirRawValuesInOrder)
{
    ASSERT_EQ(CardSize::allPresets.size(), CardSize::presets.size());
    for (std::size_t i = 0; i < CardSize::allPresets.size(); ++i) {
        const Preset preset = CardSize::allPresets[i];
        EXPECT_EQ(CardSize::presetNamed(CardSize::rawValue(preset)), preset);
        EXPECT_EQ(CardSize::size(preset), CardSize::presets[i]);
    }
    // The round trip would still pass if a raw value were renamed on both sides, so one literal is
    // pinned here.
    EXPECT_EQ(CardSize::rawValue(Preset::wide), "wide");
    // Matching is exact: case and trailing spaces count, and the name of a size constant is not a
    // raw value.
    for (const char *text : {"Normal", "", "wide ", "amplia"})
        EXPECT_EQ(CardSize::presetNamed(text), std::nullopt) << text;
}

// Checks both ends of the accepted range, 0 to 3, and the first number outside at either end.
TEST(BoardCard, LanesFromRawValues)
{
    EXPECT_EQ(BoardCard::laneFromRaw(0), BoardCard::Lane::needsYou);
    EXPECT_EQ(BoardCard::laneFromRaw(3), BoardCard::Lane::stopped);
    EXPECT_EQ(BoardCard::laneFromRaw(4), std::nullopt);
    EXPECT_EQ(BoardCard::laneFromRaw(-1), std::nullopt);
}
