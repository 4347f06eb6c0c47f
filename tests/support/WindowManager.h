#pragma once

#include <gtest/gtest.h>

#include <QRect>
#include <QString>

#include <sys/types.h>

class QWidget;

namespace corvane::test {

// A window manager on the test's own display (PrivateDisplay): openbox, which places, stacks,
// minimises and activates windows as a desktop does. A bare X server lets a program map, raise
// and focus its windows as it likes, so faults of showing a window or a sheet only show with one.
// Stopped with the test, and by the kernel should the test die first.
//
// What the manager says of a window is read from the display, not from Qt: a test checks what
// the user sees, not what the application believes.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    // Whether it manages the display; a failure says why (no display, openbox not installed).
    // A test that needs it asserts this: without it, it would pass on the faults it looks for.
    ::testing::AssertionResult started() const;

    // Asks the manager to minimise `window`, as its button in the title bar does, and waits until
    // it is. Asked again now and then: right after it restored a window, openbox may let the
    // request pass, as a click would on a button not drawn yet.
    static bool minimise(const QWidget *window);
    // Whether the manager keeps `window` minimised (iconic).
    static bool minimised(const QWidget *window);
    // Whether `window` is the one the manager made active, the one that gets the keyboard.
    static bool active(const QWidget *window);
    // Whether the manager stacks `upper` above `lower`, frames and all.
    static bool above(const QWidget *upper, const QWidget *lower);
    // Where `window` lies on the screen with the frame the manager put around it, if any.
    static QRect frame(const QWidget *window);

private:
    void stop();

    pid_t m_process = -1;
    QString m_failure;
};

} // namespace corvane::test
