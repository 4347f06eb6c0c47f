#pragma once

#include <QCursor>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <set>

class QKeyEvent;
class QWidget;

namespace corvane {

// One key press as key actions receive it. Keypad Enter reads as Return; the
// key does not depend on Shift (a shifted letter keeps its key and puts the
// capital in `characters`).
struct KeyHit {
    int key = 0;
    QString characters;
    Qt::KeyboardModifiers modifiers;

    static KeyHit from(const QKeyEvent &event);
};

// Keys for a view outside the menus' shortcuts: while `focused` is on, key
// presses in the view's window go to `action` first; an action that returns
// true consumes the key, false lets it go on to the focused control. Unless
// `inField`, keys typed while a text field has the focus are left to the field.
// Shortcuts of menus and windows are matched before any of this.
class KeyMonitor : public QObject {
    Q_OBJECT
public:
    using Action = std::function<bool(const KeyHit &)>;

    explicit KeyMonitor(QWidget *view, Action action = {});

    void setAction(Action action) { m_action = std::move(action); }
    void setFocused(bool focused) { m_focused = focused; }
    void setInField(bool inField) { m_inField = inField; }

    // Whether this monitor takes the key event sent to `receiver`.
    bool used(QObject *receiver, const QKeyEvent &event) const;

    // Filters for the three ways views ask for keys.
    static Action onKey(int key, std::function<bool()> action);
    static Action onKeys(std::set<int> keys, std::function<bool(const KeyHit &)> action);
    static Action onCharacters(std::function<bool(QChar)> inSet, std::function<bool(const KeyHit &)> action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_view;
    Action m_action;
    bool m_focused = true;
    bool m_inField = false;
};

// Escape runs `action` while `view` is shown (closing a panel or a sheet).
void closesOnEscape(QWidget *view, std::function<void()> action);

// Keys as the menus spell them, "Ctrl+Alt+Mayús+N": every text that shows a shortcut spells
// it here, so that menus, tooltips and the palette agree.
QString keysText(const QKeySequence &keys);

// The keys that reach a command while a terminal has the keyboard. Its program owns plain Ctrl
// (or Ctrl+Alt) with a letter or a bracket, space and Escape: such a command also answers to its
// keys with Mayús added, or, where another command owns those, to a key of its own. Keys no
// program gets are the same in a terminal.
QKeySequence inTerminal(const QKeySequence &keys);

// The widget with the keyboard types what it gets: a text field, a terminal or a web page. There
// Escape, space and the program's Ctrl keys are its own.
bool keyboardTypes();

// The keys that reach a command from where the keyboard is now: its terminal keys while the
// keyboard types, else its own.
QKeySequence keysHere(const QKeySequence &keys);

// A tooltip naming a command and its keys, "Nueva terminal (Ctrl+Mayús+N)", with the keys that
// reach it from a terminal where they differ: "Nuevo agente (Ctrl+N o Ctrl+Mayús+A)".
QString withShortcut(const QString &label, const QKeySequence &keys);

// The cursor over a card's resize grip, the same object every time.
const QCursor &resizeCornerCursor();

} // namespace corvane
