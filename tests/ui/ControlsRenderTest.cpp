/*
 * Renders the interface's controls off their real widgets and checks them by sampling single
 * points of the resulting images, and by reading the sizes, labels and signals the widgets report.
 * Most tests hang on one fixture that runs each of them in the light and the dark look, with shot
 * producing the image and at and near comparing a point with a theme colour. The appearance,
 * accent and preferences are shared by the whole process, so the fixture sets them before each
 * test, and the tests outside it set what they depend on themselves. The last tests measure and
 * cut text through Painting, including mixed left-to-right and right-to-left names.
 */
#include "Render.h"
#include "link/Names.h"

#include "platform/Appearance.h"
#include "platform/Defaults.h"
#include "support/Wait.h"
#include "ui/AccentOrbs.h"
#include "ui/AccentState.h"
#include "ui/OptionCards.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/PillField.h"
#include "ui/PillPicker.h"
#include "ui/PillStepper.h"
#include "ui/PillToggle.h"
#include "ui/SelectMenu.h"
#include "ui/SettingsBlocks.h"
#include "ui/StatusChip.h"
#include "ui/Theme.h"
#include "ui/TickStyle.h"
#include "ui/ToneNote.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::test::at;
using corvane::test::near;
using corvane::test::shot;

namespace {

// Every test starts with the blue accent, motion on and an empty preferences file.
class ControlsTest : public ::testing::TestWithParam<bool> {
protected:
    // Sets the shared state anew rather than restoring it afterwards. A test may therefore end
    // with another accent, as the one that leaves pink behind does, without colouring the next.
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test goes on with a
        // preferences path in a directory that could not be made.
        ASSERT_TRUE(m_dir.isValid());
        platform::Defaults::shared().useFile(m_dir.filePath(QStringLiteral("defaults.ini")));
        // The second argument is reduced motion. The first stays false in the dark runs too: the
        // look under test reaches the controls through the dark() each test hands to shot.
        platform::Appearance::shared().apply(false, false);
        AccentState::shared().setAccent(Accent::blue);
    }
    // True for the dark run. The same value goes to shot and to resolve, so the picture and the
    // expected colour always belong to one look.
    bool dark() const { return GetParam(); }
    QString suffix(const char *name) const { return QString::fromUtf8(name); }

    // GoogleTest builds a new fixture object for each test, so each gets its own directory,
    // removed with the object.
    QTemporaryDir m_dir;
};

TEST_P(ControlsTest, PillButtonsTakeTheirKindsColoursAndSizes)
{
    struct Case {
        PillButton::Kind kind;
        bool small;
        const char *name;
    };
    // The name serves twice, for the picture and for the message of a failed check, so it has to
    // stay distinct per row.
    const Case cases[] = {{PillButton::Kind::soft, false, "pill-soft"},
                          {PillButton::Kind::outline, false, "pill-outline"},
                          {PillButton::Kind::primary, false, "pill-primary"},
                          {PillButton::Kind::primary, true, "pill-primary-small"},
                          {PillButton::Kind::danger, false, "pill-danger"}};
    const AccentTones blue = tones(Accent::blue);
    for (const Case &c : cases) {
        PillButton button(QStringLiteral("Continuar"), c.kind, c.small);
        const QImage image = shot(&button, dark(), suffix(c.name));
        EXPECT_EQ(button.height(), c.small ? 26 : 32) << c.name;
        // The label's advance plus 14 points of padding on each side, or 11 when small: a label 60
        // points wide gives 88, or 82 when small.
        EXPECT_EQ(button.width(),
                  button.fontMetrics().horizontalAdvance(QStringLiteral("Continuar")) + (c.small ? 22 : 28));
        // A point inside the capsule, clear of the label.
        const QColor fill = at(image, 5, button.height() / 2.0);
        switch (c.kind) {
        case PillButton::Kind::soft: EXPECT_TRUE(near(fill, BUI::soft.resolve(dark()))) << c.name; break;
        case PillButton::Kind::outline: EXPECT_TRUE(near(fill, BUI::raised.resolve(dark()))) << c.name; break;
        // The sample at half height falls between the two tones of the fill, so it is held to both
        // with a wide tolerance instead of matching either closely.
        case PillButton::Kind::primary:
            EXPECT_TRUE(near(fill, blue.fillTop, 40) && near(fill, blue.fillBottom, 40)) << c.name;
            break;
        // Bounds on the channels instead of a theme colour, the same in both looks: clearly red,
        // with little green.
        case PillButton::Kind::danger:
            EXPECT_GT(fill.red(), 150);
            EXPECT_LT(fill.green(), 60);
            break;
        }
    }
}

