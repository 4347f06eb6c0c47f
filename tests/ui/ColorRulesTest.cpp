/*
 * Pins the rules that turn texts and settings into colours, motion and light or dark. Hex parsing,
 * accent tones and the easing curve are checked as plain functions; the rest goes through shared
 * objects that outlive a test. The preferences fixture therefore points the shared settings at a
 * fresh file and resets the desktop appearance, and its aliases give several suites that same
 * set-up. Tests that write a setting read the result straight back, so changes have to take effect
 * within the call.
 */
#include "platform/Appearance.h"
#include "platform/Defaults.h"
#include "support/CaseName.h"
#include "ui/Accent.h"
#include "ui/AccentState.h"
#include "ui/HexColor.h"
#include "ui/Look.h"
#include "ui/Motion.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QStyle>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace corvane;
using platform::Defaults;

namespace {

// QColor::name() gives lower case, so this raises it to match the tables. The alpha is dropped,
// which is why tests that care about it check it separately.
QString hex(const QColor &color)
{
    return color.name(QColor::HexRgb).toUpper();
}

struct HexCase {
    const char *text;
    const char *expected; // nullptr: no colour
};

class HexColorTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexColorTest, ReadsTheRunnersColourTexts)
{
    const auto color = colorFromHex(QString::fromUtf8(GetParam().text));
    if (!GetParam().expected) {
        // The message is built only when the check fails, and then the optional holds a colour, so
        // the dereference is valid.
        EXPECT_FALSE(color.has_value()) << hex(*color).toStdString();
        return;
    }
    ASSERT_TRUE(color.has_value());
    EXPECT_EQ(hex(*color), QString::fromUtf8(GetParam().expected));
    // A leading alpha byte in the text has no effect: "80FF0000" still comes out fully opaque.
    EXPECT_EQ(color->alpha(), 255);
}

// Marks are stripped at both ends but not in the middle, and spaces are not stripped. The rest is
// read as one number: "FFF" is 0x000FFF, not a doubled short form, and eight digits lose their top
// byte. The limit is 32 bits, not a digit count, so "0FFFFFFFF" passes and "1FFFFFFFF" fails. A
// minus sign is accepted for zero but not for -1.
INSTANTIATE_TEST_SUITE_P(Table, HexColorTest,
                         ::testing::Values(HexCase{"#4A6CF0", "#4A6CF0"}, HexCase{"4A6CF0", "#4A6CF0"},
                                           HexCase{"4a6cf0", "#4A6CF0"}, HexCase{"##4A6CF0#", "#4A6CF0"},
                                           HexCase{" #4A6CF0", nullptr}, HexCase{"", nullptr}, HexCase{"#", nullptr},
                                           HexCase{"4A6CG0", nullptr}, HexCase{"4A#6CF0", nullptr},
                                           HexCase{"FFF", "#000FFF"}, HexCase{"80FF0000", "#FF0000"},
                                           HexCase{"1FFFFFFFF", nullptr}, HexCase{"0FFFFFFFF", "#FFFFFF"},
                                           HexCase{"+4A6CF0", "#4A6CF0"}, HexCase{"-000000", "#000000"},
                                           HexCase{"-1", nullptr}, HexCase{"+", nullptr}, HexCase{"١٢٣", nullptr}),
                         [](const auto &info) { return test::caseName("c", info.index, " ", info.param.text); });

TEST(AccentTones, MatchTheTable)
{
    struct Row {
        Accent accent;
        const char *c500, *c600, *button, *deep, *inkLight, *inkDark, *fillTop, *fillBottom;
    };
    // Rainbow has the same tones as purple. The fill is not always built from the button tone:
    // pink starts its fill at c600, while green, orange and teal start theirs at the button
    // colour.
    const Row rows[] = {
        {Accent::rainbow, "#8B5CF6", "#7C3AED", "#7C3AED", "#6D28D9", "#6D28D9", "#A78BFA", "#7C3AED", "#6D28D9"},
        {Accent::blue, "#2B7FFF", "#155DFC", "#155DFC", "#1447E6", "#1447E6", "#51A2FF", "#155DFC", "#1447E6"},
        {Accent::purple, "#8B5CF6", "#7C3AED", "#7C3AED", "#6D28D9", "#6D28D9", "#A78BFA", "#7C3AED", "#6D28D9"},
        {Accent::pink, "#EC4899", "#DB2777", "#BE185D", "#9D174D", "#9D174D", "#F472B6", "#DB2777", "#BE185D"},
        {Accent::green, "#22C55E", "#16A34A", "#15803D", "#166534", "#166534", "#4ADE80", "#15803D", "#166534"},
        {Accent::orange, "#F97316", "#EA580C", "#C2410C", "#9A3412", "#9A3412", "#FB923C", "#C2410C", "#9A3412"},
        {Accent::teal, "#14B8A6", "#0D9488", "#0F766E", "#115E59", "#115E59", "#2DD4BF", "#0F766E", "#115E59"},
    };
    for (const Row &row : rows) {
        // Adds the accent's name to failures in this pass, since the checks below print only two
        // hex texts.
        SCOPED_TRACE(rawValue(row.accent).toStdString());
        const AccentTones t = tones(row.accent);
        EXPECT_EQ(hex(t.c500), row.c500);
        EXPECT_EQ(hex(t.c600), row.c600);
        EXPECT_EQ(hex(t.button), row.button);
        EXPECT_EQ(hex(t.deep), row.deep);
        EXPECT_EQ(hex(t.ink.resolve(false)), row.inkLight);
        EXPECT_EQ(hex(t.ink.resolve(true)), row.inkDark);
        EXPECT_EQ(hex(t.fillTop), row.fillTop);
        EXPECT_EQ(hex(t.fillBottom), row.fillBottom);
    }
}

