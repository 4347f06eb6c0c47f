/*
 * Tests small parts of the interface: sheet sizes and default buttons, key handling, terminal
 * shortcuts, popup placement, settings buttons, frame timing and the title bar's double-click.
 * Plain rules run through tables of inputs and expected values. The others build real widgets,
 * show them and call drain before reading sizes, because layouts settle through posted events. Two
 * fixtures keep a window and send made-up key or mouse events straight to its widgets. The
 * settings opener and the title bar setting are shared by the whole process, so the tests that set
 * them clear them afterwards.
 */
#include "Render.h"

#include "platform/Appearance.h"
#include "platform/Defaults.h"
#include "term/TermKeys.h"
#include "ui/FrameTicker.h"
#include "ui/Keys.h"
#include "ui/Overflow.h"
#include "ui/PillButton.h"
#include "ui/PopupPlacement.h"
#include "ui/SettingsButton.h"
#include "ui/SheetScaffold.h"
#include "ui/Theme.h"
#include "ui/TitleBar.h"
#include "ui/ToneLabel.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::shot;

namespace {

// Handling one event can post another, as when a child's new size makes its parent lay itself out
// again, so a single pass may not be enough. The number of passes is fixed: this does not wait for
// time to go by.
void drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Returned without a parent, to be adopted by whatever it is placed in.
QWidget *block(int height)
{
    auto *widget = new QWidget;
    widget->setFixedHeight(height);
    return widget;
}

TEST(SheetScaffoldLimit, FollowsTheScreenWithinItsBounds)
{
    // A tall screen, a middling one, a short one and none at all. An unknown screen gets a height
    // of its own, 540, not either extreme.
    const std::pair<std::optional<qreal>, qreal> cases[] = {{1000, 620}, {700, 440}, {450, 240}, {std::nullopt, 540}};
    for (const auto &[screen, limit] : cases)
        EXPECT_EQ(SheetScaffold::bodyLimit(screen), limit) << screen.value_or(-1);
}

TEST(FittedScrollHeight, IsTheContentsUpToTheMaximum)
{
    // The pointer is kept because the test resizes the content after it has been handed over.
    QWidget *shortContent = block(120);
    FittedScroll fitted(540, shortContent);
    fitted.show();
    drain();
    EXPECT_EQ(fitted.height(), 120);

    shortContent->setFixedHeight(300); // content that grows after the first layout
    drain();
    EXPECT_EQ(fitted.height(), 300);

    // 900 px of content in at most 540 leaves 360 px to be reached by scrolling.
    FittedScroll tall(540, block(900));
    tall.show();
    drain();
    EXPECT_EQ(tall.height(), 540);
    EXPECT_GT(tall.verticalScrollBar()->maximum(), 0) << "taller content scrolls";
}

TEST(SheetScaffoldLayout, KeepsTitleAndButtonsAroundTheBody)
{
    for (const bool dark : {false, true}) {
        // The sheet lives for one round of the loop, so its parts are built anew for each palette.
        auto *buttons = new QWidget;
        auto *row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(new PillButton(QStringLiteral("Cancelar"), PillButton::Kind::soft));
        row->addWidget(new PillButton(QStringLiteral("Añadir"), PillButton::Kind::primary));
        auto *body = new ToneLabel(QStringLiteral("Elige una carpeta del servidor para añadirla como proyecto."), 13);
        body->setWordWrap(true);
        SheetScaffold sheet({.title = QStringLiteral("Un título muy largo que no cabe en una sola línea del diálogo"),
                             .width = 420,
                             .scrolls = true,
                             .content = body,
                             .note = new ToneLabel(QStringLiteral("Nota"), 12, QFont::Normal, BUI::text2),
                             .buttons = buttons});
        sheet.show();
        drain();
        // The sheet is already visible, so shot does not adjust its size, and the checks below
        // still see the size the layout gave it.
        shot(&sheet, dark, QStringLiteral("sheet-scaffold"));
        EXPECT_EQ(sheet.width(), 420);
        auto *title = sheet.findChild<QLabel *>(QStringLiteral("title"));
        // One line is about one font height tall, so passing one and a half of them takes a second
        // line.
        EXPECT_GT(title->height(), title->fontMetrics().height() * 3 / 2) << "the title wraps";
        ASSERT_NE(sheet.scroll(), nullptr);
        EXPECT_LT(sheet.scroll()->height(), 100) << "a short body gives a short sheet";
        // No spare or missing height: the sheet ends up exactly as tall as it asks to be.
        EXPECT_EQ(sheet.height(), sheet.sizeHint().height());
    }
}

TEST(SheetScaffoldLayout, OpensAtItsSettledSize)
{
    // A wrapped paragraph is far taller at a placeholder's width than at the sheet's, and its
    // own hint is wider than the sheet: measured before the body has its width, the sheet would
    // be mapped tall (and wide) and shrink a frame later.
    const QString words = QStringLiteral("Una frase que se repite para llenar varias líneas del cuerpo. ").repeated(8);
    // The same text wraps into a different number of lines at each width, so a height that suits
    // one would not suit the other.
    for (const int width : {380, 520}) {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        auto *paragraph = new ToneLabel(words, 13);
        paragraph->setWordWrap(true);
        column->addWidget(paragraph);
        column->addWidget(block(40));
        SheetScaffold sheet({.title = QStringLiteral("Título"), .width = width, .content = body});
        sheet.show();
        // Read before any posted event is handled; if the layout still had to settle, drain would
        // change the height and the comparison would fail.
        const int mapped = sheet.height();
        drain();
        EXPECT_EQ(mapped, sheet.height()) << width;
        EXPECT_EQ(sheet.width(), width);
        // A range of zero means the scroll area got the full height of its content.
        EXPECT_EQ(sheet.scroll()->verticalScrollBar()->maximum(), 0) << "the body fits without scrolling";
    }
}

TEST(KeyHits, NormaliseEnterAndKeepShiftedLetters)
{
    // The keypad's Enter loses both its own key code and the keypad modifier, so a handler for
    // plain Return answers to either key.
    const KeyHit enter = KeyHit::from(QKeyEvent(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier));
    EXPECT_EQ(enter.key, Qt::Key_Return);
    EXPECT_EQ(enter.modifiers, Qt::NoModifier);
    // Shift stays in the modifiers although the text is already a capital, so handlers can match
    // on the key or on the character.
    const KeyHit letter = KeyHit::from(QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, QStringLiteral("A")));
    EXPECT_EQ(letter.key, Qt::Key_A);
    EXPECT_EQ(letter.characters, QStringLiteral("A"));
    EXPECT_EQ(letter.modifiers, Qt::ShiftModifier);
}

