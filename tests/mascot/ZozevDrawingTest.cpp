#include "Render.h"

#include "mascot/ZozevAvatar.h"
#include "mascot/ZozevDrawing.h"
#include "mascot/ZozevView.h"
#include "ui/Theme.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::at;
using corvane::test::near;
using corvane::test::shot;

namespace {

const ZozevMood moods[] = {ZozevMood::working, ZozevMood::needs, ZozevMood::ready, ZozevMood::stopped};
const ZozevLevel levels[] = {ZozevLevel::full, ZozevLevel::bust, ZozevLevel::chip, ZozevLevel::eyes};

const char *name(ZozevMood mood)
{
    switch (mood) {
    case ZozevMood::working: return "working";
    case ZozevMood::needs: return "needs";
    case ZozevMood::ready: return "ready";
    case ZozevMood::stopped: return "stopped";
    }
    return "";
}

// A drawing painted alone on the page colour, at 2 pixels per point.
QImage paint(const ZozevDrawing &drawing, const QSizeF &size, bool dark, const QString &file = {})
{
    QImage image((size * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(BUI::window.resolve(dark));
    QPainter painter(&image);
    drawing.draw(painter, size);
    painter.end();
    if (!file.isEmpty()) {
        QDir().mkpath(QStringLiteral(CORVANE_SCREENS_DIR));
        image.save(QStringLiteral(CORVANE_SCREENS_DIR "/") + file + (dark ? u"-dark.png"_qs : u"-light.png"_qs));
    }
    return image;
}

class ZozevPictures : public ::testing::TestWithParam<bool> {
protected:
    bool dark() const { return GetParam(); }
};

// Every mood at every level, a living mascot beside them, and a few acts caught mid-way.
TEST_P(ZozevPictures, EveryMoodAndLevel)
{
    QWidget sheet;
    auto *grid = new QGridLayout(&sheet);
    grid->setSpacing(18);
    for (int row = 0; row < 4; ++row) {
        const ZozevMood mood = moods[row];
        auto *label = new QLabel(QString::fromLatin1(name(mood)));
        grid->addWidget(label, row, 0);
        grid->addWidget(new ZozevView(120, mood, {}), row, 1);
        int column = 2;
        for (const ZozevLevel level : levels)
            grid->addWidget(new ZozevAvatar({}, level == ZozevLevel::eyes ? 40 : 96, level, mood), row, column++,
                            Qt::AlignCenter);
        grid->addWidget(new ZozevAvatar({QColor(0xF0A6C8)}, 28, ZozevLevel::chip, mood), row, column++);
        grid->addWidget(new ZozevAvatar({QColor(0x5FE0B5)}, 14, ZozevLevel::eyes, mood), row, column++);
    }
    shot(&sheet, dark(), QStringLiteral("moods-and-levels"));
}

TEST_P(ZozevPictures, ActsCaughtMidWay)
{
    const auto caught = [&](ZozevMood mood, double t, const QString &file, std::optional<QColor> led = {},
                            std::optional<double> poked = {}) {
        ZozevLife life(0, 1);
        life.pose(0, mood, false, false);
        if (poked)
            life.poke(*poked);
        ZozevDrawing drawing;
        drawing.pose = life.pose(t, mood, false, false);
        drawing.mood = mood;
        drawing.led = led;
        drawing.time = t;
        drawing.onDark = dark();
        return paint(drawing, ZozevDrawing::frame(ZozevLevel::full, 150), dark(), file);
    };
    caught(ZozevMood::needs, 0.8 + 0.15, QStringLiteral("act-stamp"));
    caught(ZozevMood::working, 20 + 0.24, QStringLiteral("act-march"), QColor(0xC79BFF));
    caught(ZozevMood::stopped, 2.8 * 14 + 1.0, QStringLiteral("act-doze")); // both Z's in the air
    caught(ZozevMood::ready, 60.26, QStringLiteral("act-hop"), std::nullopt, 60);
}

INSTANTIATE_TEST_SUITE_P(Looks, ZozevPictures, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "dark" : "light"; });

// Two frames look alike exactly when they paint the same picture: the time shows only through
// the asking face's pulse, the working eyes' glance and the working bar's step.
TEST(ZozevFrames, LookAlikeWhenTheyPaintTheSamePicture)
{
    struct Row {
        const char *what;
        ZozevMood mood;
        ZozevLevel level;
        double from, to;
        double headY; // the second frame's
        bool alike;
    };
    // At 10 s the bar is on its step 83 (0.12 s each) and the eyes on their glance 28 (0.35 s each).
    const Row table[] = {
        {"working, within one step of the bar", ZozevMood::working, ZozevLevel::full, 10, 10.05, 0, true},
        {"working, the bar's next step", ZozevMood::working, ZozevLevel::full, 10, 10.13, 0, false},
        {"working eyes, no bar to step", ZozevMood::working, ZozevLevel::eyes, 10, 10.13, 0, true},
        {"working eyes, the other glance", ZozevMood::working, ZozevLevel::eyes, 10, 10.4, 0, false},
        {"ready, no effect of time", ZozevMood::ready, ZozevLevel::full, 10, 12.7, 0, true},
        {"asking, the pulse", ZozevMood::needs, ZozevLevel::chip, 10, 10.25, 0, false},
        {"another pose", ZozevMood::ready, ZozevLevel::full, 10, 10, -3, false},
    };
    for (const Row &row : table) {
        ZozevDrawing first;
        first.mood = row.mood;
        first.level = row.level;
        first.time = row.from;
        ZozevDrawing second = first;
        second.time = row.to;
        second.pose.headY = row.headY;
        // At a unit far below a pixel, only what the time shows tells them apart.
        EXPECT_EQ(first.showsLike(second, 1e-6), row.alike) << row.what;
        const QSizeF size = ZozevDrawing::frame(row.level, 60);
        EXPECT_EQ(paint(first, size, true) == paint(second, size, true), row.alike) << row.what;
    }
}

// A view draws a new frame only once some part moved by its unit (a fraction of a pixel) from
// the frame on screen: turns count by how far they carry a part's far end, stretches by the
// figure's top, and levels that pick another face always count.
TEST(ZozevFrames, ShowAlikeUntilAPartMovesByTheUnit)
{
    struct Row {
        const char *what;
        void (*move)(ZozevPose &);
        bool alike;
    };
    const Row table[] = {
        {"the head lowered by less than the unit", [](ZozevPose &p) { p.headY = 0.9; }, true},
        {"the head lowered by the unit", [](ZozevPose &p) { p.headY = 1.1; }, false},
        {"the head turned half a degree", [](ZozevPose &p) { p.headTurn = 0.5; }, true},
        {"the head turned 0.6 degrees", [](ZozevPose &p) { p.headTurn = 0.6; }, false},
        {"the glance, scaled down", [](ZozevPose &p) { p.eyesX = 2.5; }, true},
        {"stretched by 0.4 %", [](ZozevPose &p) { p.stretchY = 1.004; }, true},
        {"stretched by 0.5 %", [](ZozevPose &p) { p.stretchY = 1.005; }, false},
        {"a level moved by less than a 64th", [](ZozevPose &p) { p.happy = 0.48; }, true},
        {"a level that picks another face", [](ZozevPose &p) { p.happy = 0.505; }, false},
        {"a Z fading in", [](ZozevPose &p) { p.z1.opacity = 0.02; }, false},
    };
    for (const Row &row : table) {
        ZozevDrawing shown;
        shown.mood = ZozevMood::ready;
        shown.pose.happy = 0.49;
        ZozevDrawing next = shown;
        row.move(next.pose);
        EXPECT_EQ(shown.showsLike(next, 1), row.alike) << row.what;
        EXPECT_EQ(next.showsLike(shown, 1), row.alike) << row.what;
    }
}

} // namespace