// A pill with a symbol and a title shows both: the symbol first, as tall as the title's text,
// in the title's colour; the pill widens by the symbol and the room after it.
TEST_P(ControlsTest, PillButtonsDrawTheirSymbolBesideTheTitle)
{
    for (const bool small : {false, true}) {
        // A twin without the symbol gives the base size, so the check measures only what the
        // symbol adds and holds whatever the title's width is in the font at hand.
        PillButton plain(QStringLiteral("Nuevo agente"), PillButton::Kind::primary, small);
        PillButton button(QStringLiteral("Nuevo agente"), PillButton::Kind::primary, small);
        button.setSymbol(QStringLiteral("plus"));
        // pixelSize() is -1 for a font sized in points, so these sums need a button whose font is
        // set in pixels.
        const int size = button.font().pixelSize();
        EXPECT_EQ(button.sizeHint().width(), plain.sizeHint().width() + size + Space::sm) << small;
        EXPECT_EQ(button.sizeHint().height(), plain.sizeHint().height());
        const QImage image = shot(&button, dark(),
                                  small ? QStringLiteral("pill-symbol-small") : QStringLiteral("pill-symbol"));
        // The plus's bar crosses the middle of the symbol's square, in the title's white.
        const qreal padding = small ? 11 : 14;
        // The symbol's square begins where the padding ends. With a 13-pixel font in the regular
        // pill its centre lies at 14 + 6.5 = 20.5 points from the left.
        EXPECT_TRUE(near(at(image, padding + size / 2.0, button.height() / 2.0), Qt::white, 60)) << small;
        // In the room between the symbol and the title: the pill's own fill.
        EXPECT_FALSE(near(at(image, padding + size + Space::sm / 2.0, button.height() / 2.0), Qt::white, 60)) << small;
    }
}

// A note's symbol stands before its first line in the note's tone, light and dark.
TEST_P(ControlsTest, ANoteShowsItsSymbolBeforeItsTextInItsTone)
{
    ToneNote note(QStringLiteral("exclamationmark.triangle.fill"),
                  QStringLiteral("Necesita Node.js en el equipo del servidor y una línea más larga que el ancho"),
                  TextSize::body, Theme::amber);
    // The width is fixed before the shot so that the long text has to wrap; the height check at
    // the end depends on it.
    note.setFixedWidth(240);
    const QImage image = shot(&note, dark(), QStringLiteral("tone-note"));
    auto *text = note.findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(text);
    const QColor amber = Theme::amber.resolve(dark());
    // Some of the symbol's square, 13 points wide at the first line, is in the tone.
    bool toned = false;
    // Samples every half point and is content with one match, so the test does not depend on the
    // exact outline of the symbol.
    for (qreal x = 1; x < 13; x += 0.5)
        for (qreal y = 1; y < 16; y += 0.5)
            toned = toned || near(at(image, x, y), amber, 30);
    EXPECT_TRUE(toned);
    EXPECT_GT(note.height(), 30) << "the text wraps";
}

TEST_P(ControlsTest, DisabledPillsFadeAndPrimaryFollowsTheAccent)
{
    // The samples in this test are taken at (5, 16): inside the capsule, left of the label and at
    // half of the 32-point height.
    PillButton button(QStringLiteral("Crear"), PillButton::Kind::primary);
    const QColor enabled = at(shot(&button, dark(), QStringLiteral("pill-primary-blue")), 5, 16);
    // The button already exists and is not touched, so the next shot passes only if it takes the
    // accent anew when it paints.
    AccentState::shared().setAccent(Accent::pink);
    const QColor pink = at(shot(&button, dark(), QStringLiteral("pill-primary-pink")), 5, 16);
    EXPECT_TRUE(near(pink, tones(Accent::pink).fillTop, 40)) << pink.name().toStdString();
    // Blue and pink have to differ in the picture as well; otherwise the wide tolerance of the
    // check before could hide a button that never changed.
    EXPECT_FALSE(near(pink, enabled, 20));

    button.setEnabled(false);
    const QColor disabled = at(shot(&button, dark(), QStringLiteral("pill-primary-disabled")), 5, 16);
    // Only the red channel is compared. For example, a pill red of 230 over a ground red of 30
    // gives 0.45 * 230 + 0.55 * 30 = 120, give or take 8.
    const QColor ground = BUI::window.resolve(dark());
    // 45 % of the pill over the ground.
    EXPECT_NEAR(disabled.red(), 0.45 * pink.red() + 0.55 * ground.red(), 8);
}

