#include "term/TermView.h"

#include "support/Wait.h"
#include "term/TermBoxDrawing.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

using namespace corvane::platform;

namespace {

const QColor kBackground(10, 10, 10);
const QColor kForeground(233, 235, 240);
const QColor kCaret(142, 197, 255);

std::unique_ptr<TermView> makeView(int cols, int rows)
{
    auto view = std::make_unique<TermView>();
    view->setColors(kBackground, kForeground, kCaret, QColor(45, 91, 255, 140));
    view->resizeGrid(cols, rows);
    return view;
}

QImage render(const TermView &view)
{
    const QSize cell = view.cellSize();
    QImage image(view.columns() * cell.width(), view.rows() * cell.height(), QImage::Format_RGB32);
    QPainter painter(&image);
    view.paintGrid(painter);
    return image;
}

void save(const QImage &image, const QString &name)
{
    QDir().mkpath(CORVANE_SCREENS_DIR);
    image.scaled(image.size() * 2).save(QStringLiteral(CORVANE_SCREENS_DIR "/") + name);
}

// What a painted cell shows: its background and whether anything is drawn on it.
struct CellLook {
    QRgb background;
    bool inked;
    QRgb ink;
};

CellLook lookAt(const QImage &image, QSize cell, int row, int col)
{
    const QRect box(col * cell.width(), row * cell.height(), cell.width(), cell.height());
    // The colour most of the cell has: a glyph, even one of a fallback font as tall as the cell
    // (a Chinese character), or a hollow cursor's outline covers less of it.
    std::map<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            ++counts[image.pixel(x, y)];
    const QRgb background = std::ranges::max_element(counts, {}, &std::pair<const QRgb, int>::second)->first;
    CellLook look{background, false, 0};
    int best = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int distance = std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background))
                + std::abs(qBlue(p) - qBlue(background));
            if (distance > best) {
                best = distance;
                look.ink = p;
            }
        }
    look.inked = best > 60;
    return look;
}

// Shows a view without the focus its window takes: with no caret blinking, the shared clock
// rests once the views have shown what they were given.
void showUnfocused(TermView &view)
{
    view.show();
    corvane::test::runQueued();
    view.clearFocus();
}

// Runs the event loop until the views have shown what they were given: the shared clock rests
// once no view has output to parse or a frame to show, and none blinks; the window then
// paints what the last frame handed it.
bool shown()
{
    const bool rests = corvane::test::waitUntil([] { return !TermClock::shared().isRunning(); });
    corvane::test::runQueued();
    return rests;
}

// Runs the event loop until the view has parsed all its waiting output.
bool drained(const TermView &view)
{
    return corvane::test::waitUntil([&] { return !view.hasWaitingOutput(); });
}

// Output parsed at the view's next paint, after the frame that asked for it and before the paint
// lands: as when a terminal's bytes arrive while the window's update is still on its way.
struct FeedAtPaint : QObject {
    TermView *view;
    QByteArray output;
    explicit FeedAtPaint(TermView &target) : view(&target) { target.installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !output.isEmpty()) {
            view->feed(std::exchange(output, {}));
            view->flush();
        }
        return false;
    }
};

// Whether what the window shows of the view is what painting it whole gives, once it has shown
// what it was given; the picture on screen goes to `onScreen`.
bool matchesAFullPaint(TermView &view, QImage &onScreen)
{
    if (!drained(view) || !shown())
        return false;
    QImage full(view.size(), QImage::Format_RGB32);
    return corvane::test::waitUntil([&] {
        onScreen = view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        view.render(&full);
        return onScreen == full;
    });
}

// A view of `cols` by `rows` cells, sized to its grid at `zoom`.
std::unique_ptr<TermView> fittedView(int cols, int rows, double zoom = 1)
{
    auto view = makeView(cols, rows);
    const QSize cell = view->cellSize();
    view->setZoom(zoom);
    const QSizeF grid(cols * cell.width() + 2 * TermView::kPadding, rows * cell.height() + 2 * TermView::kPadding);
    view->resize((grid * zoom).toSize());
    return view;
}

// Feeds `before`, and `atPaint` between the frame that follows and its paint; then whether the
// window shows what painting the view whole gives.
bool showsOutputParsedBeforeAPaint(TermView &view, const QByteArray &before, const QByteArray &atPaint)
{
    FeedAtPaint feeder(view);
    feeder.output = atPaint;
    view.feed(before);
    if (!corvane::test::waitUntil([&] { return feeder.output.isEmpty(); }))
        return false;
    QImage onScreen;
    return matchesAFullPaint(view, onScreen);
}