TEST(AccentNames, RoundTripExactlyAndKeepTheirOrder)
{
    QStringList raws;
    for (const Accent accent : allAccents) {
        raws << rawValue(accent);
        EXPECT_EQ(accentFromRaw(rawValue(accent)), accent);
    }
    // These raw names are what the "accent" setting stores, so renaming one would make saved
    // choices unreadable. The display name, such as "Turquesa", is separate and is not accepted as
    // a stored value.
    EXPECT_EQ(raws.join(u','), QStringLiteral("rainbow,blue,purple,pink,green,orange,teal"));
    EXPECT_EQ(accentName(Accent::teal), QStringLiteral("Turquesa"));
    EXPECT_FALSE(accentFromRaw(u"Teal").has_value());
}

// Each test gets an empty preferences file of its own.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test writes settings
        // without a file of its own.
        ASSERT_TRUE(m_dir.isValid());
        Defaults::shared().useFile(m_dir.filePath(QStringLiteral("defaults.ini")));
        platform::Appearance::shared().apply(false, false);
    }
    void TearDown() override { platform::Appearance::shared().apply(false, false); }

    // Has to live as long as the fixture, because the shared settings keep using the file inside
    // it during the test.
    QTemporaryDir m_dir;
};

using AccentPreference = PreferencesTest;

TEST_F(AccentPreference, AnythingButACaseNameIsBlue)
{
    // Nothing is stored yet, so this is the default for a missing setting; the loop then covers
    // settings that are present but unknown. "teal " shows that stored text is not trimmed.
    EXPECT_EQ(currentAccent(), Accent::blue);
    for (const char *stored : {"", "Teal", "Turquesa", "TEAL", "teal "}) {
        Defaults::shared().setString(QStringLiteral("accent"), QString::fromUtf8(stored));
        EXPECT_EQ(currentAccent(), Accent::blue) << stored;
    }
    Defaults::shared().setString(QStringLiteral("accent"), QStringLiteral("teal"));
    EXPECT_EQ(currentAccent(), Accent::teal);
}

TEST_F(AccentPreference, TheSharedStateFollowsAndTellsOnlyRealChanges)
{
    // The shared state may still hold an accent from an earlier test, so a known value is written
    // before anything is counted.
    Defaults::shared().setString(QStringLiteral("accent"), QStringLiteral("blue"));
    AccentState &state = AccentState::shared();
    ASSERT_EQ(state.accent(), Accent::blue);
    EXPECT_EQ(hex(Theme::ring()), QStringLiteral("#2B7FFF"));

    int redraws = 0;
    // The first function reads what is to be watched and the second counts the notices. Writing
    // the same accent again, or changing an unrelated setting, must not cause one.
    auto recording = track([&] { (void)state.accent(); }, [&] { ++redraws; });
    Defaults::shared().setString(QStringLiteral("accent"), QStringLiteral("blue"));
    Defaults::shared().setString(QStringLiteral("tileLook"), QStringLiteral("dark"));
    EXPECT_EQ(redraws, 0);

    // The count is checked with no event loop in between, so the notice has to arrive during
    // setString().
    Defaults::shared().setString(QStringLiteral("accent"), QStringLiteral("teal"));
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(state.accent(), Accent::teal);
    EXPECT_EQ(hex(Theme::ring()), QStringLiteral("#14B8A6"));
}

using MotionRule = PreferencesTest;

TEST_F(MotionRule, ReducedByTheDesktopOrByTheExactSettingNone)
{
    struct Case {
        bool desktop;
        const char *visualMotion; // nullptr: not set
        bool reduced;
    };
    const Case cases[] = {{false, nullptr, false}, {false, "calm", false}, {false, "None", false},
                          {false, "none", true},   {true, nullptr, true},  {true, "calm", true}};
    // The cases share one settings file, so a case without a value has to remove the key.
    // Otherwise the fifth would still read "none" from the fourth and would pass even if the
    // desktop's wish were ignored.
    for (const Case &c : cases) {
        platform::Appearance::shared().apply(false, c.desktop);
        if (c.visualMotion)
            Defaults::shared().setString(QStringLiteral("visualMotion"), QString::fromUtf8(c.visualMotion));
        else
            Defaults::shared().remove(QStringLiteral("visualMotion"));
        EXPECT_EQ(Motion::reduced(), c.reduced) << c.desktop << " " << (c.visualMotion ? c.visualMotion : "-");
        // With reduced motion a pressed control keeps its full size instead of shrinking to 97
        // percent.
        EXPECT_EQ(Motion::pressedScale(), c.reduced ? 1.0 : 0.97);
    }
}