TEST_P(ControlsTest, PillToggleShowsItsStateInTheTrack)
{
    PillToggle toggle(QStringLiteral("Notificar"));
    const QImage offImage = shot(&toggle, dark(), QStringLiteral("toggle-off"));
    // Read once and used for the later pictures too, which holds because the track stays in place
    // when the state changes; only the thumb moves.
    const QRectF track = toggle.switchRect();
    // The track is sampled at the end the thumb has left free: the trailing end while off, and the
    // leading end once it is on.
    EXPECT_TRUE(near(at(offImage, track.right() - 4, track.center().y()), BUI::softHover.resolve(dark())));
    EXPECT_EQ(toggle.accessibleDescription(), QStringLiteral("Apagado"));

    toggle.setChecked(true);
    const QImage onImage = shot(&toggle, dark(), QStringLiteral("toggle-on"));
    // An exact comparison, so a thumb still on its way when the shot is taken fails here.
    EXPECT_EQ(toggle.thumbPosition(), 1.0) << "the thumb stands at the trailing end";
    EXPECT_TRUE(near(at(onImage, track.left() + 4, track.center().y()), tones(Accent::blue).c500));
    EXPECT_EQ(toggle.accessibleDescription(), QStringLiteral("Encendido"));
    EXPECT_EQ(track.size(), QSizeF(40, 24));

    // The toggle stays checked while disabled, so the same point as before shows the accent, now
    // faded, and has to differ from the full tone.
    toggle.setEnabled(false);
    const QColor faded = at(shot(&toggle, dark(), QStringLiteral("toggle-disabled")), track.left() + 4,
                            track.center().y());
    EXPECT_FALSE(near(faded, tones(Accent::blue).c500, 20));
    toggle.click();
    EXPECT_TRUE(toggle.isChecked()) << "a disabled toggle does not change";
}

TEST_P(ControlsTest, PillToggleWithLabelAnswersOnTheWholeRow)
{
    PillToggle toggle(QStringLiteral("Mantener despierto"), true);
    toggle.resize(240, toggle.sizeHint().height());
    toggle.show();
    // The events are built by hand and sent straight to the toggle, near the left end of a row 240
    // points wide. sendEvent returns after the handler has run, so the state can be checked at
    // once.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 10), QPointF(5, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // On a release the set of held buttons no longer includes the left one, hence NoButton after
    // LeftButton.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 10), QPointF(5, 10), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&toggle, &press);
    QApplication::sendEvent(&toggle, &release);
    EXPECT_TRUE(toggle.isChecked());
    shot(&toggle, dark(), QStringLiteral("toggle-labelled"));
}

TEST_P(ControlsTest, PillPickerThumbSitsOnlyUnderTheSelection)
{
    PillPicker picker({{1, QStringLiteral("Libre")}, {2, QStringLiteral("Zonas")}, {3, QStringLiteral("Columnas")}});
    const QImage none = shot(&picker, dark(), QStringLiteral("picker-none"));
    EXPECT_TRUE(picker.thumbRect().isNull());
    // segmentRect takes a position counted from 0, while setSelection takes an option's value.
    // Position 1 and value 2 both mean "Zonas" here.
    const QRectF second = picker.segmentRect(1);
    EXPECT_TRUE(near(at(none, second.left() + 3, second.center().y()), BUI::soft.resolve(dark())));

    // The same point is sampled before and after the selection, so the change from the track's
    // colour to the thumb's can only come from the thumb.
    picker.setSelection(2);
    const QImage chosen = shot(&picker, dark(), QStringLiteral("picker-selected"));
    EXPECT_EQ(picker.thumbRect(), second);
    EXPECT_TRUE(near(at(chosen, second.left() + 3, second.center().y()), BUI::thumb.resolve(dark())));
    EXPECT_EQ(picker.height(), 32);

    // Starts as an invalid QVariant, which does not equal 2, so the last check fails if the signal
    // never arrives.
    QVariant pressed;
    QObject::connect(&picker, &PillPicker::activated, [&](const QVariant &value) { pressed = value; });
    picker.show();
    const QPointF point = second.center();
    // Only a release is sent, with no press before it: the picker has to act on the release. The
    // segment is already selected, and it must still report its value.
    QMouseEvent release(QEvent::MouseButtonRelease, point, point, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&picker, &release);
    EXPECT_EQ(pressed, QVariant(2)) << "pressing the selected segment writes it again";
}

TEST_P(ControlsTest, SelectMenuLabelsTheFirstMatchingOption)
{
    // Two options share the value "a", so selecting by value is ambiguous on purpose; the first
    // has to win both in the label and in the menu's check mark.
    SelectMenu menu({{QStringLiteral("a"), QStringLiteral("Primero")},
                     {QStringLiteral("a"), QStringLiteral("Gemelo")},
                     {QStringLiteral("b"), QStringLiteral("Otro")}});
    menu.setSelection(QStringLiteral("a"));
    shot(&menu, dark(), QStringLiteral("select-menu"));
    EXPECT_EQ(menu.currentLabel(), QStringLiteral("Primero"));
    EXPECT_EQ(menu.height(), 32);
    // With no section titles the actions stand in the order of the options, so action 0 is
    // "Primero" and action 1 its twin.
    const auto checked = menu.menu()->actions();
    EXPECT_TRUE(checked[0]->isChecked());
    EXPECT_FALSE(checked[1]->isChecked());

    // No option has this value. The label empties, no action stays checked, and the width falls to
    // 32, the same as the height.
    menu.setSelection(QStringLiteral("zzz"));
    shot(&menu, dark(), QStringLiteral("select-menu-none"));
    EXPECT_TRUE(menu.currentLabel().isEmpty());
    EXPECT_EQ(menu.width(), 32) << "only the chevron remains";
    for (QAction *action : menu.menu()->actions())
        EXPECT_FALSE(action->isChecked());
}

