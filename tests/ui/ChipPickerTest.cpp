/*
 * Checks how a chip picks and shortens its label, how its menu mirrors the options and the
 * selection, and how it measures and paints with no options at all. The label rule is tested as a
 * table on the static shown(), without a widget. The menu test then follows one chip through
 * setOptions(), setSelection() and a triggered item, where the choice is only reported and the
 * owner has to write it back.
 */
#include "Render.h"

#include "ui/ChipPicker.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// Keeps the order of the pairs, which the menu test relies on when it reads items by index. Ids
// and labels are converted from UTF-8, so accents survive.
std::vector<ChoiceOption> options(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    std::vector<ChoiceOption> list;
    for (const auto &[id, label] : pairs)
        list.push_back({QString::fromUtf8(id), QString::fromUtf8(label)});
    return list;
}

TEST(ChipPicker, ShowsTheChosenLabelCutToItsLongest)
{
    // Exactly 22 letters, so a limit of 22 leaves it whole. One letter more makes 23 and is cut to
    // 21 plus the ellipsis: the ellipsis counts towards the limit.
    const QString label22 = QStringLiteral("abcdefghijklmnopqrstuv");
    struct Case {
        std::vector<ChoiceOption> options;
        const char *selection;
        // No value means no limit. Limits of 0, 1 and 2 all give one character and the ellipsis,
        // so a non-empty label never shrinks to the ellipsis alone. With 9, the kept 8 characters
        // are "Cuenta" and two spaces, and the spaces are then dropped.
        std::optional<int> longest;
        QString shown;
    };
    const Case cases[] = {
        {options({{"a", "Uno"}, {"b", "Dos"}}), "b", std::nullopt, QStringLiteral("Dos")},
        // Nothing matches (an account that left): the first label, nothing more.
        {options({{"a", "Uno"}, {"b", "Dos"}}), "gone", std::nullopt, QStringLiteral("Uno")},
        {options({{"a", "Uno"}}), "A", std::nullopt, QStringLiteral("Uno")},
        {{}, "a", std::nullopt, QString()},
        {{{QStringLiteral("a"), label22}}, "a", 22, label22},
        {{{QStringLiteral("a"), label22 + u'w'}}, "a", 22, label22.left(21) + u'…'},
        {{{QStringLiteral("a"), QStringLiteral("Largo")}}, "a", 0, QStringLiteral("L…")},
        {{{QStringLiteral("a"), QStringLiteral("Largo")}}, "a", 1, QStringLiteral("L…")},
        {{{QStringLiteral("a"), QStringLiteral("Largo")}}, "a", 2, QStringLiteral("L…")},
        // No space before the ellipsis: the kept piece is trimmed first.
        {{{QStringLiteral("a"), QStringLiteral("Cuenta  \tde trabajo")}}, "a", 9, QStringLiteral("Cuenta…")},
        // Characters as a person counts them: a flag is one.
        {{{QStringLiteral("a"), QStringLiteral("🇪🇸🇪🇸🇪🇸")}}, "a", 2, QStringLiteral("🇪🇸…")},
        {{{QStringLiteral("a"), QStringLiteral("🇪🇸🇪🇸")}}, "a", 2, QStringLiteral("🇪🇸🇪🇸")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChipPicker::shown(c.options, QString::fromUtf8(c.selection), c.longest), c.shown)
            << c.selection << " " << c.longest.value_or(-1);
}

TEST(ChipPicker, ItsMenuChecksTheChoiceAndReportsWithoutChangingItself)
{
    ChipPicker chip(QStringLiteral("cpu"), true, std::nullopt);
    chip.setOptions(options({{"", "Por defecto"}, {"opus", "Opus"}, {"haiku", "Haiku"}}));
    chip.setSelection(QStringLiteral("opus"));
    const QList<QAction *> items = chip.menu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[1]->text(), QStringLiteral("Opus"));
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_FALSE(items[0]->isChecked());

    QStringList chosen;
    QObject::connect(&chip, &ChipPicker::chosen, [&](const QString &id) { chosen << id; });
    // trigger() stands in for picking the item, so the menu never has to open and block the test.
    items[2]->trigger();
    EXPECT_EQ(chosen, QStringList{QStringLiteral("haiku")});
    // The owner decides: until it sets the selection, the chip still shows its own.
    EXPECT_EQ(chip.shown(), QStringLiteral("Opus"));

    // An unknown id leaves the whole menu unchecked, although the chip's text falls back to the
    // first label.
    chip.setSelection(QStringLiteral("gone"));
    for (QAction *item : chip.menu()->actions())
        EXPECT_FALSE(item->isChecked()) << item->text().toStdString();

    // New options rebuild the menu; the same ones leave it as it is.
    QAction *before = chip.menu()->actions().first();
    chip.setOptions(options({{"", "Por defecto"}, {"opus", "Opus"}, {"haiku", "Haiku"}}));
    // Comparing the action's address shows that the menu was not rebuilt; equal texts would not
    // prove it.
    EXPECT_EQ(chip.menu()->actions().first(), before);
    chip.setOptions(options({{"x", "Equis"}}));
    ASSERT_EQ(chip.menu()->actions().size(), 1);
    // The selection is still "gone", which the new options do not contain either, so the first new
    // label is shown.
    EXPECT_EQ(chip.shown(), QStringLiteral("Equis"));
}

TEST(ChipPicker, AChipWithoutOptionsStillDrawsItsMarkAndChevron)
{
    ChipPicker chip(QStringLiteral("folder"), false, std::nullopt);
    EXPECT_GT(chip.sizeHint().width(), 11 + 11 + 8);
    EXPECT_EQ(chip.sizeHint().height(), 28);
    chip.resize(chip.sizeHint());
    // The returned image is not examined; the call makes the chip paint with an empty option list.
    shot(&chip, false, QStringLiteral("chip-empty"));
}

} // namespace
