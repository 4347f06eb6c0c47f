#pragma once

#include "term/TermKeys.h"
#include "term/TermPalette.h"
#include "term/TermReplies.h"
#include "term/TermScanner.h"
#include "term/TermScreen.h"

#include <QByteArray>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <vterm_keycodes.h>

struct VTerm;
struct VTermState;

namespace corvane::platform {

// The terminal emulator without a face: libvterm's parser and state layer drive our own
// screen model, and everything the terminal says back (answers to queries, encoded keys,
// mouse and focus reports, pastes) comes out through `output`, synchronously within the
// call that caused it.
class TermEngine : private TermScanner::Sink {
public:
    // Larger grids asked for from outside are cut to this many rows and columns.
    static constexpr int kMaxSide = 1000;

    TermEngine(int rows, int cols);
    ~TermEngine();
    TermEngine(const TermEngine &) = delete;
    TermEngine &operator=(const TermEngine &) = delete;

    std::function<void(const QByteArray &)> output;
    std::function<void()> bell;
    // A program asked to put these bytes on the clipboard.
    std::function<void(const QByteArray &)> clipboardWrite;
    // The screen changed (output, reset, resize).
    std::function<void()> changed;

    void feed(const char *data, qsizetype size);
    // While on, what is fed is a replay of output printed before, which gives the size the
    // terminal had wherever it changed (the runner's "ESC [ 8 ; rows ; cols t"): the grid takes
    // it there, so each byte is drawn at the size it was printed for.
    void setReplaying(bool on) { m_replaying = on; }
    // Printable text goes straight into the screen unless this is off (for comparing both ways).
    void setFastText(bool on) { m_fastText = on; }
    void reset();
    void resize(int rows, int cols);

    TermScreen &screen() { return m_screen; }
    const TermScreen &screen() const { return m_screen; }

    // Colours the terminal reports when a program asks for them.
    void setPalette(const TermPalette &palette) { m_replies.setPalette(palette); }
    const TermPalette &palette() const { return m_replies.palette(); }
    // The pixel size of one cell, for the window-size queries.
    void setCellSize(int width, int height) { m_replies.setCellSize(width, height); }

    // One key press, sent in one write.
    void press(const TermKeyStroke &stroke);
    // One paste, wrapped in the bracketed-paste markers when the program asked for them.
    void paste(const QString &text);
    void mouseMove(int row, int col, VTermModifier mod);
    void mouseButton(int button, bool pressed, VTermModifier mod);
    void focusIn();
    void focusOut();

private:
    struct Callbacks;

    // What the scanner hands over.
    void pass(std::string_view bytes) override;
    bool text(std::string_view run) override;
    bool lineBreak(char control) override;
    TermScanner::Action control(const TermCsi &csi) override;
    void escape(std::string_view sequence) override;

    // To libvterm, after telling it of text written past it.
    void write(std::string_view bytes);
    TermPos vtermCursor() const;
    void syncCursor();
    // libvterm prints text as it comes: UTF-8 in G0 holding ASCII, nothing shifting, inserting
    // or bounding it.
    bool printsAsGiven() const;
    bool fastPathOpen() const;
    // Where the cursor is, or nothing while libvterm's cursor is off the screen.
    std::optional<TermPos> fastCursor() const;
    // Whether the next character wraps first, where that is known here. libvterm waits to wrap
    // on the last column, or on the one before after a wide character, and keeps that to
    // itself: its own wait is known only away from those columns.
    std::optional<bool> pendingWrap(TermPos cursor) const;
    // The row a line feed from `row` leaves the cursor on, scrolling the region at its bottom.
    int lineFeed(int row);
    // libvterm joins a combining mark to the character before it only when it reads both in one
    // write, or when the cursor stands past that character: a mark coming in a later write than
    // a character on the last column, where the cursor stays, would be dropped. Gives libvterm
    // that character again with the marks at the start of `run`; returns their length, 0 when
    // they join nothing there.
    size_t joinMarksAtMargin(std::string_view run);
    // Puts the characters of known width from `from` on into the screen, row by row, wrapping
    // at the right margin as libvterm would, each with the combining diacritical marks after
    // it, while no other mark follows one of them; returns where it stopped.
    const char *putStraight(const char *from, const char *end);
    // Gives libvterm the character at `from` with the marks after it that it may join, all in
    // one write; returns the end of what it took. From bytes that are not UTF-8 on, all goes to it.
    const char *handOver(const char *from, const char *end);
    // Text written straight into the screen ended with `last` (UTF-8) of `width` columns at
    // `lastAt`, leaving the cursor at `cursor`, perhaps waiting there to wrap.
    void moved(TermPos cursor, bool wrap, TermPos lastAt, std::string_view last, int width);
    void forgetModes();
    void setMargins(const TermCsi &csi);
    // The scroll region is all rows again.
    void forgetScrollRegion() { m_scrollTop = m_scrollBottom = 0; }
    // The common renditions are read here rather than by libvterm.
    void setGraphicRendition(const TermCsi &csi);
    // libvterm reads its own pen when it saves the cursor or answers a query: it is told of
    // ours before any escape reaches it.
    void syncPen();
    // Sets or resets the modes "CSI [?] Pm h/l" names, each told to libvterm on its own.
    void setModes(const TermCsi &csi);
    void keepCursorOnScreen();
    // Cursor moves, made here where libvterm would only clamp them to the screen and end a
    // pending wrap; false leaves the move to libvterm.
    bool moveCursor(const TermCsi &csi);
    void endPendingWrap();
    // libvterm restores a cursor never saved with a pen of black on black: it keeps the reset
    // state saved until a program saves its own.
    void saveResetCursor();
    // Erasing in the line (EL) or characters (ECH).
    void eraseInLine(const TermCsi &csi);
    void send(const QByteArray &bytes);
    // Gathers the output of `produce` and sends it in one write.
    template <typename Produce>
    void sendOnce(Produce produce);
    bool handleOsc(std::string_view command);
    bool handleCsi(const char *leader, const long args[], int count, char command);