// A list that opens on a section's title shows the title with room above it, not pressed
// against the menu's edge.
TEST(SelectMenuTest, AnOpeningTitleStandsClearOfTheMenusEdge)
{
    // The third text of an option is the title of the section that starts with it. On the first
    // option it makes the menu open with a separator instead of a row.
    SelectMenu select({{QStringLiteral("a"), QStringLiteral("Uno"), QStringLiteral("Versiones anteriores")},
                       {QStringLiteral("b"), QStringLiteral("Dos")}});
    QMenu *menu = select.menu();
    // The menu is never shown here, so its style has to be applied by hand before its geometry
    // means anything.
    menu->ensurePolished();
    ASSERT_TRUE(menu->actions().constFirst()->isSeparator());
    EXPECT_GE(menu->actionGeometry(menu->actions().constFirst()).top(), 4);
}

// A section's title starts where the rows' texts start, and its rule stops short of the right
// edge, no nearer to it than the rows' marks and no farther than the title is from the left.
TEST_P(ControlsTest, ASectionTitleKeepsTheMenusMargins)
{
    // The section begins at the second option, which gives three actions from two options: "Opus",
    // the title, "Claude 3 Haiku".
    SelectMenu select(
        {{QStringLiteral("opus"), QStringLiteral("Opus")},
         {QStringLiteral("c3"), QStringLiteral("Claude 3 Haiku"), QStringLiteral("Versiones anteriores")}});
    QMenu *menu = select.menu();
    const QImage image = shot(menu, dark(), QStringLiteral("select-menu-section"));
    const QList<QAction *> actions = menu->actions();
    // Fatal checks, because the code below indexes these actions and takes number 1 for the title.
    ASSERT_EQ(actions.size(), 3);
    ASSERT_TRUE(actions[1]->isSeparator());
    // The first and last columns, in points, where anything is drawn over the row's ground,
    // inside the menu's frame.
    const auto ink = [&](const QRect &area) {
        // The ground is read from the row's own top right corner, 3 points in, so this corner has
        // to stay free of text and rule.
        const QColor ground = at(image, area.right() - 3, area.top() + 3);
        int first = -1;
        int last = -1;
        // Walks the columns from left to right and leaves a column at its first inked point. Ink
        // in columns 14 to 40 and 60 to 90 gives {14, 90}; a blank area gives {-1, -1}, which the
        // checks on the starts catch.
        for (int x = area.left() + 3; x <= area.right() - 3; ++x)
            for (int y = area.top() + 3; y <= area.bottom() - 3; ++y)
                if (!near(at(image, x, y), ground, 12)) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
        return std::pair{first, last};
    };
    const auto [rowStart, rowEnd] = ink(menu->actionGeometry(actions[0]));
    // In the title's row the first ink is the title's first letter and the last is the end of the
    // rule that follows it, so one scan measures both margins.
    const auto [titleStart, ruleEnd] = ink(menu->actionGeometry(actions[1]));
    ASSERT_GE(rowStart, 0);
    ASSERT_GE(titleStart, 0);
    EXPECT_NEAR(titleStart, rowStart, 1) << "the title starts where the rows' texts do";
    // QRect::right() is the last column inside the rectangle, so this counts the blank columns
    // after the rule: a row ending at 199 with a rule ending at 187 leaves 12.
    const int rightMargin = menu->actionGeometry(actions[1]).right() - ruleEnd;
    EXPECT_GE(rightMargin, 8) << "the rule stops short of the edge";
    EXPECT_LE(rightMargin, titleStart) << "the rule reaches the right margin";
}

