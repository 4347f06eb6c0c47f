/*
 * Runs a terminal on top of libvterm. Program output enters through feed(); write() adjusts it and
 * hands it to the parser, which calls back into Callbacks to update m_screen, or into handleOsc()
 * and handleCsi() for sequences libvterm does not recognise. Keys, pastes, mouse and focus events
 * go the other way: libvterm encodes them and they leave, like the replies to queries, through
 * send() and the output callback. Nothing here locks, so calls on one engine must not overlap.
 */
#include "platform/TermEngine.h"

#include <vterm.h>

#include <array>
#include <cstring>
#include <optional>

namespace corvane::platform {

namespace {

TermColor fromVTerm(const VTermColor &color)
{
    // Default is a flag that libvterm sets beside the indexed or RGB type, so it has to be tested
    // first; otherwise a default colour would be stored as a fixed one and ignore the palette.
    if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color))
        return TermColor::standard();
    if (VTERM_COLOR_IS_INDEXED(&color))
        return TermColor::indexed(color.indexed.idx);
    return TermColor::rgb(color.rgb.red, color.rgb.green, color.rgb.blue);
}

void setBit(uint8_t &attrs, uint8_t bit, bool on)
{
    attrs = on ? (attrs | bit) : (attrs & ~bit);
}

// The xterm form of a colour in a reply: 16 bits a channel.
QByteArray xtermColor(QRgb rgb)
{
    // Multiplying by 257 repeats the byte, so 0x80 becomes 8080 and 0xFF becomes ffff. Small
    // values need the padding: 5 gives 505, sent as 0505.
    return QByteArray("rgb:") + QByteArray::number(qRed(rgb) * 257, 16).rightJustified(4, '0') + '/'
        + QByteArray::number(qGreen(rgb) * 257, 16).rightJustified(4, '0') + '/'
        + QByteArray::number(qBlue(rgb) * 257, 16).rightJustified(4, '0');
}

// The number parameters of a CSI sequence made of digits and ";" alone, missing ones as 0.
std::optional<std::array<int, 2>> twoNumbers(QByteArrayView params)
{
    // "5;20" gives 5 and 20, ";20" gives 0 and 20. A second ";" or any other character, such as a
    // leading "?", gives no result.
    std::array<int, 2> numbers{0, 0};
    int at = 0;
    for (char c : params) {
        if (c == ';') {
            if (++at > 1)
                return std::nullopt;
        } else if (c >= '0' && c <= '9') {
            // The cap keeps a long run of digits from overflowing the int, and stays far above any
            // screen side it is compared with.
            numbers[at] = std::min(numbers[at] * 10 + (c - '0'), 100000);
        } else {
            return std::nullopt;
        }
    }
    return numbers;
}

} // namespace

// The C entry points libvterm calls, with the engine as the user pointer. Returning 1 tells
// libvterm the event was handled, 0 that it was not.
struct TermEngine::Callbacks {
    static TermEngine &self(void *user) { return *static_cast<TermEngine *>(user); }

