#pragma once

#include "term/TermClock.h"
#include "term/TermEngine.h"
#include "term/TermFrameDamage.h"
#include "term/TermOutputQueue.h"
#include "term/TermPainter.h"

#include <QWidget>

#include <optional>

namespace corvane::platform {

// A terminal-emulator view: shows what a program writes (colours, attributes, wide and combining
// characters, cursor styles, the alternate screen, scroll-back) and turns the user's keys, pastes,
// mouse and focus into the bytes a terminal sends. It owns no process: its owner feeds it output
// and takes what it has to send from `bytesToSend`.
//
// Output is parsed at once when it is small and the views have time left in this frame; the
// rest waits in order (with the grid changes asked for after it) and is parsed in slices on the
// shared clock. Painting happens on that clock too, once per display frame: what is already drawn
// moves with scrolled lines, and only rows whose text changed and the cursor's cells are drawn
// again; a view that is not on view keeps its screen current and paints nothing.
class TermView : public QWidget, private TermClock::Client {
    Q_OBJECT

public:
    static constexpr int kPadding = 4;
    // Output up to this size may be parsed within the `feed` call.
    static constexpr qsizetype kImmediateLimit = 16 << 10;
    // Waiting output is parsed this much at a time between looks at the clock.
    static constexpr qsizetype kSlice = 16 << 10;
    static constexpr int kBlinkMs = 530;
    // A view with output waiting is drawn at most this often.
    static constexpr int kBacklogFrameMs = 250;

    explicit TermView(QWidget *parent = nullptr);
    ~TermView() override;

    // What the program wrote.
    void feed(QByteArrayView bytes);
    // What the program wrote before, shown again (a replay): answers to its queries, its bells and
    // its clipboard writes were given the first time and are not given again. A replay that has to
    // wait is kept as given (shared, not copied): a board opening many views holds each only once.
    void feedReplay(const QByteArray &bytes);
    // Parses all waiting output now, whatever it costs.
    void flush();
    bool hasWaitingOutput() const { return !m_waiting.empty(); }
    // The bytes of output waiting to be parsed.
    qsizetype waitingBytes() const { return m_waiting.bytes(); }
    // Back to the initial state: screen, scroll-back and modes; waiting output is dropped.
    void reset();
    // Sets the grid as the program's side has it, without reporting it back; after the output
    // that is still waiting.
    void resizeGrid(int cols, int rows);
    // Fits the grid to the view's size, after the output that is still waiting; reports the new
    // size when the grid changes.
    void fitToFrame();
    // Whether the owner shows the view (a card far out of the zoom does not): a view that is not
    // shown keeps its screen current but paints nothing.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    // Draws the grid scaled by `zoom` (a zoomed board): the grid fits the view's size divided by
    // the zoom, so zooming keeps the program's columns and rows, and text is drawn at the zoomed
    // size rather than stretched. Set it before the view takes its zoomed size.
    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    int columns() const { return m_engine.screen().cols(); }
    int rows() const { return m_engine.screen().rows(); }

    void setTerminalFont(const QFont &font);
    const QFont &terminalFont() const { return m_painter.font(); }
    QSize cellSize() const { return m_painter.cellSize(); }
    void setColors(QColor background, QColor foreground, QColor caret, QColor selection);
    void setAnsiPalette(const std::array<QColor, 16> &palette);
    const TermPalette &termPalette() const { return m_engine.palette(); }
    // The colour behind the text as the screen shows now: the text's colour while a program
    // shows the screen in reverse.
    QColor ground() const;
    // Alt combinations are sent as ESC followed by the key.
    void setAltIsMeta(bool on) { m_altIsMeta = on; }
    bool altIsMeta() const { return m_altIsMeta; }

    // Input on the user's behalf, as if typed.
    void sendText(const QString &text);
    void sendKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void paste(const QString &text);

    std::optional<TermSpan> selection() const { return m_selection; }
    void setSelection(std::optional<TermSpan> span);
    QString selectedText() const;
    void copySelection();
    // Selects the next match above (or below) the selection, scrolling it into view.
    bool find(const QString &text, bool backwards = true);

    // Lines scrolled back from the bottom; positive scrolls into the history.
    void scrollBy(int lines);
    int scrollOffset() const;
    int64_t firstVisibleLine() const;

    const TermScreen &screenModel() const { return m_engine.screen(); }
    // Paints the grid as the view shows it; for tests and still images.
    void paintGrid(QPainter &painter) const;

    QSize sizeHint() const override;

signals:
    void sizeChanged(int cols, int rows);
    void bytesToSend(const QByteArray &bytes);
    void linkActivated(const QString &link);
    void clipboardCopy(const QByteArray &bytes);
    void bell();
    // Some of the waiting output was parsed, or all of it dropped.
    void waitingShrank();
    // `ground()` changed: whoever paints around the view follows it.
    void groundChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Cell {
        int row;
        int col;
    };
    bool drainUntil(const QDeadlineTimer &deadline) override;
    bool parseWaiting(const QDeadlineTimer &deadline);
    qint64 frame(qint64 now) override;

    // `held`, when not null, is the caller's array of `bytes`: a new step keeps it, not a copy.
    void enqueue(TermOutputQueue::Kind kind, QByteArrayView bytes, const QByteArray &held = {});
    void parse(QByteArrayView bytes, bool replay);
    void fitNow();
    void contentChanged();
    void followGround();
    // Everything is drawn again at the next frame.
    void repaintAll();
    bool onView() const;
    std::optional<TermPainter::CursorMark> cursorMark(bool blinkShown) const;
    bool blinkShown(qint64 now) const;
    // The view as its frames and paints see it.
    TermFrameDamage::View damageView(std::optional<TermPainter::CursorMark> cursor) const;

    Cell cellAt(QPointF position) const;
    bool reportsMouse(const QMouseEvent *event) const;
    void followInput();

    TermEngine m_engine;
    TermPainter m_painter;
    bool m_altIsMeta = false;
    // Absolute number of the top line while scrolled back; none while following the output.
    std::optional<int64_t> m_viewTop;
    std::optional<TermSpan> m_selection;
    std::optional<std::pair<int64_t, int>> m_anchor;
    TermOutputQueue m_waiting{kSlice};
    // Set while a replay is parsed: what the terminal would say is kept to itself.
    bool m_replaying = false;
    bool m_shown = true;
    double m_zoom = 1;
    TermFrameDamage m_damage;
    QRgb m_ground = 0;
    qint64 m_drawnAt = -kBacklogFrameMs;
    // Blinking restarts from here, so a cursor that just moved is seen.
    qint64 m_blinkStart = 0;
};

} // namespace corvane::platform