// An unticked box shows its edge against the ground in either look.
TEST_P(ControlsTest, AnUntickedBoxShowsItsEdge)
{
    QCheckBox tick;
    TickStyle::install(&tick);
    const QImage image = shot(&tick, dark(), QStringLiteral("tick-off"));
    // The style itself is asked where the indicator lies, so the test follows the box if it moves.
    // initFrom copies the widget's present rectangle, which is why this comes after the shot.
    QStyleOptionButton option;
    option.initFrom(&tick);
    const QRect box = tick.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &tick);
    const QColor ground = dark() ? darkPalette().color(QPalette::Window) : lightPalette().color(QPalette::Window);
    bool edge = false;
    // One sample that stands out from the ground is enough. The box is unticked, so no tick mark
    // can supply it.
    for (qreal y = box.top(); y <= box.bottom(); y += 0.5)
        for (qreal x = box.left(); x <= box.right(); x += 0.5)
            edge = edge || !near(at(image, x, y), ground, 24);
    EXPECT_TRUE(edge);
}

TEST_P(ControlsTest, FieldShowsTheRingOnlyWithFocusAndKeepsItsSize)
{
    // Two fields are needed so that the focus can rest on the other one while the plain picture is
    // taken.
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *field = new PillField;
    auto *other = new PillField;
    layout->addWidget(field);
    layout->addWidget(other);
    window.show();
    // Qt gives keyboard focus only within the active window; without this, setFocus would not make
    // the field show its ring.
    QApplication::setActiveWindow(&window);
    other->setFocus();
    field->setText(QStringLiteral("https://servidor:8123"));
    const QSize before = field->size();
    const QImage plain = shot(field, dark(), QStringLiteral("field"));
    field->setFocus();
    const QImage focused = shot(field, dark(), QStringLiteral("field-focused"));
    EXPECT_EQ(field->size(), before);
    const QColor accent = tones(Accent::blue).c500;
    // The point lies 0.6 below the top edge, within the ring's line. The plain picture is sampled
    // at the same place, so an edge in the accent's colour without focus would fail.
    EXPECT_TRUE(near(at(focused, field->width() / 2.0, 0.6), accent, 30));
    EXPECT_FALSE(near(at(plain, field->width() / 2.0, 0.6), accent, 30));
    // Near the bottom edge, below the text, where the field shows its bare fill.
    EXPECT_TRUE(near(at(plain, 14, field->height() - 3), BUI::soft.resolve(dark())));
}

TEST_P(ControlsTest, StatusChipsDrawADotExceptWhenPlain)
{
    // The first entry spells out std::pair so that the list has a type to deduce; the other braces
    // convert to it.
    for (const auto &[tone, name] : {std::pair{StatusChip::Tone::ok, "chip-ok"},
                                     {StatusChip::Tone::gold, "chip-gold"},
                                     {StatusChip::Tone::amber, "chip-amber"},
                                     {StatusChip::Tone::plain, "chip-plain"}}) {
        StatusChip chip(QStringLiteral("Conectado"), tone);
        const QImage image = shot(&chip, dark(), QString::fromUtf8(name));
        EXPECT_EQ(chip.height(), 22);
        // The dot starts 9 points in and has a radius of 3, which puts its centre at x = 12, at
        // half of the 22-point height.
        const QColor dotCentre = at(image, 9 + 3, 11);
        // Compares two truths: a chip with a dot has to show its tone here, and the plain one must
        // not.
        EXPECT_EQ(near(dotCentre, chip.toneColor(), 20), tone != StatusChip::Tone::plain) << name;
    }
}

TEST_P(ControlsTest, AccentOrbsRingTheChosenOneInItsDeeperTone)
{
    AccentOrbs orbs;
    orbs.setSelection(Accent::rainbow);
    shot(&orbs, dark(), QStringLiteral("accent-orbs"));
    for (const Accent accent : allAccents) {
        Orb *orb = orbs.orb(accent);
        ASSERT_NE(orb, nullptr);
        // Each orb is rendered by itself, so the point (16, 1.5), at the top where the ring
        // passes, is in the orb's own coordinates.
        const QImage image = shot(orb, dark(), QStringLiteral("orb-") + rawValue(accent));
        const bool chosen = accent == Accent::rainbow;
        EXPECT_EQ(orb->chosen(), chosen);
        // Checks both ways for each accent: the chosen orb wears its deeper tone at the ring, and
        // the others must not show theirs there.
        EXPECT_EQ(near(at(image, 16, 1.5), tones(accent).c600, 30), chosen) << rawValue(accent).toStdString();
        EXPECT_EQ(orb->toolTip(), accentName(accent));
    }
    // Starts at an accent other than the one clicked, so the comparison proves that the signal
    // came. The click also has to move the selection without a call to setSelection.
    Accent picked = Accent::blue;
    QObject::connect(&orbs, &AccentOrbs::activated, [&](Accent accent) { picked = accent; });
    orbs.orb(Accent::teal)->click();
    EXPECT_EQ(picked, Accent::teal);
    EXPECT_TRUE(orbs.orb(Accent::teal)->chosen());
}

