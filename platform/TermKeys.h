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

} // namespace corvane::platform
