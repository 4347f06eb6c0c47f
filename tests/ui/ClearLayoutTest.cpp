/*
 * Checks that a layout can be emptied from the click handler of one of its own buttons.
 * clearLayout() has to take the items out and hide the widgets immediately, but leave their
 * destruction to a deferred delete, because the button's event code is still running when the
 * handler returns.
 */
#include "ui/ClearLayout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace corvane;

namespace {

// A push button emits clicked() on the release, so the handler runs inside the second sendEvent,
// with the button's own event code still on the stack. Both events are needed.
void clickAt(QWidget *widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A click inside the layout asks for its refill: the clicked button lives through its own
// handler, every widget (a nested layout's too) leaves the screen at once and is gone by the
// next turn.
TEST(ClearLayout, AButtonThatAsksForTheRefillOutlivesItsHandler)
{
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    auto *button = new QPushButton(QStringLiteral("Quitar"));
    auto *nested = new QHBoxLayout;
    auto *label = new QLabel(QStringLiteral("dentro"));
    nested->addWidget(label);
    column->addWidget(button);
    column->addLayout(nested);
    column->addStretch();
    host.show();

    // A QPointer turns null when its object is destroyed, so the test can ask whether a widget is
    // alive without touching freed memory.
    const QPointer<QPushButton> clicked(button);
    const QPointer<QLabel> inner(label);
    bool aliveInHandler = false;
    QObject::connect(button, &QPushButton::clicked, &host, [&] {
        clearLayout(column);
        aliveInHandler = !clicked.isNull();
        if (clicked)
            clicked->setText(QStringLiteral("Quitado"));
    });
    clickAt(button);

    EXPECT_TRUE(aliveInHandler);
    // The count covers the nested layout and the stretch as well as the button, so items that are
    // not widgets must go too.
    EXPECT_EQ(column->count(), 0);
    ASSERT_TRUE(clicked && inner);
    EXPECT_TRUE(clicked->isHidden());
    EXPECT_TRUE(inner->isHidden());
    // Deferred deletes normally wait for the event loop, which this test does not run. Naming the
    // event type delivers them now, and the null receiver means for every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(clicked.isNull());
    EXPECT_TRUE(inner.isNull());
}

} // namespace