TEST_P(ControlsTest, OptionCardsLayOutUpToThreeColumnsAndMarkTheSelection)
{
    // Stands in for the pictures of real options. Odd and even values get different colours, so
    // neighbouring cards can be told apart.
    auto picture = [](QPainter &painter, const QRectF &rect, const QVariant &value) {
        painter.fillRect(rect, value.toInt() % 2 ? QColor(120, 150, 255) : QColor(255, 170, 90));
    };
    // The number of cards and the columns expected: as many columns as cards, up to three, so five
    // cards take two rows.
    for (const auto &[count, columns] : {std::pair{1, 1}, {2, 2}, {5, 3}}) {
        std::vector<OptionCards::Option> options;
        // Only the first card has a second text, so it may need more height than its neighbour;
        // the check on equal tops below guards that uneven case.
        for (int i = 0; i < count; ++i)
            options.push_back(
                {i, QStringLiteral("Opción %1").arg(i), i == 0 ? QStringLiteral("Con texto") : QString()});
        OptionCards cards(options, picture);
        cards.setSelection(0);
        cards.resize(480, 10);
        const QImage image = shot(&cards, dark(), QStringLiteral("option-cards-%1").arg(count));
        EXPECT_EQ(cards.columns(), columns);
        QAbstractButton *first = cards.card(0);
        // x() and y() are relative to the card's parent and are used here as positions in the
        // picture, so the cards have to be direct children of the rendered widget. One point below
        // the top edge lies on the border.
        const QColor border = at(image, first->x() + first->width() / 2.0, first->y() + 1);
        EXPECT_TRUE(near(border, tones(Accent::blue).c500, 30)) << count;
        if (count > 1) {
            QAbstractButton *second = cards.card(1);
            EXPECT_EQ(second->y(), first->y()) << "cards of one row keep their tops aligned";
            EXPECT_FALSE(
                near(at(image, second->x() + second->width() / 2.0, second->y() + 1), tones(Accent::blue).c500, 30));
        }
    }
}

TEST_P(ControlsTest, RadioIsAnAccentDiscWhenOn)
{
    Radio radio;
    radio.setOn(true);
    const QImage on = shot(&radio, dark(), QStringLiteral("radio-on"));
    EXPECT_TRUE(near(at(on, 9, 9), Qt::white));
    // Above the white centre the disc shows its accent. When off, the centre falls back to the
    // window's ground, so the ring is hollow.
    EXPECT_TRUE(near(at(on, 9, 2), tones(Accent::blue).c500, 20));
    radio.setOn(false);
    const QImage off = shot(&radio, dark(), QStringLiteral("radio-off"));
    EXPECT_TRUE(near(at(off, 9, 9), BUI::window.resolve(dark())));
}

TEST_P(ControlsTest, SettingsGroupSeparatesItsRowsAndKeepsRowsTall)
{
    SettingsGroup group(QStringLiteral("Ventana"), QStringLiteral("Se aplica a todas las ventanas."));
    group.addItem(new SettingsRow(QStringLiteral("Notificar"), QStringLiteral("Cuando un agente te espera."),
                                  QStringLiteral("bell.badge"), new PillToggle(QStringLiteral("Notificar"))));
    // A row with neither a second text nor a symbol, the one with the least content; it has to
    // reach the 58 points checked below as well.
    group.addItem(new SettingsRow(QStringLiteral("Tamaño"), QString(), QString(), new PillStepper(10, 20)));
    group.addItem(
        new SettingsRow(QStringLiteral("Acento"), QString(), QStringLiteral("paintbrush.fill"), new AccentOrbs));
    group.resize(560, 10);
    shot(&group, dark(), QStringLiteral("settings-group"));
    // Separators stand only between rows: three rows have two.
    EXPECT_EQ(group.separatorCount(), 2);
    for (auto *row : group.findChildren<SettingsRow *>())
        EXPECT_GE(row->height(), 58);
}

// Runs each test of the fixture twice, with false for light and true for dark. The returned word
// becomes part of the test's name, where GoogleTest accepts no spaces.
INSTANTIATE_TEST_SUITE_P(LightAndDark, ControlsTest, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "dark" : "light"; });

TEST(PillStepperRule, StepsByOneWithinTheRange)
{
    struct Case {
        double value;
        int direction;
        double expected;
    };
    // A step adds or takes 1 and is then held within 10 to 20: 19.5 + 1 = 20.5 becomes 20, and
    // 10.5 - 1 = 9.5 becomes 10. At the ends, a step outwards changes nothing.
    const Case cases[] = {{10, -1, 10}, {10, +1, 11}, {19.5, +1, 20}, {20, +1, 20}, {10.5, -1, 10}, {15, -1, 14}};
    for (const Case &c : cases)
        EXPECT_EQ(PillStepper::stepped(c.value, 10, 20, c.direction), c.expected) << c.value << " " << c.direction;

    // The same rule seen through the buttons: at either end of the range, the button that would
    // step past it is disabled.
    PillStepper stepper(10, 20);
    stepper.setValue(10);
    EXPECT_FALSE(stepper.minus()->isEnabled());
    EXPECT_TRUE(stepper.plus()->isEnabled());
    stepper.plus()->click();
    EXPECT_EQ(stepper.value(), 11);
    stepper.setValue(19.5);
    stepper.plus()->click();
    EXPECT_EQ(stepper.value(), 20);
    EXPECT_FALSE(stepper.plus()->isEnabled());
}

