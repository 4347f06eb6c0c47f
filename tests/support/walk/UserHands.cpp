#include "support/walk/UserHands.h"

#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace corvane::test {

namespace {

QString entryText(const QAction *action)
{
    QString text = action->text().section(u'\t', 0, 0);
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

} // namespace

void UserHands::send(QPoint at, Qt::MouseButton button, int type)
{
    if (!m_window)
        return;
    // Later than the last event by more than a double click's interval, unless it makes one.
    QTest::lastMouseTimestamp += type == QEvent::MouseMove ? 16 : 1;
    const Qt::MouseButtons buttons = m_held ? Qt::LeftButton : Qt::NoButton;
    qt_handleMouseEvent(m_window, at, m_window->mapToGlobal(QPointF(at)), buttons, button, QEvent::Type(type),
                        QGuiApplication::keyboardModifiers(), QTest::lastMouseTimestamp);
    QCoreApplication::processEvents();
}

void UserHands::press(QWindow *window, QPoint at)
{
    m_window = window;
    m_held = true;
    send(at, Qt::LeftButton, QEvent::MouseButtonPress);
}

void UserHands::moveTo(QPoint at)
{
    send(at, Qt::NoButton, QEvent::MouseMove);
}

void UserHands::release(QPoint at)
{
    m_held = false;
    send(at, Qt::LeftButton, QEvent::MouseButtonRelease);
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
}

void UserHands::click(QWindow *window, QPoint at)
{
    m_window = window;
    moveTo(at);
    press(window, at);
    release(at);
}

void UserHands::doubleClick(QWindow *window, QPoint at)
{
    m_window = window;
    moveTo(at);
    press(window, at);
    m_held = false;
    send(at, Qt::LeftButton, QEvent::MouseButtonRelease);
    press(window, at);
    release(at);
}

void UserHands::click(const QWidget *target, std::optional<QPoint> local)
{
    const QWidget *top = target->window();
    click(top->windowHandle(), target->mapTo(top, local.value_or(target->rect().center())));
}

bool UserHands::choose(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->isVisible() && action->isEnabled() && !action->isSeparator() && entryText(action) == text) {
            click(menu, menu->actionGeometry(action).center());
            return true;
        }
    }
    return false;
}

void UserHands::key(const QKeySequence &keys)
{
    QWindow *window = keyboardWindow();
    if (!window || keys.isEmpty())
        return;
    const QKeyCombination combination = keys[0];
    QTest::keyClick(window, combination.key(), combination.keyboardModifiers());
}

QWindow *UserHands::keyboardWindow()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->windowHandle();
    return QGuiApplication::focusWindow();
}

} // namespace corvane::test