    TermScreen m_screen;
    VTerm *m_vt;
    VTermState *m_state;
    TermScanner m_scanner;
    // Modes libvterm does not tell of, followed here for what they change.
    // Left and right margins may be set (DECLRMM): "CSI s" sets them instead of saving the cursor.
    bool m_replaying = false;
    bool m_leftRightMode = false;
    bool m_originMode = false;
    bool m_insertMode = false;
    // A line feed also returns the carriage (LNM).
    bool m_newlineMode = false;
    // Text reaching the right margin waits there to wrap (DECAWM).
    bool m_autowrap = true;
    // The scroll region as libvterm has it: rows [m_scrollTop, m_scrollBottom), where a bottom
    // of 0 stands for the last row whatever the size.
    int m_scrollTop = 0;
    int m_scrollBottom = 0;
    // G0 is ASCII and in use: printable ASCII prints as itself.
    bool m_asciiCharset = true;
    // libvterm's G0 was designated a charset, ASCII included: it then reads text starting in
    // ASCII only up to the first byte past it, so that a combining mark after an ASCII
    // character comes apart from it on the last column. Text with such marks goes to libvterm
    // as it comes, where it would come apart the same way.
    bool m_g0Designated = false;
    bool m_shifted = false;
    bool m_singleShift = false;
    bool m_doubleWidthLines = false;
    bool m_fastText = true;
    // libvterm read bytes that are not UTF-8. Its reader may then be left inside a character,
    // across control sequences and even a reset, and read later text otherwise than we would:
    // from then on, all text goes through it.
    bool m_brokenUtf8 = false;
    // Where text and line breaks written straight into the screen left the cursor, while
    // libvterm does not know.
    std::optional<TermPos> m_movedCursor;
    // The next character written there wraps first: libvterm is to be left waiting to wrap.
    bool m_pendingWrap = false;
    // Where the last character written straight into the screen lies, until libvterm is told.
    std::optional<TermPos> m_lastTextAt;
    // That character with its marks (UTF-8).
    static constexpr size_t kMaxGlyph = 16;
    std::array<char, kMaxGlyph> m_lastText{};
    uint8_t m_lastTextSize = 0;
    uint8_t m_lastTextWidth = 1;
    // Where the last character libvterm printed lies and its width: a combining mark in a later
    // write may still join it.
    std::optional<TermPos> m_lastGlyphAt;
    int m_lastGlyphWidth = 1;
    bool m_reprinting = false;
    // libvterm printed a character of some width since its reset: it can repeat it.
    bool m_repeatable = false;
    // While set, output is gathered into m_batch and sent in one write at the end.
    bool m_batching = false;
    QByteArray m_batch;
    // The pen as libvterm last had it.
    TermCell m_vtermPen;
    std::string m_penSequence;
    TermReplies m_replies;
};

} // namespace corvane::platform
