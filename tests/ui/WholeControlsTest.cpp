// The text check reaches what the controls show closed and what their menus list: a picker's
// choice cut at its edge, an "&" of a name read as a menu's shortcut mark, a title of two lines.

#include "support/TextCheck.h"
#include "ui/SelectMenu.h"

#include <QComboBox>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// A window with `control` in it, shown at `width`.
std::unique_ptr<QWidget> windowWith(QWidget *control, int width)
{
    auto window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    layout->addWidget(control);
    window->resize(width, 80);
    window->show();
    return window;
}

TEST(WholeControls, AClosedPickerShowsItsChoiceWholeOrTheCheckSaysSo)
{
    auto *picker = new QComboBox;
    picker->addItem(QStringLiteral("Diseño 🎨 ñandú, la tienda de los pájaros"));
    picker->setMinimumWidth(0);
    picker->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    const std::unique_ptr<QWidget> window = windowWith(picker, 400);
    EXPECT_TRUE(textsWhole(window.get()));
    window->resize(120, 80);
    const testing::AssertionResult narrow = textsWhole(window.get());
    EXPECT_FALSE(narrow);
    EXPECT_NE(std::string(narrow.message()).find("cut at the picker's edge"), std::string::npos) << narrow.message();
}

// A choice named with an "&" lists it as written, not as the mark of a shortcut key.
TEST(WholeControls, AMenuShowsAnAmpersandOfAName)
{
    auto *models = new SelectMenu({{QStringLiteral("opus"), QStringLiteral("Opus & Sonnet")},
                                   {QStringLiteral("haiku"), QStringLiteral("Haiku")}});
    models->setSelection(QStringLiteral("opus"));
    const std::unique_ptr<QWidget> window = windowWith(models, 300);
    EXPECT_TRUE(textsWhole(window.get()));

    auto *raw = new QMenu(window.get());
    raw->addAction(QStringLiteral("Opus & Sonnet"));
    const testing::AssertionResult marked = textsWhole(window.get());
    EXPECT_FALSE(marked) << "a bare \"&\" underlines the letter after it";
}

TEST(WholeControls, AWindowsTitleIsOneLine)
{
    const std::unique_ptr<QWidget> window = windowWith(new QWidget, 300);
    window->setWindowTitle(QStringLiteral("Ana revisora · Tienda"));
    EXPECT_TRUE(textsWhole(window.get()));
    window->setWindowTitle(QStringLiteral("Ana\nrevisora · Tienda"));
    EXPECT_FALSE(textsWhole(window.get()));
}

} // namespace
} // namespace corvane::test