QStringList allLines(const TermScreen &screen)
{
    QStringList lines;
    for (int line = 0; line < screen.buffer().lineCount(); ++line)
        lines << QString::fromStdU16String(screen.lineText(line));
    return lines;
}

// The regions a widget is asked to paint.
struct PaintLog : QObject {
    QList<QRegion> regions;
    QRegion all() const
    {
        QRegion united;
        for (const QRegion &region : regions)
            united += region;
        return united;
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions << static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

struct Recorder {
    QList<QByteArray> sent;
    QList<std::pair<int, int>> sizes;
    QStringList links;

    explicit Recorder(TermView &view)
    {
        QObject::connect(&view, &TermView::bytesToSend, [this](const QByteArray &b) { sent << b; });
        QObject::connect(&view, &TermView::sizeChanged, [this](int c, int r) { sizes << std::pair{c, r}; });
        QObject::connect(&view, &TermView::linkActivated, [this](const QString &l) { links << l; });
    }
};

void sendKey(TermView &view, int key, Qt::KeyboardModifiers mods, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&view, &press);
}

void click(TermView &view, QEvent::Type type, QPoint cellPos, Qt::KeyboardModifiers mods = {},
           Qt::MouseButtons buttons = Qt::LeftButton)
{
    const QSize cell = view.cellSize();
    const QPointF at(TermView::kPadding + cellPos.x() * cell.width() + 2,
                     TermView::kPadding + cellPos.y() * cell.height() + 2);
    QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton, buttons, mods);
    QApplication::sendEvent(&view, &event);
}

} // namespace

TEST(TermView, PaintsTheFixtureCellByCell)
{
    auto view = makeView(12, 5);
    std::array<QColor, 16> ansi{};
    ansi[1] = QColor(0xFF, 0x7B, 0x8F);
    ansi[2] = QColor(0x5F, 0xE0, 0xB5);
    view->setAnsiPalette(ansi);
    view->feed("\x1b[31mR\x1b[42mG\x1b[0m \x1b[38;5;21;48;2;255;200;0mX\x1b[0m \xe6\xbc\xa2!\r\n"
               "\x1b[7mrev\x1b[0m\r\n"
               "\x1b[?1049h\x1b[Hhidden\x1b[?1049l"
               "\x1b[4;6H\x1b[1;4mB\x1b[0m\x1b[5;3H");
    const QImage image = render(*view);
    save(image, QStringLiteral("term-fixture.png"));

    const QSize cell = view->cellSize();
    const QRgb bg = kBackground.rgb();
    const QRgb fg = kForeground.rgb();
    // Expected background of every cell, and the cells that carry ink.
    struct Expect {
        int row, col;
        QRgb background;
        bool inked;
    };
    std::vector<Expect> expected;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 12; ++c)
            expected.push_back({r, c, bg, false});
    auto set = [&](int r, int c, QRgb background, bool inked) { expected[r * 12 + c] = {r, c, background, inked}; };
    set(0, 0, bg, true); // R in red
    set(0, 1, qRgb(0x5F, 0xE0, 0xB5), true); // G on green
    set(0, 3, qRgb(255, 200, 0), true); // X, indexed 21 on true colour
    set(0, 5, bg, true); // the wide character (its glyph's width is the font's)
    set(0, 7, bg, true);
    for (int c = 0; c < 3; ++c)
        set(1, c, fg, true); // inverse: foreground becomes background
    set(3, 5, bg, true); // bold underlined B placed by a cursor move
    set(4, 2, bg, true); // the (hollow) cursor of an unfocused view

    for (const auto &e : expected) {
        if (e.row == 0 && e.col == 6)
            continue;
        const CellLook look = lookAt(image, cell, e.row, e.col);
        EXPECT_EQ(look.background, e.background) << e.row << "," << e.col;
        EXPECT_EQ(look.inked, e.inked) << e.row << "," << e.col;
    }
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) < 90;
    };
    EXPECT_TRUE(near(lookAt(image, cell, 0, 0).ink, qRgb(0xFF, 0x7B, 0x8F)));
    EXPECT_TRUE(near(lookAt(image, cell, 0, 3).ink, qRgb(0, 0, 255)));
    EXPECT_TRUE(near(lookAt(image, cell, 1, 0).ink, bg));
    EXPECT_EQ(lookAt(image, cell, 4, 2).ink, kCaret.rgb());
}