// A window with a text field and a plain focusable widget. The tests attach their monitor to the
// plain widget and send keys to either one. The window owns both through its layout, so the raw
// pointers last as long as the fixture.
class KeyMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        layout = new QVBoxLayout(&window);
        field = new QLineEdit;
        plain = new QWidget;
        plain->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(field);
        layout->addWidget(plain);
        window.show();
        // Keyboard focus belongs to the active window, so without this the setFocus calls in the
        // tests might not take effect.
        QApplication::setActiveWindow(&window);
    }
    // Returns the fixture's flag, not whether the event was accepted. The flag is set by a test's
    // own handler and is not cleared here, so a test that expects false after an earlier hit has
    // to reset it first. sendEvent delivers before it returns, so the flag is up to date.
    bool press(QWidget *target, int code, const QString &text = {})
    {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, text);
        event.setAccepted(false);
        QApplication::sendEvent(target, &event);
        return handled;
    }

    QWidget window;
    QVBoxLayout *layout = nullptr;
    QLineEdit *field = nullptr;
    QWidget *plain = nullptr;
    bool handled = false;
};

TEST_F(KeyMonitorTest, LeavesTextFieldsAndOtherWindowsAlone)
{
    // The assignment both records the hit and returns true, which tells the monitor that the key
    // was used.
    KeyMonitor monitor(plain, KeyMonitor::onKey(Qt::Key_Down, [this] { return handled = true; }));
    field->setFocus();
    press(field, Qt::Key_Down);
    EXPECT_FALSE(handled) << "a field being edited keeps its keys";
    // The same key to the same field now gets through, so it was the editing, not the key, that
    // held it back before.
    monitor.setInField(true);
    press(field, Qt::Key_Down);
    EXPECT_TRUE(handled);

    handled = false;
    QWidget other;
    // Keys in fields are still allowed at this point, so only the different window can keep the
    // monitor quiet.
    auto *otherChild = new QWidget(&other);
    other.show();
    press(otherChild, Qt::Key_Down);
    EXPECT_FALSE(handled) << "another window's keys";

    // The plain widget has the focus and is in the monitor's own window, so nothing but this
    // switch stops the key.
    monitor.setFocused(false);
    plain->setFocus();
    press(plain, Qt::Key_Down);
    EXPECT_FALSE(handled);
}