TEST(ControlsKeyboard, TabReachesEveryControl)
{
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    // Qt's default Tab order follows the order in which the widgets join the window, so this list
    // is both the layout and the expected path of the focus. The layout hands them to the window,
    // which deletes them.
    QList<QWidget *> controls{new PillButton(QStringLiteral("A"), PillButton::Kind::soft),
                              new PillToggle(QStringLiteral("B")), new PillPicker({{1, QStringLiteral("C")}}),
                              new SelectMenu({{1, QStringLiteral("D")}}), new PillField};
    for (QWidget *control : controls)
        layout->addWidget(control);
    window.show();
    QApplication::setActiveWindow(&window);
    controls.first()->setFocus();
    // The first control already has the focus, so one Tab has to reach control 1, the next control
    // 2, and so on. A control that refuses the focus also shifts the ones after it.
    for (int i = 1; i < controls.size(); ++i) {
        corvane::test::pressTab();
        EXPECT_TRUE(controls[i]->hasFocus()) << i;
    }
}

} // namespace

namespace {

// Stands outside the fixture and sets the motion preference itself, once per pass. The look is
// light in both passes.
TEST(PillButtonPress, ShrinksAndDarkensSoftPillsUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        platform::Appearance::shared().apply(false, reduced);
        PillButton button(QStringLiteral("Cancelar"), PillButton::Kind::soft);
        button.resize(button.sizeHint());
        button.show();
        const QPointF centre = QRectF(button.rect()).center();
        QMouseEvent press(QEvent::MouseButtonPress, centre, button.mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // No release follows, so the button stays held down while the picture is taken.
        QApplication::sendEvent(&button, &press);
        // The press may take time to run its course, and a picture taken midway would show neither
        // the final grey nor the final size.
        EXPECT_TRUE(test::waitUntil([&] { return qFuzzyCompare(button.pressProgress(), 1.0); }))
            << button.pressProgress();
        const QImage image = shot(&button, false,
                                  reduced ? QStringLiteral("pill-soft-pressed-reduced")
                                          : QStringLiteral("pill-soft-pressed"));
        // The fill turns to the pressed grey either way; the pill shrinks only with motion on.
        EXPECT_TRUE(near(at(image, button.width() / 2.0, 3), BUI::softHover.resolve(false), 6));
        // The middle of the top edge. A pill 32 points high drawn at 97 % about its centre leaves
        // 32 * 0.03 / 2 = 0.48 points free at the top, so y = 0.2 shows the window's ground; at
        // full size it shows the fill.
        const QColor corner = at(image, button.width() / 2.0, 0.2);
        EXPECT_EQ(near(corner, BUI::window.resolve(false), 6), !reduced) << "top edge at 97 % leaves a gap";
    }
    // The appearance is shared by the process, so motion is turned back on for the tests that run
    // later.
    platform::Appearance::shared().apply(false, false);
}

} // namespace