TEST(TermView, FitsItsGridToItsFrameAndReportsChanges)
{
    auto view = makeView(80, 24);
    Recorder record(*view);
    const QSize cell = view->cellSize();
    view->resize(30 * cell.width() + 2 * TermView::kPadding, 10 * cell.height() + 2 * TermView::kPadding + 3);
    view->fitToFrame();
    EXPECT_EQ(record.sizes, (QList<std::pair<int, int>>{{30, 10}}));
    view->fitToFrame();
    EXPECT_EQ(record.sizes.size(), 1);

    // The runner's size is taken as it is, and fitting again reports the view's own.
    view->resizeGrid(120, 40);
    EXPECT_EQ(view->columns(), 120);
    EXPECT_EQ(record.sizes.size(), 1);
    view->fitToFrame();
    EXPECT_EQ(record.sizes.last(), std::pair(30, 10));
    EXPECT_EQ(view->columns(), 30);

    // A frame too small for one cell changes nothing.
    view->resize(2, 2);
    view->fitToFrame();
    EXPECT_EQ(record.sizes.size(), 2);
}

TEST(TermView, KeysPasteAndShortcutsFromTheKeyboard)
{
    auto view = makeView(40, 5);
    view->setAltIsMeta(true);
    Recorder record(*view);
    sendKey(*view, Qt::Key_B, Qt::AltModifier, "b");
    view->feed("\x1b[?1h\x1b[?2004h");
    view->sendKey(Qt::Key_Up);
    QApplication::clipboard()->setText("pasted\nline");
    sendKey(*view, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, "\x16");
    EXPECT_EQ(record.sent,
              (QList<QByteArray>{"\x1b"
                                 "b",
                                 "\x1bOA", "\x1b[200~pasted\rline\x1b[201~"}));

    // Plain Ctrl+letter belongs to the terminal; Ctrl+Shift+letter to the application.
    QKeyEvent ctrlA(QEvent::ShortcutOverride, Qt::Key_A, Qt::ControlModifier, "\x01");
    ctrlA.ignore();
    QApplication::sendEvent(view.get(), &ctrlA);
    EXPECT_TRUE(ctrlA.isAccepted());
    QKeyEvent ctrlShiftA(QEvent::ShortcutOverride, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, "\x01");
    ctrlShiftA.ignore();
    QApplication::sendEvent(view.get(), &ctrlShiftA);
    EXPECT_FALSE(ctrlShiftA.isAccepted());
}

TEST(TermView, SelectionCopyLinksAndSearch)
{
    auto view = makeView(40, 3);
    Recorder record(*view);
    view->feed("needle one\r\nvisit https://example.org/x now\r\n"
               "\x1b]8;;https://osc.example/\x07label\x1b]8;;\x07\r\nfiller\r\nlast line");

    // Drag from "last" to "line" selects and copies plain text.
    click(*view, QEvent::MouseButtonPress, {0, 2});
    click(*view, QEvent::MouseMove, {8, 2});
    click(*view, QEvent::MouseButtonRelease, {8, 2}, {}, Qt::NoButton);
    EXPECT_EQ(view->selectedText(), "last line");
    sendKey(*view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, "\x03");
    EXPECT_EQ(QApplication::clipboard()->text(), "last line");
    EXPECT_TRUE(record.sent.isEmpty());

    // Search walks up into the scroll-back and brings the match into view.
    ASSERT_TRUE(view->find("NEEDLE"));
    EXPECT_EQ(view->selectedText(), "needle");
    EXPECT_EQ(view->firstVisibleLine(), 0);
    EXPECT_FALSE(view->find("NEEDLE"));

    // Ctrl+click opens a written address or the program's own link; a plain click does not.
    view->scrollBy(-100);
    view->scrollBy(2);
    ASSERT_EQ(view->firstVisibleLine(), 0);
    click(*view, QEvent::MouseButtonPress, {12, 1}, Qt::ControlModifier);
    click(*view, QEvent::MouseButtonPress, {12, 1});
    click(*view, QEvent::MouseButtonPress, {2, 2}, Qt::ControlModifier);
    EXPECT_EQ(record.links, (QStringList{"https://example.org/x", "https://osc.example/"}));
}

