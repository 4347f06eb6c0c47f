#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace corvane {

// A sheet or alert opens centred over the window it belongs to, stays above it and holds the
// keyboard while it is open, however it came: raised while the window was behind another
// program's, or minimised. It is placed and tied to its window before it reaches the screen, and
// each time the window shows or comes to the front its open sheets come back above it, the last
// one with the keyboard. A sheet or window closed with the keyboard hands it back to the window
// under it, unless the application has opened a window meanwhile (a folder chooser asked for from
// the sheet), which takes it instead: every window the application opens comes in front with the
// keyboard. An open sheet follows its window as it moves, and stays inside it and the screen as it
// grows or its window shrinks. One rule for every window: it watches the whole application.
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
    // The open sheets of `window` (not theirs in turn).
    static QList<QWidget *> sheetsOf(const QWidget *window);
    // Once `closing`, which held the keyboard, has gone: the window under it takes the keyboard
    // when no window of the application holds it, or the window shown since, if any.
    void handBack(QWidget *closing);

    // The window shown last, and how many windows have shown so far.
    QPointer<QWidget> m_lastShown;
    quint64 m_shown = 0;
};

} // namespace corvane