    static int putglyph(VTermGlyphInfo *info, VTermPos pos, void *user)
    {
        self(user).m_screen.putGlyph({pos.row, pos.col}, info->chars, info->width);
        return 1;
    }
    static int movecursor(VTermPos pos, VTermPos, int, void *user)
    {
        self(user).m_screen.setCursor({pos.row, pos.col});
        return 1;
    }
    static int scrollrect(VTermRect rect, int downward, int rightward, void *user)
    {
        // When this returns 0, libvterm carries out the scroll itself through moverect and erase,
        // so m_screen may decline a scroll.
        return self(user).m_screen.scrollRect(rect.start_row, rect.end_row, rect.start_col, rect.end_col,
                                              downward, rightward);
    }
    static int moverect(VTermRect dest, VTermRect src, void *user)
    {
        // Both rectangles have the same size, so the height and width are taken from the
        // destination alone.
        self(user).m_screen.moveRect(dest.start_row, dest.start_col, src.start_row, src.start_col,
                                     dest.end_row - dest.start_row, dest.end_col - dest.start_col);
        return 1;
    }
    static int erase(VTermRect rect, int, void *user)
    {
        self(user).m_screen.erase(rect.start_row, rect.end_row, rect.start_col, rect.end_col);
        return 1;
    }
    static int initpen(void *user)
    {
        self(user).m_screen.resetPen();
        return 1;
    }
    static int setpenattr(VTermAttr attr, VTermValue *val, void *user)
    {
        TermCell &pen = self(user).m_screen.pen();
        switch (attr) {
        case VTERM_ATTR_BOLD: setBit(pen.attrs, TermAttr::Bold, val->boolean); break;
        case VTERM_ATTR_ITALIC: setBit(pen.attrs, TermAttr::Italic, val->boolean); break;
        case VTERM_ATTR_UNDERLINE:
            // Both underline bits are set on every change, so going from double to single clears
            // the double one. Curly is shown as single, and no underline clears both.
            setBit(pen.attrs, TermAttr::Underline, val->number == VTERM_UNDERLINE_SINGLE
                                                      || val->number == VTERM_UNDERLINE_CURLY);
            setBit(pen.attrs, TermAttr::DoubleUnderline, val->number == VTERM_UNDERLINE_DOUBLE);
            break;
        case VTERM_ATTR_BLINK: setBit(pen.attrs, TermAttr::Blink, val->boolean); break;
        case VTERM_ATTR_REVERSE: setBit(pen.attrs, TermAttr::Reverse, val->boolean); break;
        case VTERM_ATTR_STRIKE: setBit(pen.attrs, TermAttr::Strike, val->boolean); break;
        case VTERM_ATTR_FOREGROUND: pen.fg = fromVTerm(val->color); break;
        case VTERM_ATTR_BACKGROUND: pen.bg = fromVTerm(val->color); break;
        default: return 0;
        }
        return 1;
    }
    static int settermprop(VTermProp prop, VTermValue *val, void *user)
    {
        TermScreen &screen = self(user).m_screen;
        switch (prop) {
        case VTERM_PROP_CURSORVISIBLE: screen.cursorVisible = val->boolean; break;
        case VTERM_PROP_CURSORBLINK: screen.cursorBlink = val->boolean; break;
        case VTERM_PROP_ALTSCREEN: screen.setAltScreen(val->boolean); break;
        case VTERM_PROP_CURSORSHAPE:
            screen.cursorShape = val->number == VTERM_PROP_CURSORSHAPE_UNDERLINE ? TermCursorShape::Underline
                : val->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT                 ? TermCursorShape::Bar
                                                                                 : TermCursorShape::Block;
            break;
        case VTERM_PROP_MOUSE: screen.mouseMode = TermMouseMode(val->number); break;
        default: return 0; // titles and the like are not shown
        }
        return 1;
    }
    static int bell(void *user)
    {
        if (self(user).bell)
            self(user).bell();
        return 1;
    }
    static int resize(int rows, int cols, VTermPos *delta, void *user)
    {
        // libvterm adds this delta to its own cursor row, which keeps its cursor on the same text
        // when the screen shifts its lines while resizing.
        delta->row = self(user).m_screen.resize(rows, cols);
        return 1;
    }
    // Accepts double-width and double-height lines without acting on them.
    static int setlineinfo(int, const VTermLineInfo *, const VTermLineInfo *, void *) { return 1; }

    static int osc(const char *command, size_t length, void *user)
    {
        return self(user).handleOsc(std::string_view(command, length));
    }
    static int csi(const char *leader, const long args[], int count, const char *, char command, void *user)
    {
        return self(user).handleCsi(leader, args, count, command);
    }
    static void output(const char *bytes, size_t length, void *user)
    {
        self(user).send(QByteArray(bytes, qsizetype(length)));
    }