TEST(TermView, MouseGoesToTheProgramWhenItAsks)
{
    auto view = makeView(20, 5);
    Recorder record(*view);
    view->feed("\x1b[?1000h\x1b[?1006h");
    click(*view, QEvent::MouseButtonPress, {3, 1});
    click(*view, QEvent::MouseButtonRelease, {3, 1}, {}, Qt::NoButton);
    EXPECT_EQ(record.sent, (QList<QByteArray>{"\x1b[<0;4;2M", "\x1b[<0;4;2m"}));
    EXPECT_FALSE(view->selection());
    // Shift keeps the mouse for selecting.
    click(*view, QEvent::MouseButtonPress, {0, 0}, Qt::ShiftModifier);
    EXPECT_EQ(record.sent.size(), 2);
}

TEST(TermView, OutputIsPaintedAtMostOncePerFrameAndIdleCostsNoTimer)
{
    auto view = makeView(40, 10);
    view->resize(400, 200);
    showUnfocused(*view);
    int paints = 0;
    struct Counter : QObject {
        int *count;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &paints;
    view->installEventFilter(&counter);
    QApplication::processEvents();
    paints = 0;

    // Many more chunks than frames, over several frames. The bound on paints follows the time
    // this took, which a loaded machine stretches.
    QElapsedTimer clock;
    clock.start();
    int chunks = 0;
    while (clock.elapsed() < 100 || chunks <= 100) {
        view->feed("some output\r\n");
        ++chunks;
        QApplication::processEvents();
    }
    ASSERT_TRUE(shown());
    EXPECT_GE(paints, 1);
    EXPECT_LE(paints, clock.elapsed() / 16 + 2) << chunks << " chunks";

    // Idle: no view owns a timer; the shared clock wakes only for a focused view's blinking
    // cursor, and rests once nothing blinks.
    EXPECT_TRUE(view->findChildren<QTimer *>().isEmpty());
    const TermClock &shared = TermClock::shared();
    view->activateWindow();
    view->setFocus();
    if (view->hasFocus()) {
        EXPECT_TRUE(corvane::test::waitUntil([&] { return shared.isRunning() && shared.interval() > 100; }))
            << shared.interval();
    }
    view->clearFocus();
    EXPECT_TRUE(shown());
}

TEST(TermView, PaintsOnlyWhatChangedAndNothingWhileNotShown)
{
    auto view = makeView(40, 10);
    const QSize cell = view->cellSize();
    view->resize(40 * cell.width() + 2 * TermView::kPadding, 10 * cell.height() + 2 * TermView::kPadding);
    showUnfocused(*view);
    view->feed("first line\r\nsecond");
    ASSERT_TRUE(shown());
    PaintLog log;
    view->installEventFilter(&log);
    auto rowRect = [&](int row) {
        return QRect(TermView::kPadding, TermView::kPadding + row * cell.height(), 40 * cell.width(), cell.height());
    };

    EXPECT_TRUE(shown());
    EXPECT_TRUE(log.regions.isEmpty()) << "a view with nothing new paints nothing";

    // The written row, and the cell the cursor left (two wide, as over a wide character).
    view->feed("\x1b[5;1Hhello");
    ASSERT_TRUE(shown());
    const QRect left(TermView::kPadding + 6 * cell.width(), rowRect(1).top(), 2 * cell.width(), cell.height());
    EXPECT_EQ(log.all(), QRegion(left) + rowRect(4));

    // Not shown: the screen stays current and nothing is painted; shown again, all of it is.
    view->setShown(false);
    log.regions.clear();
    view->feed("\r\nmore");
    ASSERT_TRUE(shown());
    EXPECT_TRUE(log.regions.isEmpty());
    EXPECT_EQ(allLines(view->screenModel()).value(5), "more");
    view->setShown(true);
    ASSERT_TRUE(shown());
    EXPECT_TRUE(log.all().contains(view->rect()));

    // A new line scrolls the lines up: the blank row under it, where the cursor waits as it
    // did, is left as drawn.
    view->feed("\x1b[10;1H");
    ASSERT_TRUE(shown());
    log.regions.clear();
    view->feed("newest\r\n");
    ASSERT_TRUE(shown());
    EXPECT_TRUE(log.all().contains(rowRect(8)));
    EXPECT_FALSE(log.all().intersects(rowRect(9)));
}

TEST(TermView, LargeOutputWaitsForTheClockInOrderWithGridChanges)
{
    // Lines of several scripts, then one long line of three-byte characters that slices must
    // cut between characters.
    QByteArray output;
    for (int i = 0; i < 6000; ++i)
        output += "línea " + QByteArray::number(i) + " \x1b[3" + QByteArray::number(i % 8) + "m漢字ñ\x1b[0m "
            + QByteArray(i % 50, 'x') + "\r\n";
    for (int i = 0; i < 20000; ++i)
        output += "漢";
    output += "\x1b[6n";

    auto view = makeView(80, 24);
    Recorder record(*view);
    view->feed(output);
    EXPECT_TRUE(view->hasWaitingOutput());
    view->resizeGrid(60, 20);
    view->feedReplay("replayed\x1b[c\x07");
    EXPECT_EQ(view->columns(), 80);
    ASSERT_TRUE(drained(*view));

    TermEngine reference(24, 80);
    reference.feed(output.constData(), output.size());
    reference.resize(20, 60);
    reference.feed("replayed", 8);
    EXPECT_EQ(view->columns(), 60);
    EXPECT_EQ(allLines(view->screenModel()), allLines(reference.screen()));
    // The live query is answered; the replayed one is not.
    ASSERT_EQ(record.sent.size(), 1);
    EXPECT_TRUE(record.sent[0].endsWith('R'));

    // Small replays are parsed at once, just as quietly; reset drops what still waits.
    view->feedReplay("\x1b[c");
    view->feed(output);
    view->reset();
    EXPECT_FALSE(view->hasWaitingOutput());
    EXPECT_EQ(record.sent.size(), 1);
}

TEST(TermView, AReplayIsParsedOverSeveralFramesWithLiveOutputAfterIt)
{
    // A card opening on a busy agent: a replay far larger than a frame's parsing, and live output
    // (and a size from the runner) arriving while it is still being worked off.
    QByteArray replay;
    for (int i = 0; replay.size() < (4 << 20); ++i)
        replay += "\x1b[3" + QByteArray::number(i % 8) + "mrepetida " + QByteArray::number(i)
            + " 漢字ñ\x1b[0m\x1b[c\r\n";
    const QList<QByteArray> live{"en vivo 1\r\n\x1b[6n", "\x1b[2;5H", "en vivo 2 \xe6\xbc", "\xa2\x1b[6n"};

    auto view = makeView(80, 24);
    Recorder record(*view);
    view->feedReplay(replay);
    EXPECT_TRUE(view->hasWaitingOutput());
    QCoreApplication::processEvents();
    EXPECT_TRUE(view->hasWaitingOutput()) << "one frame parsed the whole replay";
    view->feed(live[0]);
    view->resizeGrid(70, 20);
    QCoreApplication::processEvents();
    for (qsizetype i = 1; i < live.size(); ++i)
        view->feed(live[i]);
    ASSERT_TRUE(drained(*view));

    TermEngine reference(24, 80);
    QList<QByteArray> answers;
    reference.feed(replay.constData(), replay.size());
    reference.output = [&](const QByteArray &bytes) { answers << bytes; };
    reference.feed(live[0].constData(), live[0].size());
    reference.resize(20, 70);
    for (qsizetype i = 1; i < live.size(); ++i)
        reference.feed(live[i].constData(), live[i].size());
    EXPECT_EQ(allLines(view->screenModel()), allLines(reference.screen()));
    EXPECT_EQ(view->screenModel().cursor().row, reference.screen().cursor().row);
    EXPECT_EQ(view->screenModel().cursor().col, reference.screen().cursor().col);
    // Only the live queries are answered, each where the live output put the cursor.
    ASSERT_EQ(answers.size(), 2);
    EXPECT_EQ(record.sent, answers);
}

TEST(TermView, ARunOfLinesOrBlocksDrawnAtOnceLooksLikeItsCells)
{
    const QSize cell(9, 19);
    constexpr int count = 5;
    for (char32_t ch = 0x2500; ch <= 0x259F; ++ch) {
        if (!TermBoxDrawing::stretches(ch))
            continue;
        QImage apart(count * cell.width(), cell.height(), QImage::Format_RGB32);
        apart.fill(Qt::black);
        QImage together = apart;
        QPainter one(&apart);
        for (int i = 0; i < count; ++i)
            TermBoxDrawing::draw(one, ch, QRect(QPoint(i * cell.width(), 0), cell), Qt::white);
        one.end();
        QPainter all(&together);
        TermBoxDrawing::drawRun(all, ch, QRect(QPoint(0, 0), cell), count, Qt::white);
        all.end();
        EXPECT_TRUE(apart == together) << std::hex << uint32_t(ch);
    }
    EXPECT_FALSE(TermBoxDrawing::stretches(U'│'));
    EXPECT_FALSE(TermBoxDrawing::stretches(U'▌'));
}

TEST(TermView, LinesAndBlocksReachTheirCellsEdges)
{
    // Which edges of the cell each character's lines reach: left, right, top, bottom.
    struct Case {
        char32_t ch;
        bool left, right, top, bottom;
    };
    const Case cases[] = {
        {U'─', true, true, false, false}, {U'│', false, false, true, true},  {U'┌', false, true, false, true},
        {U'┘', true, false, true, false}, {U'┼', true, true, true, true},    {U'┻', true, true, true, false},
        {U'╔', false, true, false, true}, {U'═', true, true, false, false},  {U'╩', true, true, true, false},
        {U'╭', false, true, false, true}, {U'╴', true, false, false, false}, {U'╋', true, true, true, true},
    };
    const QSize size(10, 20);
    for (const Case &c : cases) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        TermBoxDrawing::draw(painter, c.ch, image.rect(), Qt::white);
        painter.end();
        // Some ink near the middle of an edge (double lines sit either side of it).
        auto inked = [&](int x0, int y0, int dx, int dy) {
            for (int i = -3; i <= 3; ++i)
                if (qGray(image.pixel(x0 + i * dx, y0 + i * dy)) > 128)
                    return true;
            return false;
        };
        const int cx = size.width() / 2, cy = size.height() / 2;
        EXPECT_EQ(inked(0, cy, 0, 1), c.left) << uint32_t(c.ch);
        EXPECT_EQ(inked(size.width() - 1, cy, 0, 1), c.right) << uint32_t(c.ch);
        EXPECT_EQ(inked(cx, 0, 1, 0), c.top) << uint32_t(c.ch);
        EXPECT_EQ(inked(cx, size.height() - 1, 1, 0), c.bottom) << uint32_t(c.ch);
    }

    // In a view, a run of double lines is two unbroken strokes across its cells, and a full
    // block covers its cell.
    auto view = makeView(4, 2);
    view->feed("\x1b[?25l═══\r\n█");
    const QImage image = render(*view);
    const QSize cell = view->cellSize();
    int unbroken = 0;
    for (int y = 0; y < cell.height(); ++y) {
        bool whole = true;
        for (int x = 0; x < 3 * cell.width(); ++x)
            whole = whole && image.pixel(x, y) != kBackground.rgb();
        unbroken += whole;
    }
    EXPECT_GE(unbroken, 2);
    for (int y = cell.height(); y < 2 * cell.height(); ++y)
        for (int x = 0; x < cell.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), kForeground.rgb()) << x << "," << y;
}

