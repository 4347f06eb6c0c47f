#pragma once

class QWidget;

namespace corvane::test {

// What a window manager does to the application's windows on an X display that has none (the
// tests' own): minimising a window unmaps it and marks it iconic, restoring maps it again and
// marks it normal, and a window the user turns to gets the keyboard (once it shows: the X server
// gives the keyboard only to a window on view). The application learns of each from the X
// server, as it does under a real window manager.
namespace StandInWindowManager {

// False without an X display (offscreen tests): nothing then happens.
bool available();
void minimise(const QWidget *window);
void restore(const QWidget *window);
void focus(const QWidget *window);

} // namespace StandInWindowManager

} // namespace corvane::test