TEST_F(KeyMonitorTest, AnUnusedKeyGoesOnToTheFocusedControl)
{
    KeyMonitor monitor(plain, KeyMonitor::onKeys({Qt::Key_Up}, [](const KeyHit &) { return false; }));
    field->setFocus();
    // Without this the monitor would leave the field alone anyway, and the test would not show
    // that a key it does look at can pass through.
    monitor.setInField(true);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QApplication::sendEvent(field, &typed);
    EXPECT_EQ(field->text(), QStringLiteral("x"));
}

// The arrow key carries no text. A check that every character is a digit would hold for an empty
// text, so that case has to be ruled out apart; "a" fails the check itself. Only the "3" fires.
TEST_F(KeyMonitorTest, CharactersFireOnlyWhenEveryCharacterIsInTheSet)
{
    int fired = 0;
    KeyMonitor monitor(plain,
                       KeyMonitor::onCharacters([](QChar c) { return c.isDigit(); },
                                                [&](const KeyHit &) {
                                                    ++fired;
                                                    return true;
                                                }));
    plain->setFocus();
    press(plain, Qt::Key_3, QStringLiteral("3"));
    press(plain, Qt::Key_Left);
    press(plain, Qt::Key_A, QStringLiteral("a"));
    EXPECT_EQ(fired, 1);
}

// Every command keeps a key a terminal program lets through, and tooltips name it where it differs.
TEST(TerminalKeys, AddMayusOrTakeAFreeKeyWhereThatIsOwned)
{
    // Each pair is the usual shortcut and the one to use while a terminal has the focus.
    const QList<std::pair<QKeySequence, QKeySequence>> cases{
        {QKeySequence(Qt::CTRL | Qt::Key_K), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K)},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E), QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_E)},
        {QKeySequence(Qt::CTRL | Qt::Key_BracketLeft), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_BracketLeft)},
        // Ctrl+Mayús+N and Ctrl+Mayús+O are other commands'.
        {QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A)},
        {QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G)},
        // Space and Escape are the program's.
        {QKeySequence(Qt::Key_Space), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space)},
        {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T)},
        // Keys a program never gets stay as they are.
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)},
        {QKeySequence(Qt::CTRL | Qt::Key_0), QKeySequence(Qt::CTRL | Qt::Key_0)},
        {QKeySequence(Qt::CTRL | Qt::Key_Period), QKeySequence(Qt::CTRL | Qt::Key_Period)},
    };
    for (const auto &[keys, expected] : cases) {
        EXPECT_EQ(inTerminal(keys), expected) << keys.toString().toStdString();
        // The count is checked first because an empty sequence has no first key to read. What is
        // left must be a single chord that reaches the application and is not passed to the
        // terminal's program.
        EXPECT_TRUE(inTerminal(keys).count() == 1
                    && platform::reachesApplication(inTerminal(keys)[0].key(), inTerminal(keys)[0].keyboardModifiers()))
            << keys.toString().toStdString();
    }
    // The first shortcut changes in a terminal, so its tooltip names both; the second stays the
    // same and is named once. The expected texts are built with keysText, so the test does not
    // depend on how the platform spells the keys.
    const QKeySequence newAgent(Qt::CTRL | Qt::Key_N), newTerminal(Qt::CTRL | Qt::SHIFT | Qt::Key_N);
    EXPECT_EQ(withShortcut(QStringLiteral("Nuevo agente"), newAgent),
              QStringLiteral("Nuevo agente (%1 o %2)").arg(keysText(newAgent), keysText(inTerminal(newAgent))));
    EXPECT_EQ(withShortcut(QStringLiteral("Nueva terminal"), newTerminal),
              QStringLiteral("Nueva terminal (%1)").arg(keysText(newTerminal)));
}

