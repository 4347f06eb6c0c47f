/*
 * Turns Qt key presses into strokes of libvterm's terms, and decides which presses belong to the
 * application instead. A stroke comes from the first match: a named key, then a Ctrl combination
 * read from the key code, then the text the keyboard produced. The two predicates look at key and
 * modifiers alone, and translateKey consults neither, so a caller has to ask them before
 * translating.
 */
#include "term/TermKeys.h"

#include <QList>

namespace corvane::platform {

namespace {

VTermKey namedKey(int key)
{
    switch (key) {
    case Qt::Key_Return: return VTERM_KEY_ENTER;
    case Qt::Key_Enter: return VTERM_KEY_ENTER;
    case Qt::Key_Tab: return VTERM_KEY_TAB;
    case Qt::Key_Backtab: return VTERM_KEY_TAB;
    case Qt::Key_Backspace: return VTERM_KEY_BACKSPACE;
    case Qt::Key_Escape: return VTERM_KEY_ESCAPE;
    case Qt::Key_Up: return VTERM_KEY_UP;
    case Qt::Key_Down: return VTERM_KEY_DOWN;
    case Qt::Key_Left: return VTERM_KEY_LEFT;
    case Qt::Key_Right: return VTERM_KEY_RIGHT;
    case Qt::Key_Insert: return VTERM_KEY_INS;
    case Qt::Key_Delete: return VTERM_KEY_DEL;
    case Qt::Key_Home: return VTERM_KEY_HOME;
    case Qt::Key_End: return VTERM_KEY_END;
    case Qt::Key_PageUp: return VTERM_KEY_PAGEUP;
    case Qt::Key_PageDown: return VTERM_KEY_PAGEDOWN;
    default: break;
    }
    // Function keys count from 1: Key_F5 gives VTERM_KEY_FUNCTION(5).
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return VTermKey(VTERM_KEY_FUNCTION(key - Qt::Key_F1 + 1));
    return VTERM_KEY_NONE;
}

} // namespace

TermKeyStroke translateKey(int key, Qt::KeyboardModifiers modifiers, const QString &text, bool altIsMeta)
{
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = altIsMeta && (modifiers & Qt::AltModifier);
    int mod = VTERM_MOD_NONE;
    if (modifiers & Qt::ShiftModifier)
        mod |= VTERM_MOD_SHIFT;
    if (ctrl)
        mod |= VTERM_MOD_CTRL;
    if (alt)
        mod |= VTERM_MOD_ALT;

    TermKeyStroke stroke;
    if (const VTermKey named = namedKey(key); named != VTERM_KEY_NONE) {
        stroke.key = named;
        // Tab and Backtab share one named key, so Shift is forced on here to keep them apart even
        // when the modifiers lack it.
        stroke.mod = VTermModifier(key == Qt::Key_Backtab ? mod | VTERM_MOD_SHIFT : mod);
        return stroke;
    }
    if (ctrl) {
        // The classic control characters, which libvterm would otherwise send in the
        // extended CSI u form that many programs do not read.
        char32_t control = 0;
        // Ctrl+I, J and M become 9, 10 and 13; other letters leave zero and go on to the letter
        // branch below.
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            control = key == Qt::Key_I || key == Qt::Key_J || key == Qt::Key_M ? char32_t(key - Qt::Key_A + 1) : 0;
        else if (key == Qt::Key_BracketLeft)
            control = 0x1B;
        if (control) {
            stroke.chars = std::u32string(1, control);
            // The character already holds the effect of Ctrl, so only Alt is passed along.
            stroke.mod = alt ? VTERM_MOD_ALT : VTERM_MOD_NONE;
            return stroke;
        }
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            // Ctrl+C goes as 'c' with the Ctrl modifier, taken from the key code whatever case or
            // control character the text holds.
            stroke.chars = std::u32string(1, char32_t('a' + key - Qt::Key_A));
            stroke.mod = VTermModifier(mod & ~VTERM_MOD_SHIFT);
            return stroke;
        }
    }
    // Anything else goes as the text the keyboard produced, control characters included.
    const QList<uint> ucs = text.toUcs4();
    // A press without text, such as a modifier alone, leaves the stroke empty.
    stroke.chars.assign(ucs.begin(), ucs.end());
    stroke.mod = alt ? VTERM_MOD_ALT : VTERM_MOD_NONE;
    if (stroke.chars.size() == 1 && stroke.chars[0] == U' ' && ctrl)
        stroke.mod = VTermModifier(stroke.mod | VTERM_MOD_CTRL);
    return stroke;
}

bool sendsNothing(int key, Qt::KeyboardModifiers modifiers)
{
    // Alt is masked out, so Ctrl+Alt+5 still matches, while Shift or Meta rules a key out.
    const Qt::KeyboardModifiers held = modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
    if (held != Qt::ControlModifier)
        return false;
    switch (key) {
    case Qt::Key_Period:
    case Qt::Key_Comma:
    case Qt::Key_Equal:
    case Qt::Key_Minus:
    case Qt::Key_Plus: return true;
    default: return key >= Qt::Key_0 && key <= Qt::Key_9;
    }
}

bool reachesApplication(int key, Qt::KeyboardModifiers modifiers)
{
    if (sendsNothing(key, modifiers))
        return true;
    const Qt::KeyboardModifiers held = modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
    // The match is exact: adding Meta to Ctrl+Shift gives the key back to the program.
    return held == (Qt::ControlModifier | Qt::ShiftModifier) && key != Qt::Key_C && key != Qt::Key_V;
}

} // namespace corvane::platform