    // Filled by position, so the order must follow libvterm's struct. libvterm keeps the pointer
    // rather than a copy, hence the static lifetime.
    static constexpr VTermStateCallbacks state{putglyph, movecursor, scrollrect, moverect, erase, initpen,
                                               setpenattr, settermprop, bell, resize, setlineinfo};
    // Only CSI and OSC sequences have a fallback; the empty slots leave the other kinds unhandled.
    static constexpr VTermParserCallbacks fallbacks{nullptr, nullptr, nullptr, csi, osc, nullptr, nullptr};
};

// m_state is obtained from m_vt, so m_vt must be initialised first. libvterm holds on to this
// pointer, so the engine must stay at one address for its whole life.
TermEngine::TermEngine(int rows, int cols)
    : m_screen(rows, cols), m_vt(vterm_new(rows, cols)), m_state(vterm_obtain_state(m_vt))
{
    vterm_set_utf8(m_vt, 1);
    vterm_output_set_callback(m_vt, &Callbacks::output, this);
    vterm_state_set_callbacks(m_state, &Callbacks::state, this);
    vterm_state_set_unrecognised_fallbacks(m_state, &Callbacks::fallbacks, this);
    // The reset comes last because it already calls back, for example to initialise the pen, and
    // those calls have to reach m_screen.
    vterm_state_reset(m_state, 1);
}

TermEngine::~TermEngine()
{
    // This frees the state belonging to the terminal too, so m_state needs no release of its own.
    vterm_free(m_vt);
}

void TermEngine::feed(const char *data, qsizetype size)
{
    if (m_held.isEmpty()) {
        write(data, size);
    } else {
        // Emptied before write(), which may hold back a new tail. The joined bytes are scanned
        // again from the start of the held sequence.
        QByteArray joined = std::exchange(m_held, {});
        joined.append(data, size);
        write(joined.constData(), joined.size());
    }
    // Told once per chunk, after the whole of it is applied, rather than for each change to the
    // screen.
    if (changed)
        changed();
}

