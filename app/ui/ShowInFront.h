#pragma once

class QWidget;

namespace corvane {

// Brings a window of this application to the front with the keyboard, however it lies: not shown
// yet, minimised, or behind another window. Every command that shows a window comes through here,
// so that none leaves it an icon, or under the window the command was chosen from.
void showInFront(QWidget *window);

// Of the windows brought to the front, the last one still shown: the one the application comes
// back to when it is asked to come to the front, or when the window over it closes.
QWidget *lastShownInFront();

} // namespace corvane