namespace {

// Whether the "…" of a cut text stands where its reader meets the cut, laid out as the
// interface lays out its lines (left to right) in `font`: after the last letter kept when that
// letter reads left to right, at its left when it reads right to left (Hebrew, Arabic).
inline testing::AssertionResult ellipsisWhereTheCutIs(const QString &shown, const QFont &font)
{
    const qsizetype ellipsis = shown.lastIndexOf(QChar(0x2026));
    if (ellipsis < 0)
        return testing::AssertionFailure() << "no ellipsis in " << shown.toStdString();
    // Steps back over spaces, punctuation and invisible direction marks, none of which tells which
    // way the text was being read.
    qsizetype last = ellipsis - 1;
    while (last >= 0 && !shown[last].isLetter())
        --last;
    // With no letter before the ellipsis there is no side for it to stand on, so the text passes.
    if (last < 0)
        return testing::AssertionSuccess();
    const bool rightToLeft = shown[last].direction() == QChar::DirR || shown[last].direction() == QChar::DirAL;
    QTextLayout layout(shown, font);
    QTextOption option;
    // The base direction is fixed, since a text that begins with Hebrew or Arabic could otherwise
    // be laid out from the right and turn the expected sides around.
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    // The place of one character in the finished line. The boxes of its glyph runs are united,
    // starting from an empty rectangle, which leaves the first one unchanged.
    const auto box = [&](qsizetype at) {
        QRectF found;
        for (const QGlyphRun &run : layout.glyphRuns(int(at), 1))
            found |= run.boundingRect();
        return found;
    };
    // Compares the middle of the dots with the letter's box. For a letter from 30 to 38, the dots
    // have to be centred at 38 or beyond when it reads left to right, and at 30 or before when it
    // reads right to left.
    const qreal dots = box(ellipsis).center().x();
    const bool beside = rightToLeft ? dots <= box(last).left() : dots >= box(last).right();
    if (beside)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "in " << shown.toStdString() << " the \"…\" stands at " << dots
                                       << ", on the far side of the " << (rightToLeft ? "right-to-left" : "")
                                       << " letter it follows, at " << box(last).left() << " to " << box(last).right();
}

// A line break in a one-line text (a multi-line command shown as a preview) reads as a space:
// measured as one, so the text is drawn whole when it fits and cut with an ellipsis when not.
TEST(PaintingText, ReadsLineBreaksAsSpacesWhenItMeasuresAndCuts)
{
    const QFont font = Painting::font(12);
    const QFontMetricsF metrics(font);
    const QString command = QStringLiteral("Bash: rm -rf build\nls -la");
    const QString spaced = QStringLiteral("Bash: rm -rf build ls -la");
    // The width with a space in place of the line break is the reference for everything below: the
    // advance, the width that just fits and the one that does not.
    const qreal whole = metrics.horizontalAdvance(spaced);

    QImage image(int(whole) + 40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const qreal taken = Painting::text(painter, command, font, Qt::black, 0, 15, std::ceil(whole));
    // Painting has to be finished before the image's pixels are read.
    painter.end();
    EXPECT_NEAR(taken, whole, 1);
    // The last letter is drawn whole: there is ink over the right half of its place.
    const qreal lastStart = metrics.horizontalAdvance(spaced.chopped(1));
    bool inked = false;
    // Looks only at the right half of the last letter: for one from 140 to 147, columns 143 to
    // 146. The image began transparent, so any solid alpha is ink.
    for (int x = int((lastStart + whole) / 2); x < int(whole); ++x)
        for (int y = 0; y < image.height(); ++y)
            inked = inked || qAlpha(image.pixel(x, y)) > 100;
    EXPECT_TRUE(inked) << "the \"a\" of \"-la\" is cut";

    // The break of two characters, \r\n, becomes one space rather than two, and the Unicode line
    // separator counts as a break as well.
    const struct {
        QString text;
        qreal width;
        QString shown;
    } cases[] = {
        {command, std::ceil(whole), spaced},
        {QStringLiteral("uno\r\ndos\u2028tres"), 1000, QStringLiteral("uno dos tres")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Painting::oneLine(c.text, font, c.width), c.shown);
    // Four points less than the text needs, so it must be cut; the line break lies in the part
    // that is kept and still has to read as a space.
    const QString cut = Painting::oneLine(command, font, whole - 4);
    EXPECT_TRUE(cut.endsWith(QChar(0x2026))) << cut.toStdString();
    EXPECT_FALSE(cut.contains(u'\n'));
}

// Where a line of the interface cuts a name inside a right-to-left run, the reader of that run
// meets the cut at its left: the "…" stands there, beside the last letter kept, not at the run's
// far end where the reader began. In a left-to-right run it stands after its last letter.
TEST(PaintingText, AnEllipsisStandsWhereTheReaderMeetsTheCut)
{
    const QFont font = Painting::font(13);
    // The first text goes in as it is, the others through Names::inLine. Between them the
    // right-to-left run comes last, first, in the middle and alone.
    const QString texts[] = {
        QStringLiteral("Deploy שרת הבדיקות"),
        Names::inLine(QStringLiteral("Deploy שרת הבדיקות")),
        Names::inLine(QStringLiteral("שרת הבדיקות Deploy")),
        Names::inLine(QStringLiteral("Build עם בדיקות and release")),
        Names::inLine(QStringLiteral("مساعد المحادثات")),
    };
    int cut = 0;
    for (const QString &text : texts) {
        // Sweeps the widths in steps of 9 up to the text's full length, so that the cut falls in
        // different letters and on both sides of a change of direction.
        for (qreal width = 40; width < QFontMetricsF(font).horizontalAdvance(text); width += 9) {
            const QString shown = Painting::oneLine(text, font, width);
            if (!shown.contains(QChar(0x2026)))
                continue;
            ++cut;
            EXPECT_TRUE(ellipsisWhereTheCutIs(shown, font));
        }
    }
    // The loop skips texts that were not cut, so without this count it could pass having checked
    // nothing.
    EXPECT_GT(cut, 20);
}

} // namespace