void TermEngine::write(const char *data, qsizetype size)
{
    // Output is scanned for what libvterm 0.1.4 gets wrong before it gets there:
    // - it drops an OSC or DCS string that a write cuts in two, so such a string waits for the
    //   rest of it in the next chunk (as does a cut CSI sequence, so the checks below see it whole);
    // - scroll margins beyond the screen make it move memory by a negative size: they are
    //   clamped to the screen, and dropped when nothing is left of them;
    // - it restores a cursor saved before the screen shrank without clamping it: the cursor is
    //   put back on the screen right after.
    const char *end = data + size;
    // Bytes before this have gone to libvterm or were replaced. p runs ahead of it, so plain text
    // and untouched sequences are passed on in one piece.
    const char *from = data;
    auto flush = [&](const char *upto) {
        if (upto > from)
            vterm_input_write(m_vt, from, size_t(upto - from));
        from = upto;
    };
    // Keeps the unfinished tail for the next feed(), after passing on what stands before it. Past
    // the limit it refuses, and the caller lets the tail through as it is, so an endless string
    // cannot grow m_held without bound.
    auto hold = [&](const char *start, qsizetype limit) {
        if (end - start > limit)
            return false;
        flush(start);
        m_held = QByteArray(start, end - start);
        return true;
    };
    const char *p = data;
    while (p < end && (p = static_cast<const char *>(std::memchr(p, 0x1B, end - p)))) {
        if (p + 1 == end) {
            // A lone ESC is one byte long, so it fits the limit and is always held.
            hold(p, 1);
            return;
        }
        const char kind = p[1];
        if (kind == ']' || kind == 'P') {
            const char *q = p + 2;
            // A string ends at BEL, at the ESC that begins its terminator, or when CAN or SUB
            // cancels it.
            while (q < end && *q != 0x07 && *q != 0x1B && *q != 0x18 && *q != 0x1A)
                ++q;
            // With ESC as the last byte, the backslash that would complete the terminator may
            // still be on its way.
            if (q == end || (*q == 0x1B && q + 1 == end)) {
                if (hold(p, kHeldStringLimit))
                    return;
                break;
            }
            // An ESC is looked at again as the start of a sequence, since it may begin a new one
            // instead of ending the string.
            p = *q == 0x1B ? q : q + 1;
            continue;
        }
        if (kind == '8') {
            // The restore must have run inside libvterm before its cursor position is worth
            // checking.
            flush(p + 2);
            keepCursorOnScreen();
            p += 2;
            continue;
        }
        if (kind != '[') {
            // Steps over the ESC alone, so another one right behind it is still found.
            ++p;
            continue;
        }
        const char *q = p + 2;
        // Parameter and intermediate bytes lie in this range; the first byte outside it is taken
        // as the final one.
        while (q < end && *q >= 0x20 && *q <= 0x3F)
            ++q;
        if (q == end) {
            if (hold(p, kHeldSequenceLimit))
                return;
            break;
        }
        const char final = *q;
        const QByteArrayView params(p + 2, q - (p + 2));
        p = q + 1;
        if (final == 'r' || final == 's') {
            const auto margins = twoNumbers(params);
            // Without parameters "r" already means the whole screen, and "s" can mean saving the
            // cursor. Both go through unchanged, as do forms twoNumbers() refuses.
            if (!margins || params.isEmpty())
                continue;
            // With 24 rows, "5;40r" is sent on as "5;24r", while "30;40r" has first 30 and last 24
            // and is dropped. A missing or zero end means the limit, so "5r" passes untouched.
            const int limit = final == 'r' ? m_screen.rows() : m_screen.cols();
            const int first = std::max(1, (*margins)[0]);
            const int asked = (*margins)[1] == 0 ? limit : (*margins)[1];
            if (first < asked && asked <= limit)
                continue;
            const int last = std::min(asked, limit);
            // The parameters start two bytes after the ESC, so this passes on everything before
            // the sequence and not the sequence itself.
            flush(params.data() - 2);
            if (first < last) {
                const QByteArray clamped = "\x1b[" + QByteArray::number(first) + ';' + QByteArray::number(last) + final;
                vterm_input_write(m_vt, clamped.constData(), size_t(clamped.size()));
            }
            // Skips the original sequence, whether a clamped one took its place or not.
            from = p;
        } else if ((final == 'l' && params.startsWith('?')) || (final == 'u' && params.isEmpty())) {
            // Both can restore a saved cursor: "?1049l" on leaving the alternate screen, and a
            // bare "u" directly.
            flush(p);
            keepCursorOnScreen();
        }
    }
    flush(end);
}

void TermEngine::keepCursorOnScreen()
{
    // libvterm counts from 0 and the sequence from 1: with 24 rows, a cursor at row 30 is moved
    // with row number 24. Written straight into the parser, this must only happen between two
    // complete sequences.
    VTermPos pos;
    vterm_state_get_cursorpos(m_state, &pos);
    const int rows = m_screen.rows();
    const int cols = m_screen.cols();
    if (pos.row < rows && pos.col < cols)
        return;
    const QByteArray move = "\x1b[" + QByteArray::number(std::min(pos.row, rows - 1) + 1) + ';'
        + QByteArray::number(std::min(pos.col, cols - 1) + 1) + 'H';
    vterm_input_write(m_vt, move.constData(), size_t(move.size()));
}

void TermEngine::reset()
{
    // A sequence cut before the reset must not be joined to output that comes after it.
    m_held.clear();
    vterm_state_reset(m_state, 1);
    // Follows the libvterm reset, whose callbacks still write to m_screen.
    m_screen.reset();
    if (changed)
        changed();
}