TEST(EscapeCloses, RunsTheActionWhileTheViewIsShown)
{
    QDialog sheet;
    int closed = 0;
    closesOnEscape(&sheet, [&] { ++closed; });
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    // The shortcut is found as a child of the sheet and its signal is emitted by hand, which tests
    // the action without relying on the window system to deliver a key.
    auto *shortcut = sheet.findChild<QShortcut *>();
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->key(), QKeySequence(Qt::Key_Escape));
    emit shortcut->activated();
    EXPECT_EQ(closed, 1);
    // Two calls must give the same cursor object, not a new one each time.
    EXPECT_EQ(&resizeCornerCursor(), &resizeCornerCursor());
}

// Return in a sheet presses its default pill: not the first pill nor the focused one, not a plain
// button a dialog would otherwise fall back on, and, in a sheet of steps, the default pill of the
// step shown. Rows of pills are built before they are placed in the sheet, as sheets build them.
TEST(SheetReturn, PressesTheDefaultPillOfWhatIsShown)
{
    QDialog sheet;
    QStringList pressed;
    // The default mark is set while the button has no parent, so it must still count once the
    // button is put into the sheet.
    const auto pill = [&pressed](const QString &title, bool isDefault) {
        auto *button = new PillButton(title, PillButton::Kind::soft);
        button->setDefault(isDefault);
        QObject::connect(button, &QPushButton::clicked, [&pressed, title] { pressed << title; });
        return button;
    };
    // The default pill comes last, after the field, the plain button and the cancelling pill, so
    // choosing the first button would give the wrong title.
    const auto step = [&](const QString &plain, const QString &action) {
        auto *page = new QWidget;
        auto *row = new QHBoxLayout(page);
        row->addWidget(new QLineEdit);
        row->addWidget(new QPushButton(plain)); // a dialog makes such a button default by itself
        row->addWidget(pill(QStringLiteral("Cancelar"), false));
        row->addWidget(pill(action, true));
        return page;
    };
    auto *steps = new QStackedWidget;
    steps->addWidget(step(QStringLiteral("Todos"), QStringLiteral("Agregar")));
    steps->addWidget(step(QStringLiteral("Ninguno"), QStringLiteral("Lanzar")));
    (new QVBoxLayout(&sheet))->addWidget(steps);
    sheet.show();
    drain();

    // The key goes straight to the focused control. A key the control ignores is passed on to its
    // parents, which is how Return in the field can reach the dialog.
    const auto returnIn = [&](QWidget *control) {
        control->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &press);
    };
    QWidget *first = steps->widget(0);
    returnIn(first->findChild<QLineEdit *>());
    for (PillButton *button : first->findChildren<PillButton *>())
        returnIn(button);
    // One press in the field and one on each of the two pills, the cancelling one included: three
    // presses, all answered by the default pill.
    EXPECT_EQ(pressed.join(u", ").toStdString(), "Agregar, Agregar, Agregar");

    pressed.clear();
    // Changing the page must change the default with it, and going back must restore the first
    // page's own.
    steps->setCurrentIndex(1);
    drain();
    returnIn(steps->widget(1)->findChild<QLineEdit *>());
    steps->setCurrentIndex(0);
    drain();
    returnIn(first->findChild<QLineEdit *>());
    EXPECT_EQ(pressed.join(u", ").toStdString(), "Lanzar, Agregar");
}

TEST(FrameTickerRate, FollowsTheScreenWithAFloorOf30)
{
    // 24 is raised to 30, while 31 is already above the floor and is kept. Without a known refresh
    // rate the ticker runs at 60.
    const std::pair<std::optional<qreal>, int> cases[] = {{120, 120}, {24, 30}, {30, 30}, {31, 31}, {std::nullopt, 60}};
    for (const auto &[refresh, rate] : cases)
        EXPECT_EQ(FrameTicker::rateFor(refresh), rate);
    int ticks = 0;
    FrameTicker ticker(nullptr, [&] { ++ticks; });
    // With no widget to take a screen from, the rate is 60, and 1000 / 60 = 16.7 ms is rounded to
    // 17.
    EXPECT_EQ(ticker.interval(), 17);
    ticker.invalidate();
    ticker.invalidate();
    EXPECT_FALSE(ticker.ticking());
}

