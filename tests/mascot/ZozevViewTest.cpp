#include "Render.h"

#include "mascot/AgentFace.h"
#include "mascot/ZozevAvatar.h"
#include "mascot/ZozevDrawing.h"
#include "mascot/ZozevLook.h"
#include "mascot/ZozevMood.h"
#include "mascot/ZozevTime.h"
#include "mascot/ZozevView.h"
#include "platform/Appearance.h"
#include "ui/CorvaneMark.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include "support/Wait.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvane;
using corvane::test::at;
using corvane::test::near;
using corvane::test::shot;

namespace {

int luminance(const QColor &color)
{
    return qGray(color.rgb());
}

void click(QWidget *widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, widget->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

class ZozevViewTest : public ::testing::Test {
protected:
    void SetUp() override { platform::Appearance::shared().apply(false, false); }
    void TearDown() override { platform::Appearance::shared().apply(false, false); }
};

TEST_F(ZozevViewTest, FramesFollowTheirLevel)
{
    EXPECT_EQ(ZozevDrawing::frame(ZozevLevel::full, 96), QSizeF(96, 89.6));
    EXPECT_EQ(ZozevDrawing::frame(ZozevLevel::bust, 40), QSizeF(40, 20));
    EXPECT_EQ(ZozevDrawing::frame(ZozevLevel::chip, 28), QSizeF(28, 28));
    EXPECT_EQ(ZozevDrawing::frame(ZozevLevel::eyes, 20), QSizeF(32, 20));
    EXPECT_EQ(ZozevAvatar({}, 20, ZozevLevel::eyes, ZozevMood::ready).sizeHint(), QSize(32, 20));
}

TEST_F(ZozevViewTest, AShownMascotAsksForFramesUnlessPausedOrMotionIsReduced)
{
    QWidget window;
    auto *mascot = new ZozevView(96, ZozevMood::needs, {}, &window);
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    EXPECT_EQ(mascot->pace(), window.isActiveWindow() ? ZozevPace::smooth : ZozevPace::steady);

    mascot->setPaused(true);
    EXPECT_EQ(mascot->pace(), std::nullopt);
    // A click on a paused mascot changes nothing visible: it stays still.
    click(mascot);
    EXPECT_EQ(mascot->pace(), std::nullopt);
    mascot->setPaused(false);

    platform::Appearance::shared().apply(false, true);
    mascot->setMood(ZozevMood::working);
    EXPECT_EQ(mascot->pace(), std::nullopt);
    window.hide();
    EXPECT_FALSE(ZozevClock::shared().running().has_value());
}

// Counts the paints one widget gets.
class Paints : public QObject {
public:
    explicit Paints(QWidget *widget) { widget->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};

// Hands the region of every paint `widget` gets to `seen`.
class PaintRegions : public QObject {
public:
    PaintRegions(QWidget *widget, std::function<void(const QRegion &)> seen) : m_seen(std::move(seen))
    {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_seen(static_cast<QPaintEvent *>(event)->region());
        return false;
    }

private:
    std::function<void(const QRegion &)> m_seen;
};

// The clock's ticks repaint a mascot only when its frame looks different: a ready avatar between
// the blinks that every avatar shares keeps its face, and a mascot under an opaque widget shows
// nothing until it is uncovered; a working one still shows its bar and glance stepping.
TEST_F(ZozevViewTest, TicksRepaintOnlyFramesThatLookDifferentAndShow)
{
    QWidget window;
    window.resize(320, 200);
    auto *avatar = new ZozevAvatar({}, 28, ZozevLevel::chip, ZozevMood::ready, &window);
    auto *working = new ZozevAvatar({}, 96, ZozevLevel::full, ZozevMood::working, &window);
    working->move(40, 0);
    auto *covered = new ZozevAvatar({}, 96, ZozevLevel::full, ZozevMood::working, &window);
    covered->move(180, 0);
    auto *cover = new QWidget(&window);
    cover->setAutoFillBackground(true);
    cover->setGeometry(160, 0, 160, 200);
    Paints ready(avatar), stepping(working), hidden(covered);
    window.show();
    // Shown and painted once, and the window's activation, which repaints it, past.
    ASSERT_TRUE(waitUntil([&] { return ready.count > 0 && stepping.count > 0; }));
    runPast(std::chrono::milliseconds(200));
    ZozevClock &clock = ZozevClock::shared();
    ASSERT_TRUE(clock.running());
    ASSERT_EQ(hidden.count, 0);

    // Away from the blinks (0.14 s every 4.4 s), ticks close together bring the same face.
    ASSERT_TRUE(waitUntil([] {
        const double phase = std::fmod(zozevSeconds(QDateTime::currentDateTimeUtc()), 4.4);
        return phase > 0.2 && phase < 1.4;
    }));
    // The frame that opened the eyes again is on screen.
    runPast(std::chrono::milliseconds(100));
    ready.count = stepping.count = 0;
    for (int tick = 0; tick < 8; ++tick) {
        clock.tick();
        runQueued();
    }
    // One repaint of the window's own (its activation, late on a loaded machine) may come between.
    EXPECT_LE(ready.count, 1);

    // Over more than one glance (0.35 s) the working faces step.
    for (int tick = 0; tick < 8; ++tick) {
        runPast(std::chrono::milliseconds(60));
        clock.tick();
        runQueued();
    }
    EXPECT_GT(stepping.count, 0);
    EXPECT_EQ(hidden.count, 0);
    cover->hide();
    EXPECT_TRUE(waitUntil([&] { return hidden.count > 0; }));
}

// The mascot stands translucent over the board, its light and the cards, which repaint under
// every pixel it repaints: a tick repaints the pixels where its frame changed, all of them, and
// no more than the rectangle around them.
TEST_F(ZozevViewTest, ATickRepaintsThePixelsItsFrameChanges)
{
    QWidget window;
    window.resize(200, 200);
    auto *mascot = new ZozevView(120, ZozevMood::needs, {}, &window);
    mascot->setQuiet(false);
    mascot->resize(mascot->sizeHint());
    QRegion repainted;
    bool grabbing = false;
    PaintRegions regions(mascot, [&](const QRegion &region) {
        if (!grabbing)
            repainted += region;
    });
    window.show();
    ASSERT_TRUE(waitUntil([&] { return !repainted.isEmpty(); }));
    runPast(std::chrono::milliseconds(200));
    const auto picture = [&] {
        grabbing = true;
        const QImage image = mascot->grab().toImage();
        grabbing = false;
        return image;
    };
    ZozevClock &clock = ZozevClock::shared();
    QImage shown = picture();
    int partly = 0, changed = 0;
    for (int tick = 0; tick < 40; ++tick) {
        // The clock ticks on its own as well: what changed since the last look was repainted since.
        repainted = {};
        runPast(std::chrono::milliseconds(35));
        clock.tick();
        runPast(std::chrono::milliseconds(15));
        const QImage now = picture();
        const QRect differs = Painting::differing(shown, now, now.rect());
        shown = now;
        if (differs.isEmpty())
            continue;
        ++changed;
        EXPECT_TRUE(repainted.contains(differs)) << "a changed pixel was left unpainted at tick " << tick;
        partly += repainted.boundingRect() != mascot->rect();
    }
    ASSERT_GT(changed, 4) << "the stamping mascot moves";
    EXPECT_GT(partly, 0) << "every frame repainted the whole mascot";
}

TEST_F(ZozevViewTest, WithReducedMotionAClickDoesNotHop)
{
    platform::Appearance::shared().apply(false, true);
    ZozevView mascot(96, ZozevMood::ready);
    mascot.resize(mascot.sizeHint());
    click(&mascot);
    QImage image(mascot.size(), QImage::Format_ARGB32_Premultiplied);
    mascot.render(&image);
    const ZozevPose &pose = mascot.life().last();
    EXPECT_EQ(pose.bodyY, 0);
    EXPECT_EQ(pose.headY, 0) << "the still base pose of its mood";
}

TEST_F(ZozevViewTest, AvatarPaces)
{
    struct Row {
        ZozevMood mood;
        bool reduced, active;
        std::optional<ZozevPace> pace;
    };
    const Row table[] = {
        {ZozevMood::working, false, true, ZozevPace::steady}, {ZozevMood::needs, false, true, ZozevPace::steady},
        {ZozevMood::ready, false, true, ZozevPace::slow},     {ZozevMood::stopped, false, true, std::nullopt},
        {ZozevMood::working, false, false, ZozevPace::slow},  {ZozevMood::needs, true, true, std::nullopt},
    };
    for (const Row &row : table)
        EXPECT_EQ(ZozevAvatar::paceFor(row.mood, row.reduced, row.active), row.pace) << int(row.mood);
}

TEST_F(ZozevViewTest, AvatarsBlinkTogetherAndReducedMotionFreezesThem)
{
    const auto open = [](double time, bool reduced) {
        return ZozevAvatar::drawing({}, ZozevLevel::chip, ZozevMood::working, time, reduced).pose.eyesOpen;
    };
    EXPECT_NEAR(open(4.4 * 100 + 0.07, false), 0.12, 1e-6);
    EXPECT_EQ(open(4.4 * 100 + 0.2, false), 1);
    EXPECT_EQ(open(4.4 * 100 + 0.07, true), 1);
    EXPECT_EQ(ZozevAvatar::drawing({}, ZozevLevel::chip, ZozevMood::working, 12.3, true).time, 0);
}

TEST(ZozevFace, IsChosenFromThePoseThenTheMood)
{
    using Kind = ZozevFace::Kind;
    struct Row {
        ZozevMood mood;
        double asleep, happy, gold;
        Kind kind;
    };
    const Row table[] = {
        {ZozevMood::working, 0, 0, 0, Kind::working},
        {ZozevMood::ready, 0, 1, 0, Kind::happy},
        {ZozevMood::stopped, 1, 0, 0, Kind::sleeping},
        {ZozevMood::needs, 0, 0, 0, Kind::asks},
        {ZozevMood::stopped, 0, 0, 0, Kind::awake},
        // Blending from needs to working: the plus sign stays until gold falls to 0.5.
        {ZozevMood::working, 0, 0, 0.6, Kind::asks},
        {ZozevMood::working, 0, 0, 0.5, Kind::working},
    };
    for (const Row &row : table) {
        ZozevDrawing drawing;
        drawing.mood = row.mood;
        drawing.pose.asleep = row.asleep;
        drawing.pose.happy = row.happy;
        drawing.pose.gold = row.gold;
        const ZozevFace face = drawing.face();
        EXPECT_EQ(face.kind, row.kind);
        EXPECT_EQ(face.tone.has_value(), row.kind == Kind::asks);
        EXPECT_EQ(face.dim, row.kind == Kind::sleeping);
    }
}

// The eyes level painted alone, 112 × 60 units at 1 pixel each: LED cells sit on whole units.
QImage eyes(ZozevMood mood, std::optional<QColor> led, double eyesOpen = 1)
{
    ZozevDrawing drawing = ZozevAvatar::drawing({led}, ZozevLevel::eyes, mood, 0, true);
    drawing.pose.eyesOpen = eyesOpen;
    QImage image(112, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    drawing.draw(painter, QSizeF(112, 60));
    return image;
}

TEST(ZozevLeds, ColoursAndClosedEyes)
{
    // Eye centres at (97 − 64, 82 − 52) = (33, 30); a cell of the tall bar sits just above.
    EXPECT_TRUE(near(eyes(ZozevMood::stopped, std::nullopt).pixelColor(33 + 5, 30), QColor(0, 0, 0), 30))
        << "stopped: a low bar, nothing at the centre";
    const QColor cyan = eyes(ZozevMood::working, std::nullopt).pixelColor(33 - 5, 30 + 5);
    EXPECT_TRUE(near(cyan, ZozevDrawing::cyan, 12)) << cyan.name().toStdString();
    const QColor red = eyes(ZozevMood::working, QColor(255, 0, 0)).pixelColor(33 - 5, 30 + 5);
    EXPECT_TRUE(near(red, QColor(255, 0, 0), 12)) << red.name().toStdString();
    // The asking face is gold whatever the agent's colour (pulsing from 100 % at time 0).
    const QColor asks = eyes(ZozevMood::needs, QColor(255, 0, 0)).pixelColor(33 + 4, 30 + 4);
    EXPECT_TRUE(near(asks, ZozevDrawing::gold, 12)) << asks.name().toStdString();
    // Shut eyes keep 12 % of their height: never invisible.
    const QImage shut = eyes(ZozevMood::ready, std::nullopt, 0);
    int lit = 0;
    for (int x = 0; x < shut.width(); ++x)
        lit += luminance(shut.pixelColor(x, 30)) > 60;
    EXPECT_GT(lit, 10);
}

// An agent's face on cards and rows is the mascot of its status's mood, held still: a ready
// agent smiles, a stopped one sleeps and a waiting one asks.
TEST(AgentFaceTest, IsTheStillAvatarOfItsStatusesMood)
{
    const auto painted = [](const std::function<void(QPainter &)> &paint) {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(painter);
        return image;
    };
    for (const Status status : {Status::working, Status::ready, Status::needsYou, Status::stopped}) {
        Agent agent;
        agent.status = status;
        agent.color = QStringLiteral("#ff0000");
        for (const ZozevLevel level : {ZozevLevel::eyes, ZozevLevel::chip, ZozevLevel::bust}) {
            const QImage face = painted(
                [&](QPainter &p) { AgentFace::paint(p, QRectF(0, 0, 64, 64), agent, level, false); });
            const QImage avatar = painted([&](QPainter &p) {
                const QSizeF size = ZozevDrawing::frame(level, 64);
                p.translate(32 - size.width() / 2, 32 - size.height() / 2);
                ZozevAvatar::drawing(ZozevLook::of(agent), level, moodFor(status), 0, true).draw(p, size);
            });
            EXPECT_TRUE(face == avatar) << label(status).toStdString() << ", level " << int(level);
        }
    }
}

class Contrast : public ::testing::TestWithParam<bool> {
protected:
    bool dark() const { return GetParam(); }
};

// The mascot and the brand mark stand out from the page in both looks.
TEST_P(Contrast, MascotAndBrandMarkStandOutFromThePage)
{
    const int page = luminance(BUI::window.resolve(dark()));
    ZozevAvatar mascot({}, 150, ZozevLevel::full, ZozevMood::ready);
    const QImage image = shot(&mascot, dark(), QStringLiteral("contrast-mascot"));
    // The left leg (x 40…112, y 150…216 units; 0.5 pt per unit) and its lit edge.
    const int leg = luminance(at(image, (76 + 30) * 0.5, (200 + 30) * 0.5));
    const int edge = luminance(at(image, (40 + 30) * 0.5 + 0.25, (180 + 30) * 0.5));
    EXPECT_GT(std::max(std::abs(leg - page), std::abs(edge - page)), 40) << leg << " " << edge << " " << page;

    CorvaneMark mark(100);
    const QImage brand = shot(&mark, dark(), QStringLiteral("contrast-brand-mark"));
    EXPECT_GT(std::abs(luminance(at(brand, 20, 30)) - page), 100);
}

INSTANTIATE_TEST_SUITE_P(Looks, Contrast, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "dark" : "light"; });

TEST(ZozevTray, RowPicturesAreSmallChips)
{
    const QImage chip = ZozevAvatar::image({}, 16, ZozevLevel::chip, ZozevMood::needs, false, 2);
    EXPECT_EQ(chip.size(), QSize(32, 32));
    EXPECT_GT(chip.pixelColor(16, 14).alpha(), 200) << "the head tile fills the middle";
    EXPECT_EQ(chip.pixelColor(0, 31).alpha(), 0);
}

} // namespace
