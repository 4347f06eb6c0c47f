#pragma once

#include "platform/TermEngine.h"
#include "platform/TermPainter.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace corvane::platform {

// A terminal-emulator view: shows what a program writes (colours, attributes, wide and combining
// characters, cursor styles, the alternate screen, scroll-back) and turns the user's keys, pastes,
// mouse and focus into the bytes a terminal sends. It owns no process: its owner feeds it output
// and takes what it has to send from `bytesToSend`, which answers to queries found in fed output
// also reach within the `feed` call itself.
class TermView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadding = 4;

    explicit TermView(QWidget *parent = nullptr);

    // What the program wrote.
    void feed(QByteArrayView bytes);
    // Back to the initial state: screen, scroll-back and modes.
    void reset();
    // Sets the grid as the program's side has it, without reporting it back.
    void resizeGrid(int cols, int rows);
    // Fits the grid to the view's size; reports the new size when the grid changes.
    void fitToFrame();
    int columns() const { return m_engine.screen().cols(); }
    int rows() const { return m_engine.screen().rows(); }

    void setTerminalFont(const QFont &font);
    const QFont &terminalFont() const { return m_painter.font(); }
    QSize cellSize() const { return m_painter.cellSize(); }
    void setColors(QColor background, QColor foreground, QColor caret, QColor selection);
    void setAnsiPalette(const std::array<QColor, 16> &palette);
    const TermPalette &termPalette() const { return m_engine.palette(); }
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
    bool focusNextPrevChild(bool next) override;

private:
    struct Cell {
        int row;
        int col;
    };

    Cell cellAt(QPointF position) const;
    bool reportsMouse(const QMouseEvent *event) const;
    void scheduleFrame();
    void updateBlink();
    void followInput();

    TermEngine m_engine;
    TermPainter m_painter;
    bool m_altIsMeta = false;
    // Absolute number of the top line while scrolled back; none while following the output.
    std::optional<int64_t> m_viewTop;
    std::optional<TermSpan> m_selection;
    std::optional<std::pair<int64_t, int>> m_anchor;
    QTimer m_frame;
    QElapsedTimer m_sinceFrame;
    QTimer m_blink;
    bool m_blinkShown = true;
};

} // namespace corvane::platform