TEST(ColourAndLayoutRules, MixAndOverflow)
{
    const QColor red(255, 0, 0), blue(0, 0, 255);
    EXPECT_EQ(mixed(red, blue, 0), red);
    EXPECT_EQ(mixed(red, blue, 1), blue);
    // A quarter of the way to black leaves 255 * 0.75 = 191.25, stored as 191.
    EXPECT_EQ(mixed(red, Qt::black, 0.25).red(), 191);
    // One pixel too many is tolerated, so a difference from rounding does not count as overflow;
    // two pixels do.
    EXPECT_FALSE(overflows(301, 300));
    EXPECT_TRUE(overflows(302, 300));
}

TEST(SettingsButtonSection, IsStoredOnlyWhenGiven)
{
    QTemporaryDir dir;
    // Points the shared settings at a throwaway file, so the test does not write into the settings
    // of the person running it.
    platform::Defaults::shared().useFile(dir.filePath(QStringLiteral("defaults.ini")));
    int opened = 0;
    SettingsButton::setOpener([&] { ++opened; });
    // A value is stored beforehand so that a button without a section can be seen to leave it
    // alone.
    platform::Defaults::shared().setString(QStringLiteral("settingsSection"), QStringLiteral("general"));
    SettingsButton plainButton(QStringLiteral("Ajustes…"), std::nullopt);
    plainButton.click();
    EXPECT_EQ(platform::Defaults::shared().string(QStringLiteral("settingsSection")), QStringLiteral("general"));
    SettingsButton energy(QStringLiteral("Ajustes de energía…"), QStringLiteral("energy"));
    energy.click();
    EXPECT_EQ(platform::Defaults::shared().string(QStringLiteral("settingsSection")), QStringLiteral("energy"));
    EXPECT_EQ(opened, 2);
    // The opener refers to a local counter, so it must not stay set after the test returns.
    SettingsButton::setOpener(nullptr);
}