TEST(MotionCurve, IsTheSharedEaseOut)
{
    const QEasingCurve curve = Motion::easeOut();
    EXPECT_NEAR(curve.valueForProgress(0), 0, 1e-6);
    EXPECT_NEAR(curve.valueForProgress(1), 1, 1e-6);
    // A strong ease-out: three quarters of the way there by a quarter of the time.
    EXPECT_GT(curve.valueForProgress(0.25), 0.75);
    // A curve that jumped straight to its end would pass the check above, so this one asks that it
    // is still rising between a tenth and a quarter of the time.
    EXPECT_LT(curve.valueForProgress(0.1), curve.valueForProgress(0.25));
}

using TileLookSetting = PreferencesTest;

TEST_F(TileLookSetting, OnlyExactLightOrDarkFixTheCards)
{
    // With no setting stored, the cards are not fixed to either look; "auto" and the wrongly cased
    // "Light" give the same result below.
    EXPECT_FALSE(TileLook::appearance().has_value());
    const std::pair<const char *, std::optional<TileLook::Appearance>> cases[] = {
        {"auto", std::nullopt},
        {"Light", std::nullopt},
        {"light", TileLook::Appearance::light},
        {"dark", TileLook::Appearance::dark}};
    for (const auto &[stored, expected] : cases) {
        Defaults::shared().setString(QStringLiteral("tileLook"), QString::fromUtf8(stored));
        EXPECT_EQ(TileLook::appearance(), expected) << stored;
    }
}

TEST(Palettes, AdaptiveColoursFollowThePalette)
{
    EXPECT_FALSE(isDark(lightPalette()));
    EXPECT_TRUE(isDark(darkPalette()));
    // An adaptive colour does not know the palette: the caller turns the palette into a flag with
    // isDark() and resolves with that.
    EXPECT_EQ(hex(BUI::sheet.resolve(isDark(darkPalette()))), QStringLiteral("#171717"));
    EXPECT_EQ(hex(BUI::sheet.resolve(isDark(lightPalette()))), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(hex(tones(Accent::teal).ink.resolve(isDark(darkPalette()))), QStringLiteral("#2DD4BF"));
    EXPECT_NEAR(Theme::dot.resolve(false).alphaF(), 0.10, 0.01);
    EXPECT_EQ(Theme::ansi[3], 0xFFC24Bu);
}

} // namespace

namespace {

using LookTest = PreferencesTest;

TEST_F(LookTest, ChoicesFixOrFollowTheDesktop)
{
    EXPECT_EQ(Look::choiceFrom(u"light"), Look::Choice::light);
    EXPECT_EQ(Look::choiceFrom(u"dark"), Look::Choice::dark);
    for (const char *other : {"system", "", "Dark", "LIGHT"})
        EXPECT_EQ(Look::choiceFrom(QString::fromUtf8(other)), Look::Choice::system) << other;

    Look &look = Look::shared();
    // The fixture has just set a light desktop, so following the system means light here.
    look.apply(Look::Choice::system);
    EXPECT_FALSE(look.dark());
    // The look is not applied again, so the change has to reach it, and the application palette,
    // through the desktop's own notice.
    platform::Appearance::shared().apply(true, false);
    EXPECT_TRUE(look.dark()) << "system follows the desktop live";
    EXPECT_TRUE(isDark(QApplication::palette()));
    EXPECT_EQ(QApplication::style()->name(), QStringLiteral("fusion"));

    look.apply(Look::Choice::light);
    EXPECT_FALSE(look.dark());
    // The desktop is already dark at this point. Going to light first makes the second call a real
    // change, which the fixed choice then has to ignore.
    platform::Appearance::shared().apply(false, false);
    platform::Appearance::shared().apply(true, false);
    EXPECT_FALSE(look.dark()) << "a fixed choice ignores the desktop";

    // The highlight has to follow the accent while the light choice stays fixed: changing the
    // accent updates the palette without another apply().
    AccentState::shared().setAccent(Accent::teal);
    EXPECT_EQ(QApplication::palette().color(QPalette::Highlight), tones(Accent::teal).button);
    // The accent, the look and the application palette are shared by the whole process, so they
    // are put back for the tests that follow.
    AccentState::shared().setAccent(Accent::blue);
    look.apply(Look::Choice::system);
}

} // namespace