void TermEngine::resize(int rows, int cols)
{
    rows = std::min(rows, kMaxSide);
    cols = std::min(cols, kMaxSide);
    if (rows < 1 || cols < 1 || (rows == m_screen.rows() && cols == m_screen.cols()))
        return;
    // Compared before vterm_set_size(), which resizes m_screen through the resize callback.
    const bool fewerRows = rows < m_screen.rows();
    vterm_set_size(m_vt, rows, cols);
    if (fewerRows) {
        // libvterm keeps scroll margins that may now lie past the bottom, where its next
        // scroll moves memory by a negative size: back to the whole screen, cursor in place.
        VTermPos pos;
        // Setting the margins moves the cursor home, so its position is read first and restored by
        // the second sequence: row 4, column 9 becomes "5;10H".
        vterm_state_get_cursorpos(m_state, &pos);
        const QByteArray margins = "\x1b[r\x1b[" + QByteArray::number(pos.row + 1) + ';'
            + QByteArray::number(pos.col + 1) + 'H';
        vterm_input_write(m_vt, margins.constData(), size_t(margins.size()));
    }
    if (changed)
        changed();
}

// The size of one cell, used here to answer size queries in pixels. Changing it sends nothing to
// the program.
void TermEngine::setCellSize(int width, int height)
{
    m_cellWidth = width;
    m_cellHeight = height;
}

void TermEngine::send(const QByteArray &bytes)
{
    if (m_batching)
        m_batch += bytes;
    else if (output)
        output(bytes);
}

// libvterm may emit one key or paste in several pieces. They gather in m_batch while produce()
// runs and leave in a single output call, or in none if nothing was produced. Not meant to be
// nested: the inner call would end the batching early.
template<typename Produce>
void TermEngine::sendOnce(Produce produce)
{
    m_batching = true;
    produce();
    m_batching = false;
    // Taken out before the call, so an output handler that sends again starts with an empty batch.
    const QByteArray whole = std::exchange(m_batch, {});
    if (!whole.isEmpty() && output)
        output(whole);
}

void TermEngine::press(const TermKeyStroke &stroke)
{
    sendOnce([&] {
        if (stroke.key != VTERM_KEY_NONE)
            vterm_keyboard_key(m_vt, stroke.key, stroke.mod);
        for (char32_t c : stroke.chars)
            vterm_keyboard_unichar(m_vt, c, stroke.mod);
    });
}

void TermEngine::paste(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // Enter is sent as a carriage return. Replacing pairs first turns "a\r\nb" into one line end
    // instead of two.
    bytes.replace("\r\n", "\r").replace('\n', '\r');
    // A pasted end marker would let the rest of the paste run as typed commands.
    bytes.replace("\x1b[201~", "");
    sendOnce([&] {
        // libvterm writes the start and end markers only if the program switched bracketed paste
        // on. The text is added to the batch between them, so the three stay in order.
        vterm_keyboard_start_paste(m_vt);
        m_batch += bytes;
        vterm_keyboard_end_paste(m_vt);
    });
}

void TermEngine::mouseMove(int row, int col, VTermModifier mod)
{
    if (m_screen.mouseMode == TermMouseMode::None)
        return;
    vterm_mouse_move(m_vt, row, col, mod);
}

void TermEngine::mouseButton(int button, bool pressed, VTermModifier mod)
{
    // libvterm reports buttons even when no program asked for the mouse.
    if (m_screen.mouseMode == TermMouseMode::None)
        return;
    vterm_mouse_button(m_vt, button, pressed, mod);
}

void TermEngine::focusIn()
{
    vterm_state_focus_in(m_state);
}

void TermEngine::focusOut()
{
    vterm_state_focus_out(m_state);
}

void TermEngine::answerColor(int code, QRgb color)
{
    send("\x1b]" + QByteArray::number(code) + ';' + xtermColor(color) + "\x1b\\");
}

