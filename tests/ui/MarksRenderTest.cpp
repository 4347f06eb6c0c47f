/*
 * Renders the small painted marks, badges, lights and the board's background, and compares the
 * colours at chosen points with the palette they should come from. The MarksTest cases run once in
 * light and once in dark, while the plain tests cover rules that need no appearance: path scaling,
 * id matching, pace and pulse. The background is also painted onto a counting device to see how it
 * is drawn. The status light widget test works through the shared appearance, accent and clock, so
 * it sets them before it looks at anything.
 */
#include "CountingDevice.h"
#include "Render.h"

#include "platform/Appearance.h"
#include "ui/AccentState.h"
#include "ui/AccountBadge.h"
#include "ui/BoardBackground.h"
#include "ui/CorvaneMark.h"
#include "ui/ProviderLogo.h"
#include "ui/StatusLight.h"
#include "ui/Theme.h"
#include "ui/ZozevClock.h"

#include <QPainter>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::at;
using corvane::test::near;
using corvane::test::shot;

namespace {

// The parameter is the appearance, true for dark. It is passed to shot() and to resolve() alike,
// so a render is compared with the palette of its own appearance.
class MarksTest : public ::testing::TestWithParam<bool> {
protected:
    bool dark() const { return GetParam(); }
};

TEST_P(MarksTest, BrandMarkEyesAreHolesAndOnlyTheRightFootIsLit)
{
    CorvaneMark mark(100, QColor(40, 40, 40), QColor(255, 194, 75));
    const QImage image = shot(&mark, dark(), QStringLiteral("brand-mark"));
    // The image's ground shows through both eyes.
    const QColor ground0 = BUI::window.resolve(dark());
    EXPECT_TRUE(near(at(image, 38.75, 31), ground0));
    EXPECT_TRUE(near(at(image, 61.25, 31), ground0));
    // The first colour given covers the body and the left foot at x 25; the second may appear on
    // the right foot at x 75, the same distance from the middle.
    EXPECT_TRUE(near(at(image, 20, 30), QColor(40, 40, 40)));
    EXPECT_TRUE(near(at(image, 25, 80), QColor(40, 40, 40)));
    EXPECT_TRUE(near(at(image, 75, 80), QColor(255, 194, 75)));
}

TEST(BrandMark, TemplateImageHasTheSizesAndTheAwakeDot)
{
    const QImage plain = markTemplateImage(18, false);
    // The size is given in points and the image has two pixels for each: 18 points give 36 pixels.
    // The awake image is 6 pixels, or 3 points, wider to make room for the dot.
    EXPECT_EQ(plain.size(), QSize(36, 36));
    const QImage awake = markTemplateImage(18, true);
    EXPECT_EQ(awake.size(), QSize(42, 36));
    awake.save(QStringLiteral(CORVANE_SCREENS_DIR) + QStringLiteral("/tray-awake.png"));
    // Dot centre (16.5, 13.5 pt) black; the ring around it clear, cut into the mark.
    EXPECT_EQ(awake.pixelColor(33, 27).alpha(), 255);
    // black() is the CMYK black part of the colour, so 255 means pure black, not a missing
    // channel.
    EXPECT_EQ(awake.pixelColor(33, 27).black(), 255);
    // The dot's centre is at pixel 33, and 33 - 7.5 = 25.5 is cut to 25. That is the pixel checked
    // in the plain image below, so the two lines show that the ring removes part of the mark which
    // is otherwise solid.
    EXPECT_EQ(awake.pixelColor(int(2 * 16.5 - 7.5), 27).alpha(), 0) << "the clear ring";
    EXPECT_EQ(plain.pixelColor(25, 27).alpha(), 255) << "without the dot the foot is solid there";
}

TEST_P(MarksTest, AccountBadgeShowsTheUpperCasedInitialOnItsColour)
{
    Account account;
    account.label = QStringLiteral("équipe");
    account.color = QStringLiteral("#16A34A");
    AccountBadge badge(account, 28);
    const QImage image = shot(&badge, dark(), QStringLiteral("account-badge"));
    // The accented first letter shows that upper-casing reaches beyond ASCII.
    EXPECT_EQ(badge.letter(), QStringLiteral("É"));
    EXPECT_EQ(badge.color(), QColor(0x16, 0xA3, 0x4A));
    // The point lies 2 points above the badge's lower edge, away from the letter in the middle, so
    // it shows the ground colour.
    EXPECT_TRUE(near(at(image, 14, 26), QColor(0x16, 0xA3, 0x4A), 12));
    EXPECT_EQ(badge.accessibleName(), QStringLiteral("équipe"));

    // Without an account the badge has no letter and no name, and falls back to a neutral grey.
    AccountBadge none(std::nullopt, 28);
    shot(&none, dark(), QStringLiteral("account-badge-none"));
    EXPECT_TRUE(none.letter().isEmpty());
    EXPECT_EQ(none.color(), QColor(142, 142, 147));
    EXPECT_TRUE(none.accessibleName().isEmpty());

    // A colour string that does not parse ends in the same grey as no account, rather than in an
    // invalid colour.
    account.color = QStringLiteral("no es un color");
    EXPECT_EQ(AccountBadge(account, 28).color(), QColor(142, 142, 147));
}

TEST_P(MarksTest, BoardBackgroundGlowsDifferInLightAndDark)
{
    BoardBackground background;
    background.resize(400, 260);
    const QImage image = shot(&background, dark(), QStringLiteral("board-background"));
    const QColor board = Theme::board.resolve(dark());
    const QColor topLeft = at(image, 40, 2);
    const QColor middle = at(image, 200, 130);
    if (dark()) {
        EXPECT_GT(topLeft.blue(), board.blue() + 15) << "the deep blue glow of the dark board";
    } else {
        // Light: only the pale glow, which lifts blue less than red drops.
        EXPECT_LE(topLeft.red(), board.red());
    }
    // The middle gets a wide tolerance, since it need only stay close to the board's colour, not
    // equal it.
    EXPECT_TRUE(near(middle, board, 40));
}

TEST(BoardBackground, PaintedAgainItIsCopiedFromOneKeptPicture)
{
    BoardBackground background;
    background.resize(400, 260);
    test::CountingDevice device(background.size());
    for (int paint = 0; paint < 2; ++paint) {
        device.reset();
        // Even the first paint must reach the device as a single picture, so shapes may not be
        // drawn on it directly.
        background.render(&device);
        EXPECT_EQ(device.counts().shapes, 0) << "paint " << paint;
        EXPECT_EQ(device.counts().pictures, 1) << "paint " << paint;
    }
    // A repaint of the band around a card copies each of its rectangles on its own.
    device.reset();
    // The outer rectangle minus the inner leaves a frame 20 wide on every side, which QRegion
    // holds as four rectangles: top, left, right and bottom. Hence four pictures, none of them
    // drawn through a clip of several rectangles.
    background.render(&device, QPoint(), QRegion(40, 30, 300, 200) - QRegion(60, 50, 260, 160));
    EXPECT_EQ(device.counts().pictures, 4);
    EXPECT_EQ(device.counts().picturesThroughManyRects, 0);
}

TEST_P(MarksTest, ProviderMarksFillTheirSquares)
{
    for (const bool codex : {false, true}) {
        ProviderLogo logo(codex, 48, true);
        logo.resize(48, 48);
        const QImage image = shot(&logo, dark(), codex ? QStringLiteral("logo-codex") : QStringLiteral("logo-claude"));
        EXPECT_EQ(logo.accessibleName(), codex ? QStringLiteral("Codex") : QStringLiteral("Claude"));
        if (!codex) {
            EXPECT_TRUE(near(at(image, 24, 24), ProviderLogo::claudeOrange(), 10));
        }
    }
    KindMark shell(Agent::Kind::shell, 40);
    shot(&shell, dark(), QStringLiteral("kind-shell"));
    KindMark codex(Agent::Kind::codex, 40);
    shot(&codex, dark(), QStringLiteral("kind-codex"));
    EXPECT_EQ(shell.accessibleName(), QStringLiteral("Claude Code"));
    EXPECT_EQ(codex.accessibleName(), QStringLiteral("Codex"));

    CliLogo aider(QStringLiteral("aider"), 24);
    const QImage tile = shot(&aider, dark(), QStringLiteral("cli-aider"));
    // The point sits at the left edge, halfway down the 24-point tile, to read its ground rather
    // than its letters.
    EXPECT_TRUE(near(at(tile, 2, 12), QColor::fromRgbF(0.16, 0.62, 0.42), 4));
    // Ids match by exact case, so this one has no mark. It exercises the drawing of an unknown id,
    // whose pixels are not checked.
    CliLogo unknown(QStringLiteral("Aider"), 24);
    shot(&unknown, dark(), QStringLiteral("cli-unknown"));
}

INSTANTIATE_TEST_SUITE_P(LightAndDark, MarksTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "dark" : "light"; });

