// The palette's rows paint their agents' status lights: busy and waiting ones pulse on the shared
// frame clock, which runs for them only while one of them pulses, and each step repaints only the
// lights.
#include "overview/PaletteList.h"
#include "Render.h"
#include "platform/Appearance.h"
#include "support/Wait.h"
#include "ui/StatusLight.h"
#include "ui/Theme.h"
#include "ui/ZozevClock.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

PaletteEntry row(const QString &id, std::optional<Status> status)
{
    PaletteEntry entry;
    entry.id = id;
    entry.title = id;
    entry.status = status;
    if (!status)
        entry.symbol = QStringLiteral("plus");
    return entry;
}

// The rectangles of the regions a widget is painted in.
class PaintRects : public QObject {
public:
    QList<QRect> rects;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            for (const QRect &rect : static_cast<QPaintEvent *>(event)->region())
                rects << rect;
        return false;
    }
};

class PaletteListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Appearance::shared().apply(false, false);
        clock.setSeen(true);
        list.resize(580, 300);
    }
    void TearDown() override { platform::Appearance::shared().apply(false, false); }

    void show(QList<PaletteEntry> rows)
    {
        entries = std::move(rows);
        list.setEntries(&entries, 0);
        list.show();
        QApplication::setActiveWindow(&list);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        // The clock rests while it takes the application for hidden, which an offscreen window
        // may look like: here it counts as seen.
        clock.setSeen(true);
    }

    ZozevClock &clock = ZozevClock::shared();
    QList<PaletteEntry> entries;
    PaletteList list;
};

TEST_F(PaletteListTest, BusyAndWaitingLightsRunTheClockOnlyWhileTheyPulse)
{
    show({row("listo", Status::ready), row("nuevo", std::nullopt), row("falló", Status::error)});
    EXPECT_FALSE(clock.running().has_value()) << "still lights never run the clock";

    show({row("listo", Status::ready), row("trabaja", Status::working)});
    EXPECT_EQ(clock.running(), ZozevPace::steady);
    show({row("trabaja", Status::working), row("espera", Status::needsYou)});
    EXPECT_EQ(clock.running(), ZozevPace::smooth)
        << "a waiting light pulses at 30 frames a second in the active window";

    platform::Appearance::shared().apply(false, true);
    EXPECT_FALSE(clock.running().has_value()) << "reduced motion stills every light";
    platform::Appearance::shared().apply(false, false);
    clock.setSeen(true);
    EXPECT_TRUE(clock.running().has_value());
    list.hide();
    EXPECT_FALSE(clock.running().has_value());
}

TEST_F(PaletteListTest, EachStepRepaintsTheLightsAndNothingElse)
{
    show({row("trabaja", Status::working), row("listo", Status::ready), row("espera", Status::needsYou)});
    ASSERT_TRUE(clock.running().has_value());
    QTest::qWait(50);
    PaintRects paints;
    list.installEventFilter(&paints);
    clock.setSeen(true);
    for (int i = 0; i < 4; ++i)
        clock.tick();
    ASSERT_TRUE(waitUntil([&] { return !paints.rects.isEmpty(); }));
    QTest::qWait(20);
    list.removeEventFilter(&paints);
    // Only the squares of the two pulsing lights (the halo reaches 19.2 points across), at the
    // rows' start; the still one and the titles are left alone.
    for (const QRect &rect : std::as_const(paints.rects)) {
        EXPECT_LE(rect.width(), 24) << rect.x() << "," << rect.y();
        EXPECT_LE(rect.right(), 6 + 10 + 20 + 2);
        EXPECT_FALSE(rect.intersects(list.rowRect(1))) << "the ready row";
    }

    // A pulsing light shows its halo: some tick finds the halo's ring in the light's colour,
    // beyond the 8-point dot.
    const QRect first = list.rowRect(0);
    const QPointF centre(first.left() + 10 + 10, first.center().y() + 0.5);
    bool halo = false;
    for (int i = 0; i < 60 && !halo; ++i) {
        clock.setSeen(true);
        clock.tick();
        const QImage image = shot(&list, false, QStringLiteral("palette-lights"));
        halo = !near(at(image, centre.x() + 5.5, centre.y()), at(image, centre.x() + 11, centre.y()), 10);
        QTest::qWait(25);
    }
    EXPECT_TRUE(halo);
}

} // namespace
