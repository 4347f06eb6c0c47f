#pragma once

#include <QKeySequence>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>

class QMenu;
class QWidget;
class QWindow;

namespace corvane::test {

// A user's hands on the pointer and the keyboard. Every press, move, release and key enters the
// application where the window system's events enter it (as QTest's events on a window do), and
// Qt takes them from there: to the widget under the pointer, to the one that holds the pointer
// while a button is down, wherever the pointer went meanwhile, to a popup that grabs it, and keys
// to the window that has the keyboard. Nothing is sent to a widget directly.
//
// What an input sets off runs as it does for a user, a control that runs an event loop of its own
// included (a menu's or a dialog's exec()): the input returns only once that loop has ended. What
// the user does meanwhile runs inside that loop (see setWithinLoop).
class UserHands {
public:
    // `inside` runs within the event loop that an input's control starts, as soon as it starts:
    // the user's next steps, taken while the control is open. Without it the control stays open
    // until something else closes it.
    void setWithinLoop(std::function<void()> inside) { m_withinLoop = std::move(inside); }

    // Points are in the coordinates of the window that takes the events; while the button is
    // held they may lie outside it, as the pointer leaves it.
    void press(QWindow *window, QPoint at);
    void moveTo(QPoint at);
    void release(QPoint at);
    bool holding() const { return m_held; }

    void click(QWindow *window, QPoint at);
    void doubleClick(QWindow *window, QPoint at);
    // A click on the middle of `target` (or `local` in it), through its window.
    void click(const QWidget *target, std::optional<QPoint> local = std::nullopt);
    // A click of the right button, which opens a context menu where there is one.
    void rightClick(QWindow *window, QPoint at);
    void rightClick(const QWidget *target, std::optional<QPoint> local = std::nullopt);
    // Chooses the entry of `menu` whose text, without its mnemonic and shortcut, is `text`;
    // false when the menu has no such entry enabled.
    bool choose(QMenu *menu, const QString &text);
    // Turns the wheel `notches` (down when negative) with the pointer at `at` of `window`.
    void wheel(QWindow *window, QPoint at, int notches);

    // Keys to the window that has the keyboard now; nothing when none has it.
    void key(const QKeySequence &keys);
    // Types `text`, one key per character, to the window that has the keyboard.
    void type(const QString &text);

    // The window that has the keyboard: an open popup, else the focus window.
    static QWindow *keyboardWindow();

private:
    void send(QPoint at, Qt::MouseButton button, int type);
    // Runs `input`, and the user's steps within any event loop it starts.
    void deliver(const std::function<void()> &input);

    QPointer<QWindow> m_window;
    bool m_held = false;
    std::function<void()> m_withinLoop;
};

} // namespace corvane::test