bool TermEngine::handleOsc(std::string_view command)
{
    // "52;c;SGk=" splits into code "52" and rest "c;SGk=". A command without any ";" is left
    // unhandled.
    const auto separator = command.find(';');
    if (separator == std::string_view::npos)
        return false;
    const std::string_view code = command.substr(0, separator);
    const std::string_view rest = command.substr(separator + 1);

    if (code == "8") {
        // Hyperlink: "8;params;uri", an empty uri ends it.
        const auto uriStart = rest.find(';');
        if (uriStart == std::string_view::npos)
            return false;
        const std::string_view uri = rest.substr(uriStart + 1);
        // Link 0 stands for no link; any other URI is turned into the number linkFor() gives it.
        m_screen.currentLink = uri.empty() ? 0 : m_screen.linkFor(uri);
        return true;
    }
    if (code == "52") {
        // Clipboard: "52;targets;base64". Reading the clipboard is never answered.
        const auto dataStart = rest.find(';');
        if (dataStart == std::string_view::npos)
            return false;
        const std::string_view data = rest.substr(dataStart + 1);
        if (data == "?" || data.empty())
            return true;
        // Decoding stops at the first invalid character and yields nothing, so damaged data never
        // puts a partial text on the clipboard.
        auto decoded = QByteArray::fromBase64Encoding(QByteArray(data.data(), qsizetype(data.size())),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (decoded && clipboardWrite)
            clipboardWrite(*decoded);
        return true;
    }
    // Only queries are answered. A request to set one of these colours falls through as unhandled
    // and leaves m_palette alone.
    if (rest == "?" && (code == "10" || code == "11" || code == "12")) {
        answerColor(code == "10" ? 10 : code == "11" ? 11 : 12,
                    code == "10" ? m_palette.foreground : code == "11" ? m_palette.background : m_palette.cursor);
        return true;
    }
    if (code == "4") {
        // Palette queries: "4;index;?" pairs.
        const QList<QByteArray> parts = QByteArray(rest.data(), qsizetype(rest.size())).split(';');
        // "1;?;7;?" gets two replies, for 1 and 7. Pairs that are not valid queries are skipped,
        // and an index left without a partner is ignored.
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
            bool ok = false;
            const int index = parts[i].toInt(&ok);
            if (ok && index >= 0 && index < 256 && parts[i + 1] == "?")
                send("\x1b]4;" + QByteArray::number(index) + ';' + xtermColor(m_palette.indexed[index]) + "\x1b\\");
        }
        return true;
    }
    return false;
}

bool TermEngine::handleCsi(const char *leader, const long args[], int count, char command)
{
    // The leader may be null as well as empty.
    const bool hasLeader = leader && leader[0];
    if (command == 'u' && hasLeader && leader[0] == '?' && leader[1] == 0) {
        // Keyboard-protocol query: no progressive enhancements.
        send("\x1b[?0u");
        return true;
    }
    if (command != 't' || hasLeader || count < 1)
        return false;
    const int rows = m_screen.rows();
    const int cols = m_screen.cols();
    // CSI_ARG removes the flag libvterm keeps in the argument to mark that sub-parameters follow.
    switch (CSI_ARG(args[0])) {
    case 14:
        // The text area in pixels, height first: 24 rows of 18 and 80 columns of 9 give
        // "4;432;720t".
        send("\x1b[4;" + QByteArray::number(rows * m_cellHeight) + ';' + QByteArray::number(cols * m_cellWidth) + 't');
        return true;
    case 16:
        send("\x1b[6;" + QByteArray::number(m_cellHeight) + ';' + QByteArray::number(m_cellWidth) + 't');
        return true;
    case 18:
        // The same area counted in cells.
        send("\x1b[8;" + QByteArray::number(rows) + ';' + QByteArray::number(cols) + 't');
        return true;
    default:
        return false;
    }
}

} // namespace corvane::platform