TEST(TermView, WhatIsOnScreenMatchesAFullPaintAfterOutputScrolls)
{
    struct Case {
        double zoom;
        int scrolledBack; // lines the user scrolled back while output went on
        QString still;
    };
    const Case cases[] = {
        {1, 0, QStringLiteral("term-scrolled.png")},
        {1, 3, QStringLiteral("term-scrolled-back.png")},
        {1.5, 0, QStringLiteral("term-scrolled-zoomed.png")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.still.toStdString());
        auto view = fittedView(30, 6, c.zoom);
        showUnfocused(*view);
        ASSERT_TRUE(shown());
        FeedAtPaint atPaint(*view);
        // Lines scroll by ones and by several per frame, rows are rewritten in place with what
        // they showed and with something else, and a scroll region moves part of the screen.
        // Chunks come after the last frame was painted, several within one frame, and between a
        // frame and its paint.
        for (int i = 0; i < 40; ++i) {
            QByteArray out = "\x1b[3" + QByteArray::number(i % 8) + "mline " + QByteArray::number(i)
                + " ┃ 漢字\x1b[0m\r\n";
            if (i % 4 == 0)
                out += "more\r\nand more\r\n";
            if (i % 5 == 0)
                out += "\x1b"
                       "7\x1b[2;1H\x1b[Krewritten "
                    + QByteArray::number(i % 2)
                    + "\x1b"
                      "8";
            if (i == 20)
                out += "\x1b[2;4r\x1b[4;1H\n\n\x1b[r\x1b[6;1H";
            // A status line under a region that scrolls into the scroll-back stays where it is.
            if (i >= 30 && i < 36)
                out += "\x1b[1;5r\x1b[6;1Hstatus " + QByteArray::number(i % 3) + "\x1b[5;1H";
            if (i == 36)
                out += "\x1b[r\x1b[6;1H";
            if (i % 3 == 1) {
                // A view scrolled back far enough paints nothing new: the chunk then comes at rest.
                atPaint.output = out;
                ASSERT_TRUE(shown());
                if (!atPaint.output.isEmpty())
                    view->feed(std::exchange(atPaint.output, {}));
            } else {
                view->feed(out);
            }
            if (i == 10 && c.scrolledBack)
                view->scrollBy(c.scrolledBack);
        }
        EXPECT_EQ(view->scrollOffset() > 0, c.scrolledBack > 0);
        QImage onScreen;
        EXPECT_TRUE(matchesAFullPaint(*view, onScreen));
        save(onScreen, c.still);
    }
}