TEST(Grid24, ScalesByTheShorterSideAndKeepsToTheTopLeft)
{
    const Grid24 square{[](QPainterPath &path) { path.addRect(0, 0, 24, 24); }};
    EXPECT_EQ(square.path(QRectF(0, 0, 20, 20)).boundingRect(), QRectF(0, 0, 20, 20));
    // The shorter side, 20, sets the scale to 20 / 24, so the 24-unit square becomes 20 by 20 at
    // (10, 5) and the right half of the rectangle stays empty.
    EXPECT_EQ(square.path(QRectF(10, 5, 40, 20)).boundingRect(), QRectF(10, 5, 20, 20));
    // The marks themselves stay inside their grid.
    for (const Grid24 *mark : {&ProviderLogo::claude(), &ProviderLogo::openAI()}) {
        const QRectF bounds = mark->path(QRectF(0, 0, 20, 20)).boundingRect();
        EXPECT_TRUE(QRectF(0, 0, 20, 20).contains(bounds)) << bounds.width();
        // Being inside the grid is not enough, as an empty or shrunken path would be too; the mark
        // must also span more than three quarters of the width.
        EXPECT_GT(bounds.width(), 15);
    }
}

TEST(CliLogoMarks, MatchIdsExactly)
{
    const auto aider = CliLogo::mark(QStringLiteral("aider"));
    // Stops the test here if there is no mark, since the next line dereferences it.
    ASSERT_TRUE(aider.has_value());
    EXPECT_EQ(aider->letters, QStringLiteral("Ai"));
    EXPECT_FALSE(CliLogo::mark(QStringLiteral("Aider")).has_value());
    EXPECT_FALSE(CliLogo::mark(QString()).has_value());
    EXPECT_EQ(CliLogo::mark(QStringLiteral("opencode"))->letters, QStringLiteral("OC"));
}