// A popup opens centred under its button, 4 px below, and moves sideways only as far as it takes
// to stay within the room (its window on the screen).
TEST(PopupPlacement, CentredUnderTheAnchorWithinTheRoom)
{
    // The room spans x from 100 to 900. The first anchor's centre is 480 + 20 = 500, so the popup
    // starts at 500 - 150 = 350, and its top is 60 + 30 + 4 = 94. Near the left edge 125 - 150 =
    // -25 is moved to 100; near the right edge 725 would end at 1025, so it moves back to 900 -
    // 300 = 600.
    const QRect room(100, 50, 800, 600);
    const QSize popup(300, 200);
    const struct {
        const char *name;
        QRect anchor;
        QPoint at;
    } cases[] = {
        {"room enough", {480, 60, 40, 30}, {350, 94}},
        {"near the left edge", {110, 60, 30, 30}, {100, 94}},
        {"near the right edge", {860, 60, 30, 30}, {600, 94}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(underWithin(c.anchor, popup, room), c.at) << c.name;
    // When both edges cannot be kept, the left one wins, so the start of the popup stays visible.
    EXPECT_EQ(underWithin({110, 60, 30, 30}, QSize(900, 200), room).x(), 100) << "wider than the room";
}

// A popup asked to open at a point moves left and up only as far as it takes to stay in the room.
TEST(PopupPlacement, AtAPointWithinTheRoom)
{
    // The room ends at x = 900 and y = 650. Asked to open at y = 600, a popup 200 tall moves up to
    // 450; asked for x = 800, one 300 wide moves left to 600. One taller than the room keeps its
    // top edge at 50.
    const QRect room(100, 50, 800, 600);
    const QSize popup(300, 200);
    const struct {
        const char *name;
        QPoint asked, at;
    } cases[] = {
        {"room enough", {200, 100}, {200, 100}},
        {"near the bottom", {200, 600}, {200, 450}},
        {"near the right edge", {800, 100}, {600, 100}},
        {"past the top-left corner", {20, 10}, {100, 50}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(atWithin(c.asked, popup, room), c.at) << c.name;
    EXPECT_EQ(atWithin({200, 600}, QSize(300, 700), room), QPoint(200, 50)) << "taller than the room";
}

TEST(TitleBarActions, MapTheDesktopSetting)
{
    using Action = TitleBarZoom::Action;
    // Upper and lower case are treated alike. A missing setting and a value with no action of its
    // own, such as "lower", both mean zoom.
    const std::pair<std::optional<QString>, Action> cases[] = {{std::nullopt, Action::zoom},
                                                               {QStringLiteral("toggle-maximize"), Action::zoom},
                                                               {QStringLiteral("none"), Action::none},
                                                               {QStringLiteral("None"), Action::none},
                                                               {QStringLiteral("minimize"), Action::minimize},
                                                               {QStringLiteral("Fill"), Action::fill},
                                                               {QStringLiteral("lower"), Action::zoom}};
    for (const auto &[setting, action] : cases)
        EXPECT_EQ(TitleBarZoom::actionFor(setting), action) << setting.value_or(QStringLiteral("-")).toStdString();
}

// A window with a marked title bar 40 px high, holding one button and empty space to its right,
// above a content area that is not marked.
class TitleBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TitleBarZoom::install();
        window.resize(600, 400);
        auto *column = new QVBoxLayout(&window);
        bar = new QWidget;
        bar->setFixedHeight(40);
        TitleBarZoom::markAsTitleBar(bar);
        auto *row = new QHBoxLayout(bar);
        button = new PillButton(QStringLiteral("Nuevo"), PillButton::Kind::soft);
        row->addWidget(button);
        row->addStretch(1);
        content = new QWidget;
        column->addWidget(bar);
        column->addWidget(content, 1);
        window.show();
        drain();
    }
    // The setting belongs to an object shared by the process, so one left behind would change how
    // the next test's double-click behaves.
    void TearDown() override { platform::Appearance::shared().setTitleBarDoubleClick(std::nullopt); }

    bool doubleClick(QWidget *target, QPoint point)
    {
        const QPointF global = target->mapToGlobal(QPointF(point));
        QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(point), global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // Mouse events start out accepted, so the flag is cleared to make a true result mean that
        // something took the event.
        event.setAccepted(false);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    }

    QWidget window;
    QWidget *bar = nullptr;
    QWidget *content = nullptr;
    PillButton *button = nullptr;
};

TEST_F(TitleBarTest, OnlyTheBareBandAnswers)
{
    // Being inside the bar is not enough: the button is a child of it and still does not count.
    EXPECT_TRUE(TitleBarZoom::inBar(bar));
    EXPECT_FALSE(TitleBarZoom::inBar(button));
    EXPECT_FALSE(TitleBarZoom::inBar(content));
    window.setFixedSize(window.size());
    EXPECT_FALSE(TitleBarZoom::inBar(bar)) << "a window that cannot be resized";
}

TEST_F(TitleBarTest, NoneIsConsumedAndFillGoesAndComesBack)
{
    platform::Appearance::shared().setTitleBarDoubleClick(QStringLiteral("None"));
    const QRect start = window.geometry();
    // Ten pixels from the right end, in the stretch beyond the button. The check below stops the
    // test if that point is not the bare bar, since the rest depends on it.
    const QPoint bare(bar->width() - 10, 10);
    ASSERT_EQ(window.childAt(bar->mapTo(&window, bare)), bar);
    doubleClick(bar, bare);
    EXPECT_EQ(window.geometry(), start);

    platform::Appearance::shared().setTitleBarDoubleClick(QStringLiteral("Fill"));
    doubleClick(bar, bare);
    drain();
    const QRect available = window.screen()->availableGeometry();
    EXPECT_EQ(window.geometry(), available);
    // Filling a window that is already filled brings back the geometry it had before, so the first
    // fill must have remembered it.
    TitleBarZoom::instance()->act(&window, TitleBarZoom::Action::fill);
    drain();
    EXPECT_EQ(window.geometry(), start);

    // A double-click on the button is the button's.
    const QRect before = window.geometry();
    // Fill is still the chosen setting, so a double-click that got through to the bar would change
    // the geometry.
    doubleClick(button, QPoint(5, 5));
    EXPECT_EQ(window.geometry(), before);
}

} // namespace
