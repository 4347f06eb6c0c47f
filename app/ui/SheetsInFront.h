#pragma once

#include <QObject>

class QWidget;

namespace corvane {

// A sheet or alert opens centred over the window it belongs to, stays above it and holds the
// keyboard while it is open, however it came: raised while the window was behind another
// program's, or minimised. It is placed and tied to its window before it reaches the screen, and
// each time the window shows or comes to the front its open sheets come back above it, the last
// one with the keyboard. A sheet or window closed with the keyboard hands it back to the window
// under it. One rule for every window: it watches the whole application.
class SheetsInFront : public QObject {
    Q_OBJECT
public:
    // Puts the rule on the running application for as long as `owner` lives.
    static void install(QObject *owner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    // Puts the open sheets of `window`, and theirs in turn, above it; the last takes the keyboard.
    static void bringForward(QWidget *window);
    // Once `closing`, which held the keyboard, has gone: the window under it takes the keyboard
    // when no window of the application holds it.
    void handBack(QWidget *closing);
};

} // namespace corvane