TEST(StatusLightRules, PaceByStatusMotionAndWindow)
{
    struct Case {
        Status status;
        bool reduced, active;
        std::optional<ZozevPace> pace;
    };
    // For needsYou the active window decides the pace: smooth when active, steady when not.
    // Reduced motion removes the pace from needsYou and working even in an active window, and the
    // last four statuses have none although motion is allowed.
    const Case cases[] = {
        {Status::working, false, true, ZozevPace::steady},  {Status::starting, false, false, ZozevPace::steady},
        {Status::needsYou, false, true, ZozevPace::smooth}, {Status::needsYou, false, false, ZozevPace::steady},
        {Status::needsYou, true, true, std::nullopt},       {Status::working, true, true, std::nullopt},
        {Status::ready, false, true, std::nullopt},         {Status::error, false, true, std::nullopt},
        {Status::unknown, false, true, std::nullopt},       {Status::stopped, false, true, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StatusLight::paceFor(c.status, c.reduced, c.active), c.pace)
            << label(c.status).toStdString() << c.reduced << c.active;
}

TEST(StatusLightRules, PulseEasesOutOverA1Point3SecondCycle)
{
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    // With t as the part of the 1.3-second cycle gone by, the values follow 1 - (1 - t)³: 0.65 s
    // is t = 0.5, giving 1 - 0.125, and 13.325 s is ten full cycles plus t = 0.25, giving 1 -
    // 0.421875. At 1.3 s the pulse starts again from 0.
    const std::pair<double, double> cases[] = {{0, 0}, {0.65, 1 - 0.125}, {1.3, 0}, {13.0 + 0.325, 1 - 0.421875}};
    for (const auto &[seconds, p] : cases)
        EXPECT_NEAR(StatusLight::pulse(reference.addMSecs(qint64(seconds * 1000))), p, 1e-6) << seconds;
    // Any two lights read the same clock date, so they pulse in unison.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_EQ(StatusLight::pulse(now), StatusLight::pulse(now));
}

TEST(StatusLightWidget, StillLightsNeverRunTheClockAndBusyOnesFollowTheAccent)
{
    // These shared objects outlive a single test, so their state is set here instead of being
    // taken from whatever ran before.
    platform::Appearance::shared().apply(false, false);
    AccentState::shared().setAccent(Accent::blue);
    ZozevClock &clock = ZozevClock::shared();
    clock.setSeen(true);
    {
        // The inner block destroys this light before the busy one is shown, so the pace read later
        // comes from the busy one alone.
        StatusLight ready(Status::ready);
        ready.show();
        EXPECT_FALSE(clock.running().has_value());
        EXPECT_EQ(ready.accessibleName(), QStringLiteral("Listo"));
        const QImage image = shot(&ready, false, QStringLiteral("light-ready"));
        EXPECT_TRUE(near(at(image, 10, 10), Theme::ready.resolve(false)));
    }
    StatusLight working(Status::working);
    working.show();
    EXPECT_EQ(clock.running(), ZozevPace::steady);
    const QImage blue = shot(&working, true, QStringLiteral("light-working"));
    EXPECT_TRUE(near(at(blue, 10, 10), tones(Accent::blue).ink.resolve(true)));
    // The widget itself is not told of the change; its next render must pick up the new accent
    // from the shared state.
    AccentState::shared().setAccent(Accent::teal);
    const QImage teal = shot(&working, true, QStringLiteral("light-working-teal"));
    EXPECT_TRUE(near(at(teal, 10, 10), tones(Accent::teal).ink.resolve(true)));
    // Leaving a busy status must give up the clock at once, while the light is still shown.
    working.setStatus(Status::unknown);
    EXPECT_FALSE(clock.running().has_value());
    EXPECT_EQ(working.accessibleName(), QStringLiteral("Sin estado"));
    // Puts the shared accent back, so that later tests do not inherit teal.
    AccentState::shared().setAccent(Accent::blue);
}

} // namespace
