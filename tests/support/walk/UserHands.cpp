/*
 * Turns a user's gestures into events for a window, moving QTest's clock on by hand so that Qt
 * tells single clicks from double ones. Moves and the left button pass through send(), which runs
 * them under deliver() to let the user's next steps in when an input starts an event loop. A
 * gesture that names a window keeps it in m_window for later moves and releases; with none kept,
 * or once it is destroyed, send() does nothing.
 */
#include "support/walk/UserHands.h"

#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace corvane::test {

namespace {

QString entryText(const QAction *action)
{
    // "&Save\tCtrl+S" becomes "Save", as the shortcut follows the tab. Of a doubled "&&" the
    // pattern takes only the second, so "Cut && Paste" becomes "Cut & Paste".
    QString text = action->text().section(u'\t', 0, 0);
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

} // namespace

void UserHands::deliver(const std::function<void()> &input)
{
    // The event loop levels of the window's own exec(): a timer of the level the input starts
    // at fires within any deeper loop, where the user goes on.
    const int level = QThread::currentThread()->loopLevel();
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // processEvents() within an input does not raise the loop level, so a tick from there is
        // passed over and the timer goes on waiting for an exec().
        if (QThread::currentThread()->loopLevel() <= level)
            return;
        // Stopped first, or it would fire again while the steps run, should they process events,
        // and start them over.
        watch.stop();
        if (m_withinLoop)
            m_withinLoop();
    });
    watch.start();
    input();
}

void UserHands::send(QPoint at, Qt::MouseButton button, int type)
{
    if (!m_window)
        return;
    // Later than the last event by more than a double click's interval, unless it makes one.
    QTest::lastMouseTimestamp += type == QEvent::MouseMove ? 16 : 1;
    // The buttons down once the event has happened, which is why press() and release() change
    // m_held before they send.
    const Qt::MouseButtons buttons = m_held ? Qt::LeftButton : Qt::NoButton;
    // A copy, as steps taken within a loop may set m_window to another window while this input
    // still runs.
    const QPointer<QWindow> window = m_window;
    deliver([&] {
        qt_handleMouseEvent(window, at, window->mapToGlobal(QPointF(at)), buttons, button, QEvent::Type(type),
                            QGuiApplication::keyboardModifiers(), QTest::lastMouseTimestamp);
        QCoreApplication::processEvents();
    });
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
    // Puts the next press too late to make a double click with this one.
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
    // Not release(), which would move the clock on: the second press comes 2 ms after the first,
    // so the two make a double click.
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

void UserHands::rightClick(QWindow *window, QPoint at)
{
    m_window = window;
    moveTo(at);
    // The menu opens on the press, and may hold it in a loop of its own until it closes: the
    // release goes to the window only if it is still there then.
    const QPointer<QWindow> target = window;
    QTest::lastMouseTimestamp += 1;
    deliver([&] {
        qt_handleMouseEvent(target, at, target->mapToGlobal(QPointF(at)), Qt::RightButton, Qt::RightButton,
                            QEvent::MouseButtonPress, QGuiApplication::keyboardModifiers(), QTest::lastMouseTimestamp);
        QCoreApplication::processEvents();
    });
    if (!target)
        return;
    QTest::lastMouseTimestamp += 1;
    qt_handleMouseEvent(target, at, target->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::RightButton,
                        QEvent::MouseButtonRelease, QGuiApplication::keyboardModifiers(), QTest::lastMouseTimestamp);
    QCoreApplication::processEvents();
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
}

void UserHands::rightClick(const QWidget *target, std::optional<QPoint> local)
{
    const QWidget *top = target->window();
    rightClick(top->windowHandle(), target->mapTo(top, local.value_or(target->rect().center())));
}

void UserHands::wheel(QWindow *window, QPoint at, int notches)
{
    m_window = window;
    moveTo(at);
    deliver([&] {
        // A notch is 120 eighths of a degree, so three notches down give -360.
        QWheelEvent turn(at, window->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                         QGuiApplication::keyboardModifiers(), Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &turn);
        QCoreApplication::processEvents();
    });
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
    // Only the first chord of a sequence is sent: of "Ctrl+K, Ctrl+C", just Ctrl+K.
    const QKeyCombination combination = keys[0];
    deliver([&] { QTest::keyClick(window, combination.key(), combination.keyboardModifiers()); });
}

void UserHands::type(const QString &text)
{
    for (const QChar character : text) {
        // Asked anew for each character, since the one before may have opened a popup or moved the
        // focus; with no window left, the rest of the text is dropped.
        QWindow *window = keyboardWindow();
        if (!window)
            return;
        // A letter's own key where it has one; the text is what a field takes.
        const Qt::Key code = character.isLetterOrNumber() && character.unicode() < 0x80
            ? Qt::Key(character.toUpper().unicode())
            : character == u' ' ? Qt::Key_Space
                                : Qt::Key_unknown;
        deliver([&] { QTest::sendKeyEvent(QTest::Click, window, code, QString(character), Qt::NoModifier); });
    }
}

QWindow *UserHands::keyboardWindow()
{
    // Asked first, as the focus window can still be the one beneath the popup.
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup->windowHandle();
    return QGuiApplication::focusWindow();
}

} // namespace corvane::test
