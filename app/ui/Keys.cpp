/*
 * Routes key presses to view actions and works out which key sequence reaches a command from where
 * the keyboard is. A KeyMonitor watches events application-wide, narrows them to its own window
 * and focus, turns the press into a KeyHit and lets the action decide whether it is consumed. The
 * second half keeps no state about the keyboard: inTerminal maps a sequence to its terminal form,
 * keyboardTypes inspects the focused widget, and keysHere joins the two.
 */
#include "ui/Keys.h"

#include "term/TermKeys.h"
#include "term/TermView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>
#include <QWidget>

namespace corvane {

KeyHit KeyHit::from(const QKeyEvent &event)
{
    KeyHit hit;
    hit.key = event.key() == Qt::Key_Enter ? Qt::Key_Return : event.key();
    hit.characters = event.text();
    // Keypad is a fact of the key, not a modifier the user held.
    hit.modifiers = event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return hit;
}

KeyMonitor::KeyMonitor(QWidget *view, Action action) : QObject(view), m_view(view), m_action(std::move(action))
{
    // Installed on the application, the filter sees a press before the widget it is sent to, so a
    // true from the action keeps it from that widget.
    qApp->installEventFilter(this);
}

namespace {

bool isTextField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
        || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget);
}

} // namespace

bool KeyMonitor::used(QObject *receiver, const QKeyEvent &event) const
{
    if (!m_focused || !m_view || !m_action)
        return false;
    auto *target = qobject_cast<QWidget *>(receiver);
    if (!target || target->window() != m_view->window())
        return false;
    // A key press travels up the parents of the focused widget: decide once, at its first stop.
    QWidget *focus = QApplication::focusWidget();
    // An ignored press is sent again to the parent, and without this test an action that returned
    // false would run once per level. With no focus widget the window itself receives the key, so
    // it is the one target accepted.
    if (focus ? target != focus : target != m_view->window())
        return false;
    if (!m_inField && isTextField(focus))
        return false;
    return m_action(KeyHit::from(event));
}

bool KeyMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        return used(watched, static_cast<const QKeyEvent &>(*event));
    return false;
}

KeyMonitor::Action KeyMonitor::onKey(int key, std::function<bool()> action)
{
    return [key, action = std::move(action)](const KeyHit &hit) { return hit.key == key && action(); };
}

KeyMonitor::Action KeyMonitor::onKeys(std::set<int> keys, std::function<bool(const KeyHit &)> action)
{
    return [keys = std::move(keys), action = std::move(action)](const KeyHit &hit) {
        return keys.count(hit.key) > 0 && action(hit);
    };
}

KeyMonitor::Action KeyMonitor::onCharacters(std::function<bool(QChar)> inSet,
                                            std::function<bool(const KeyHit &)> action)
{
    return [inSet = std::move(inSet), action = std::move(action)](const KeyHit &hit) {
        // Arrows and other keys without text stop here, since the loop below would accept an empty
        // string. A single character outside the set rejects the whole press.
        if (hit.characters.isEmpty())
            return false;
        for (const QChar c : hit.characters)
            if (!inSet(c))
                return false;
        return action(hit);
    };
}

void closesOnEscape(QWidget *view, std::function<void()> action)
{
    auto *shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), view);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, view, std::move(action));
}

const QCursor &resizeCornerCursor()
{
    // Built on the first call, because a QCursor needs the application object to exist.
    static const QCursor cursor(Qt::SizeFDiagCursor);
    return cursor;
}

QString keysText(const QKeySequence &keys)
{
    return keys.toString(QKeySequence::NativeText);
}

QKeySequence inTerminal(const QKeySequence &keys)
{
    // Empty sequences and multi-step chords pass unchanged; the code below reads a single
    // combination.
    if (keys.count() != 1)
        return keys;
    const QKeyCombination combination = keys[0];
    const Qt::KeyboardModifiers held = combination.keyboardModifiers();
    const int key = combination.key();
    // Space and Escape are the program's; Ctrl+Mayús+N opens a terminal and Ctrl+Mayús+O imports
    // projects, so a new agent and a new project take other letters.
    if (held == Qt::NoModifier && key == Qt::Key_Space)
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Space);
    if (held == Qt::NoModifier && key == Qt::Key_Escape)
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T);
    if (held == Qt::ControlModifier && key == Qt::Key_N)
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A);
    if (held == Qt::ControlModifier && key == Qt::Key_O)
        return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G);
    // The fixed cases above must come first: Ctrl+N could otherwise become Ctrl+Shift+N here. If
    // reachesApplication is false for Ctrl+B, it becomes Ctrl+Shift+B; a sequence already holding
    // Shift matches neither modifier test and stays as it is.
    const bool programs = (held == Qt::ControlModifier || held == (Qt::ControlModifier | Qt::AltModifier))
        && !platform::reachesApplication(key, held);
    return programs ? QKeySequence(QKeyCombination(held | Qt::ShiftModifier, combination.key())) : keys;
}

bool keyboardTypes()
{
    const QWidget *focused = QApplication::focusWidget();
    if (!focused)
        return false;
    if (qobject_cast<const QLineEdit *>(focused) || qobject_cast<const QTextEdit *>(focused)
        || qobject_cast<const QPlainTextEdit *>(focused) || qobject_cast<const platform::TermView *>(focused))
        return true;
    // In a web page the focus can sit on an inner child, so the parents are searched too. Matching
    // the class by name needs no web engine header.
    for (const QWidget *view = focused; view; view = view->parentWidget())
        if (view->inherits("QWebEngineView"))
            return true;
    return false;
}

QKeySequence keysHere(const QKeySequence &keys)
{
    return keyboardTypes() ? inTerminal(keys) : keys;
}

QString withShortcut(const QString &label, const QKeySequence &keys)
{
    const QKeySequence terminal = inTerminal(keys);
    if (terminal == keys)
        return QStringLiteral("%1 (%2)").arg(label, keysText(keys));
    return QCoreApplication::translate("Keys", "%1 (%2 o %3)").arg(label, keysText(keys), keysText(terminal));
}

} // namespace corvane
