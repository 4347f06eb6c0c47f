#include "ui/WheelFollowsFocus.h"

#include "support/WheelTurns.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace corvane;
using namespace corvane::test;

namespace {

// A form too tall for its window, of every kind of control the wheel could turn.
class Form : public QScrollArea {
public:
    Form()
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        combo->addItems(
            {QStringLiteral("Preguntar"), QStringLiteral("Aceptar ediciones"), QStringLiteral("Automático")});
        combo->setCurrentIndex(1);
        spin->setValue(5);
        slider->setValue(50);
        for (QWidget *control : controls())
            column->addWidget(control);
        column->addSpacing(2000);
        setWidget(content);
        setWidgetResizable(true);
        resize(300, 200);
    }

    QList<QWidget *> controls() const { return {combo, time, date, spin, slider}; }
    QVariantList values() const
    {
        return {combo->currentIndex(), time->time(), date->dateTime(), spin->value(), slider->value()};
    }

    QComboBox *combo = new QComboBox;
    QTimeEdit *time = new QTimeEdit(QTime(9, 0));
    QDateTimeEdit *date = new QDateTimeEdit(QDateTime(QDate(2030, 1, 2), QTime(10, 0)));
    QSpinBox *spin = new QSpinBox;
    QSlider *slider = new QSlider(Qt::Horizontal);
};

} // namespace

class WheelFollowsFocusTest : public ::testing::Test {
protected:
    WheelFollowsFocusTest() { WheelFollowsFocus::install(&owner); }
    QObject owner;
};

// Over a control without the keyboard focus the wheel leaves its value alone and scrolls the form
// that holds it; the control the user chose takes the wheel as before.
TEST_F(WheelFollowsFocusTest, OnlyTheFocusedControlTakesTheWheelTheRestScrollTheirForm)
{
    Form form;
    form.show();
    QApplication::setActiveWindow(&form);
    form.setFocus();
    const QVariantList before = form.values();
    for (QWidget *control : form.controls()) {
        const int scrolled = form.verticalScrollBar()->value();
        turnWheel(control);
        EXPECT_EQ(form.values(), before) << control->metaObject()->className();
        EXPECT_GT(form.verticalScrollBar()->value(), scrolled) << control->metaObject()->className();
        EXPECT_FALSE(control->hasFocus()) << "a turn gives no focus: " << control->metaObject()->className();
        EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus) << control->metaObject()->className();
    }

    for (QWidget *control : form.controls()) {
        control->setFocus();
        const QVariantList was = form.values();
        turnWheel(control, 1);
        EXPECT_NE(form.values(), was) << control->metaObject()->className();
    }
}

// A scroll bar is what the wheel is for: it scrolls with or without the focus.
TEST_F(WheelFollowsFocusTest, AScrollBarStillScrolls)
{
    Form form;
    form.show();
    const int scrolled = form.verticalScrollBar()->value();
    turnWheel(form.verticalScrollBar());
    EXPECT_GT(form.verticalScrollBar()->value(), scrolled);
}
