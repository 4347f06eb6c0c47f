#pragma once

#include <QString>

#include <string>

#include <vterm_keycodes.h>

namespace corvane::platform {

// One key press as the terminal understands it: a named key or characters, with modifiers.
struct TermKeyStroke {
    VTermKey key = VTERM_KEY_NONE;
    std::u32string chars;
    VTermModifier mod = VTERM_MOD_NONE;

    bool isEmpty() const { return key == VTERM_KEY_NONE && chars.empty(); }
};

// Turns a Qt key press into a key stroke. With `altIsMeta`, Alt combinations are sent as ESC
// followed by the key; without it Alt adds nothing to the text the keyboard produced.
TermKeyStroke translateKey(int key, Qt::KeyboardModifiers modifiers, const QString &text, bool altIsMeta);

// Keys that send a terminal program nothing: Ctrl (with or without Alt, never Shift) with a digit
// or one of . , = - +. A terminal leaves them to the application's shortcuts and never types them.
bool sendsNothing(int key, Qt::KeyboardModifiers modifiers);
// Whether a key pressed in a terminal goes to the application's shortcuts instead of to the
// program: the keys above, and Ctrl+Shift with anything but C and V (the terminal's copy and
// paste). Every other key, plain Ctrl+letter among them, is the program's.
bool reachesApplication(int key, Qt::KeyboardModifiers modifiers);

} // namespace corvane::platform
