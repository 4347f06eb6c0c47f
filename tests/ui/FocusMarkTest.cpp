#include "ui/FocusMark.h"

#include "Render.h"
#include "support/ScreensFolder.h"
#include "support/Wait.h"
#include "ui/Accent.h"
#include "ui/AccentOrbs.h"
#include "ui/AccentState.h"
#include "ui/ChipPicker.h"
#include "ui/GhostButton.h"
#include "ui/PillButton.h"
#include "ui/PillPicker.h"
#include "ui/PillSwitch.h"
#include "ui/PillToggle.h"
#include "ui/SelectMenu.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// A window of the look's ground with a line field first and the control under test after it.
struct FieldThenControl {
    explicit FieldThenControl(QWidget *control, bool dark)
    {
        window.setPalette(dark ? darkPalette() : lightPalette());
        window.setAutoFillBackground(true);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(24, 24, 24, 24);
        column->setSpacing(16);
        column->addWidget(field);
        column->addWidget(control);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget window;
    QLineEdit *field = new QLineEdit;
};

// What the window shows of `control` and the 4 px around it, where its ring goes, saved for a
// person to look at; with `outside`, the control itself left blank.
QImage ringBand(QWidget *control, const QString &name, bool outside = false)
{
    QWidget *top = control->window();
    const QRect frame(control->mapTo(top, QPoint()), control->size());
    QImage image = top->grab(frame.adjusted(-4, -4, 4, 4)).toImage().convertToFormat(QImage::Format_ARGB32);
    QDir().mkpath(test::screensFolder());
    image.save(test::screensFolder() + u'/' + name + QStringLiteral(".png"));
    if (outside) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(4, 4), control->size()), Qt::transparent);
    }
    return image;
}

int pixelsNear(const QImage &image, const QColor &tone)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y).alpha() == 255 && test::near(image.pixelColor(x, y), tone, 40);
    return count;
}

class FocusMarkTest : public ::testing::TestWithParam<bool> {
protected:
    FocusMarkTest() { FocusMark::install(&owner); }
    bool dark() const { return GetParam(); }
    QColor ink() const { return tones(AccentState::shared().accent()).ink.resolve(dark()); }

    QObject owner;
};

// Each kind of control of ours, and the style's own: reached by Tab it wears the ring all around
// it, in the accent's ink, which reads on the look's ground and around a control of the accent's
// own colour; reached by a click, or before it has the focus, it wears none.
TEST_P(FocusMarkTest, TabRingsEveryKindOfControlAndAClickDoesNot)
{
    const struct {
        const char *name;
        std::function<QWidget *()> make;
    } controls[] = {
        {"pill", [] { return new PillButton(QStringLiteral("Cancelar"), PillButton::Kind::soft); }},
        {"primary pill", [] { return new PillButton(QStringLiteral("Lanzar agente"), PillButton::Kind::primary); }},
        {"toggle", [] { return new PillToggle(QStringLiteral("Activa")); }},
        {"picker",
         [] {
             return new PillPicker({{1, QStringLiteral("Uno")}, {2, QStringLiteral("Dos")}});
         }},
        {"switch",
         [] {
             return new PillSwitch({QStringLiteral("Tarjeta"), QStringLiteral("Lista")});
         }},
        {"select menu",
         [] {
             return new SelectMenu({{1, QStringLiteral("Preguntar")}});
         }},
        {"chip", [] { return new ChipPicker(QStringLiteral("cpu"), false, std::nullopt); }},
        {"ghost", [] { return new GhostButton(QStringLiteral("xmark"), QStringLiteral("Cerrar"), 14); }},
        {"push button", [] { return new QPushButton(QStringLiteral("Entendido")); }},
        {"check box", [] { return new QCheckBox(QStringLiteral("Recordar")); }},
        {"combo box",
         [] {
             auto *combo = new QComboBox;
             combo->addItem(QStringLiteral("Preguntar"));
             return combo;
         }},
    };
    for (const auto &each : controls) {
        QWidget *control = each.make();
        FieldThenControl form(control, dark());
        const QString name = QString::fromLatin1(each.name).replace(u' ', u'-')
            + (dark() ? QStringLiteral("-dark") : QStringLiteral("-light"));
        const int perimeter = control->width() + control->height();

        form.field->setFocus(Qt::MouseFocusReason);
        const QString plainName = QStringLiteral("focus-%1-plain").arg(name);
        const int plain = pixelsNear(ringBand(control, plainName), ink());
        const int plainOutside = pixelsNear(ringBand(control, plainName, true), ink());
        QTest::keyClick(form.field, Qt::Key_Tab);
        ASSERT_TRUE(control->hasFocus()) << each.name;
        EXPECT_TRUE(FocusMark::shows(control)) << each.name;
        EXPECT_GE(pixelsNear(ringBand(control, QStringLiteral("focus-%1-tab").arg(name)), ink()) - plain, perimeter)
            << each.name;

        form.field->setFocus(Qt::MouseFocusReason);
        // A click on a button with a menu waits in the menu until it closes.
        QTimer::singleShot(50, [] {
            if (QWidget *menu = QApplication::activePopupWidget())
                menu->close();
        });
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
        if (QWidget *menu = QApplication::activePopupWidget())
            menu->close();
        QApplication::processEvents();
        EXPECT_FALSE(FocusMark::shows(control)) << each.name;
        EXPECT_LE(pixelsNear(ringBand(control, QStringLiteral("focus-%1-click").arg(name), true), ink()),
                  plainOutside + 2)
            << each.name;
    }
}

// The mark stays while a popup borrows the focus and gives it back, and a press of the mouse
// anywhere ends it.
TEST_P(FocusMarkTest, TheMarkOutlivesAPopupButNotAClick)
{
    auto *button = new PillButton(QStringLiteral("Más ajustes…"), PillButton::Kind::soft);
    FieldThenControl form(button, dark());
    form.field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(form.field, Qt::Key_Tab);
    ASSERT_TRUE(FocusMark::shows(button));

    QMenu menu;
    menu.addAction(QStringLiteral("Uno"));
    menu.popup(button->mapToGlobal(QPoint(0, button->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    EXPECT_FALSE(FocusMark::shows(button)) << "the popup holds the keyboard";
    QTest::keyClick(&menu, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return button->hasFocus(); }));
    EXPECT_TRUE(FocusMark::shows(button));

    QTest::mouseClick(form.field, Qt::LeftButton);
    EXPECT_FALSE(FocusMark::shows(button));
}

INSTANTIATE_TEST_SUITE_P(Looks, FocusMarkTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Dark" : "Light"; });

} // namespace
