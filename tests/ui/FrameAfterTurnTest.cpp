#include "ui/FrameAfterTurn.h"

#include "support/Wait.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace corvane;

namespace {

// A part of the window that counts its paints.
class Part : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// A window that counts the frames it paints.
class Window : public QWidget {
public:
    int frames = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++frames;
        return QWidget::event(event);
    }
};

// `then` after `hops` queued hops, as a change reaches a view through tracked readers.
void afterHops(QObject *context, int hops, const std::function<void()> &then)
{
    if (hops == 0) {
        then();
        return;
    }
    QMetaObject::invokeMethod(
        context, [=] { afterHops(context, hops - 1, then); }, Qt::QueuedConnection);
}

// A change that repaints one part at once and another after the hops of a tracked reader and
// a card's picture is painted in one frame, not one for each part.
TEST(FrameAfterTurn, AChangeReachingTheWindowThroughHopsIsPaintedInOneFrame)
{
    Window window;
    window.resize(200, 100);
    auto *row = new Part(&window);
    row->setGeometry(0, 0, 100, 100);
    auto *card = new Part(&window);
    card->setGeometry(100, 0, 100, 100);
    new FrameAfterTurn(&window);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return window.windowHandle()->isExposed() && row->paints > 0; }));
    test::runPast(std::chrono::milliseconds(50));
    window.frames = row->paints = card->paints = 0;

    row->update();
    afterHops(&window, FrameAfterTurn::kRounds, [card] { card->update(); });
    ASSERT_TRUE(test::waitUntil([&] { return card->paints > 0; }));
    test::runQueued();
    EXPECT_EQ(row->paints, 1);
    EXPECT_EQ(card->paints, 1);
    EXPECT_EQ(window.frames, 1);
}

} // namespace