// A frame moves what is drawn with the scrolled lines and asks for the new rows; output that
// scrolls again before that paint lands gets those rows drawn with the newer lines, which the
// next frame must not take for the lines it moved.
TEST(TermView, OutputParsedBeforeAFramesPaintIsNotMovedTwice)
{
    struct Case {
        const char *name;
        QByteArray before; // parsed at once: the frame moves the lines
        QByteArray atPaint; // parsed between that frame and its paint
    };
    const Case cases[] = {
        {"again by one", "uno\r\ndos\r\n", "tres\r\n"},
        {"again by several", "uno\r\ndos\r\n", "tres\r\ncuatro\r\ncinco\r\n"},
        {"a row rewritten", "uno\r\ndos\r\n", "\x1b[4;1H\x1b[Kotra\x1b[6;1H"},
        {"rewritten then scrolled", "uno\r\ndos\r\n", "\x1b[5;1H\x1b[Kotra\x1b[6;1H\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto view = fittedView(30, 6);
        view->feed("\x1b[31muna\r\n\x1b[32mdos\r\n\x1b[33mtres\r\n\x1b[34mcuatro\r\n\x1b[35mcinco\r\n");
        showUnfocused(*view);
        ASSERT_TRUE(shown());
        EXPECT_TRUE(showsOutputParsedBeforeAPaint(*view, c.before, c.atPaint));
    }
}

// A paint draws the cells its rectangles touch, clipped to them. A row that output wrote between
// a frame and its paint is drawn by that paint only where the frame asked: where that was not all
// of it, the next frame draws it whole.
TEST(TermView, ARowAPaintDrewOnlyInPartIsDrawnWholeByTheNextFrame)
{
    struct Case {
        const char *name;
        double zoom;
        QByteArray before; // parsed at once: the frame asks for its rows and the cursor's cells
        QByteArray atPaint; // parsed between that frame and its paint
    };
    const Case cases[] = {
        // Zoomed, a frame's rectangles grow by a pixel into the rows beside them.
        {"grazed, zoomed out", 0.63, "paso 1: compilando\r\n", "ebas en verde hasta ahora\r\n"},
        {"grazed, zoomed in", 1.5, "paso 1: compilando\r\n", "ebas en verde hasta ahora\r\n"},
        // The cells the cursor leaves and takes, at both ends of one row, with the row between.
        {"between the cursor's cells", 1, "\x1b[2;29H", "\x1b[2;10Hmedio"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto view = fittedView(30, 6, c.zoom);
        view->feed("uno\r\n");
        showUnfocused(*view);
        ASSERT_TRUE(shown());
        EXPECT_TRUE(showsOutputParsedBeforeAPaint(*view, c.before, c.atPaint));
    }
}

namespace {

// A client of the clock with some work to drain, half a millisecond a unit.
struct FakeClient : TermClock::Client {
    QString name;
    int work = 0;
    QStringList *log = nullptr;
    std::function<void()> onFrame;
    int frames = 0;
    // Pixels each frame hands to the window, and when the last frame came.
    qint64 pixels = 0;
    qint64 frameAt = -1;

    bool drainUntil(const QDeadlineTimer &deadline) override
    {
        *log << name;
        while (work > 0 && !deadline.hasExpired()) {
            QElapsedTimer busy;
            busy.start();
            while (busy.nsecsElapsed() < 500'000) {}
            --work;
        }
        return work > 0;
    }
    qint64 frame(qint64 now) override
    {
        ++frames;
        frameAt = now;
        TermClock::shared().drew(pixels);
        if (onFrame)
            onFrame();
        return TermClock::kNever;
    }
};

} // namespace

TEST(TermClock, DrainsBacklogsInTurnUnderItsBudgetAndSurvivesClientsGoingAway)
{
    TermClock &clock = TermClock::shared();
    QStringList log;
    FakeClient a, b;
    a.name = "a";
    b.name = "b";
    a.log = b.log = &log;
    a.work = b.work = 40;
    clock.queue(&a);
    clock.queue(&b);
    EXPECT_TRUE(corvane::test::waitUntil([&] { return a.work + b.work == 0; }));
    // Twenty milliseconds of work each, a few at a time, and the second does not wait for the first.
    EXPECT_GE(log.count("a"), 4);
    EXPECT_GE(log.count("b"), 4);
    EXPECT_LT(log.indexOf("b"), log.lastIndexOf("a"));

    // A client that another one's frame destroys is not called.
    auto doomed = std::make_unique<FakeClient>();
    doomed->log = &log;
    a.onFrame = [&] { doomed.reset(); };
    clock.wake(&a);
    clock.wake(doomed.get());
    EXPECT_TRUE(corvane::test::waitUntil([&] { return !clock.isRunning(); }));
    EXPECT_EQ(a.frames, 1);
    EXPECT_FALSE(doomed);
    EXPECT_FALSE(clock.isRunning());
}

TEST(TermClock, AFrameHandsTheWindowWhatCanBePaintedInItsBudget)
{
    TermClock &clock = TermClock::shared();
    // Painting has lately cost 10 µs a pixel, whatever came before: a frame's budget holds 600
    // pixels.
    for (int i = 0; i < 200; ++i)
        clock.painted(1000, 10'000'000);
    FakeClient a, b, c;
    for (FakeClient *client : {&a, &b, &c}) {
        client->pixels = 500;
        clock.wake(client);
    }
    EXPECT_TRUE(corvane::test::waitUntil([&] { return a.frames && b.frames && c.frames; }));
    // The second client served still fits after the first; the third waits for the next frame.
    std::array<qint64, 3> at{a.frameAt, b.frameAt, c.frameAt};
    std::sort(at.begin(), at.end());
    EXPECT_EQ(at[0], at[1]);
    EXPECT_GT(at[2], at[1]);
    for (int i = 0; i < 200; ++i)
        clock.painted(1'000'000, 1);
}

TEST(TermClock, AFrameEndsAtItsPixelsAndTheViewsLeftFollowInTurn)
{
    TermClock &clock = TermClock::shared();
    // Painting has lately cost next to nothing: the frame's pixels bound it, not its time.
    for (int i = 0; i < 200; ++i)
        clock.painted(1'000'000, 1);
    // Two of these fill a frame; each is shown again as soon as it is woken.
    std::array<FakeClient, 6> clients;
    std::vector<std::pair<qint64, int>> shown; // frame time, client
    for (int i = 0; i < int(clients.size()); ++i) {
        FakeClient &client = clients[size_t(i)];
        client.pixels = TermClock::kFramePixels / 2 + 1;
        client.onFrame = [&, i] {
            shown.emplace_back(clients[size_t(i)].frameAt, i);
            if (shown.size() < 12)
                clock.wake(&clients[size_t(i)]);
        };
        clock.wake(&client);
    }
    ASSERT_TRUE(corvane::test::waitUntil([&] { return shown.size() >= 12; }));
    std::map<qint64, int> perFrame;
    for (const auto &[at, client] : shown)
        ++perFrame[at];
    for (const auto &[at, views] : perFrame)
        EXPECT_LE(views, 2) << at;
    // In turn: every view once before any of them twice.
    std::set<int> first;
    for (size_t k = 0; k < clients.size(); ++k)
        first.insert(shown[k].second);
    EXPECT_EQ(first.size(), clients.size());
    EXPECT_TRUE(corvane::test::waitUntil([&] { return !clock.isRunning(); }));

    // A view larger than a frame's pixels is still shown at every frame.
    FakeClient huge;
    huge.pixels = 3 * TermClock::kFramePixels;
    huge.onFrame = [&] {
        if (huge.frames < 3)
            clock.wake(&huge);
    };
    clock.wake(&huge);
    EXPECT_TRUE(corvane::test::waitUntil([&] { return huge.frames == 3 && !clock.isRunning(); }));
    EXPECT_EQ(huge.frames, 3);
}
