/*
 * Connects a terminal engine to a Qt widget: fed bytes change the engine's screen, its callback
 * schedules a repaint, and keys, pastes and mouse events go to the engine, whose answers leave as
 * signals. Scroll position, selection and drag anchor are kept as absolute line numbers, so they
 * stay on the same text while output arrives. Mouse events go either to the program or to
 * selecting, as reportsMouse decides. Changes of font or widget size pass through fitToFrame,
 * which recomputes the grid and announces it.
 */
#include "platform/TermView.h"

#include "platform/TermText.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace corvane::platform {

namespace {

constexpr int kBlinkMs = 530;
constexpr int kWheelLines = 3;

VTermModifier modifiersOf(Qt::KeyboardModifiers modifiers)
{
    int mod = VTERM_MOD_NONE;
    if (modifiers & Qt::ShiftModifier)
        mod |= VTERM_MOD_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mod |= VTERM_MOD_CTRL;
    if (modifiers & Qt::AltModifier)
        mod |= VTERM_MOD_ALT;
    return VTermModifier(mod);
}

// Button numbers as the engine takes them; 0 means the button has none and is not reported. The
// wheel uses 4 and 5, in wheelEvent.
int buttonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::MiddleButton: return 2;
    case Qt::RightButton: return 3;
    default: return 0;
    }
}

} // namespace

TermView::TermView(QWidget *parent) : QWidget(parent), m_engine(24, 80), m_frame(this), m_blink(this)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent has to fill the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Moves without a button held are needed for the link cursor and for programs that follow the
    // mouse.
    setMouseTracking(true);
    setCursor(Qt::IBeamCursor);

    m_engine.output = [this](const QByteArray &bytes) { emit bytesToSend(bytes); };
    m_engine.bell = [this] { emit bell(); };
    m_engine.clipboardWrite = [this](const QByteArray &bytes) { emit clipboardCopy(bytes); };
    m_engine.changed = [this] {
        scheduleFrame();
        updateBlink();
    };

    m_frame.setSingleShot(true);
    connect(&m_frame, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_blink.setInterval(kBlinkMs);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_blinkShown = !m_blinkShown;
        update();
    });
    // Applies the painter's own font again so that the engine learns the cell size and the grid
    // fits the widget. A sizeChanged emitted here comes before an owner can connect to it.
    setTerminalFont(m_painter.font());
}

void TermView::feed(QByteArrayView bytes)
{
    m_engine.feed(bytes.data(), bytes.size());
}

void TermView::reset()
{
    // These hold line numbers of the old screen, so they go before the engine starts afresh.
    m_anchor.reset();
    m_selection.reset();
    m_viewTop.reset();
    m_engine.reset();
}

void TermView::resizeGrid(int cols, int rows)
{
    // The engine takes rows first, the view's own methods columns first.
    m_engine.resize(rows, cols);
}

void TermView::fitToFrame()
{
    // With cells of 8 by 16 and a padding of 4, a view of 648 by 392 gives 80 columns and 24 rows,
    // the same sum sizeHint does in reverse.
    const QSize cell = cellSize();
    const int cols = (width() - 2 * kPadding) / cell.width();
    const int rows = (height() - 2 * kPadding) / cell.height();
    // A view too small for one cell keeps its old grid, and an unchanged grid is not announced
    // again.
    if (cols < 1 || rows < 1 || (cols == columns() && rows == this->rows()))
        return;
    m_engine.resize(rows, cols);
    emit sizeChanged(cols, rows);
}

void TermView::setTerminalFont(const QFont &font)
{
    m_painter.setFont(font);
    const QSize cell = cellSize();
    m_engine.setCellSize(cell.width(), cell.height());
    fitToFrame();
    update();
}

void TermView::setColors(QColor background, QColor foreground, QColor caret, QColor selection)
{
    // Starts from the current palette so that the ANSI colours survive; setAnsiPalette does the
    // converse and keeps these three.
    TermPalette palette = m_engine.palette();
    palette.background = background.rgb();
    palette.foreground = foreground.rgb();
    palette.cursor = caret.rgb();
    m_engine.setPalette(palette);
    m_painter.setSelectionColor(selection);
    update();
}

void TermView::setAnsiPalette(const std::array<QColor, 16> &ansi)
{
    const TermPalette &current = m_engine.palette();
    m_engine.setPalette(TermPalette::make(ansi, QColor(current.foreground), QColor(current.background),
                                          QColor(current.cursor)));
    update();
}

// Called before input is sent: returns the view to the live screen and shows the caret at once,
// even in the dark half of a blink.
void TermView::followInput()
{
    m_viewTop.reset();
    m_blinkShown = true;
    scheduleFrame();
}

void TermView::sendText(const QString &text)
{
    // Code points rather than UTF-16 units, so a character outside the basic plane is one entry
    // and not two surrogates.
    const QList<uint> ucs = text.toUcs4();
    TermKeyStroke stroke;
    stroke.chars.assign(ucs.begin(), ucs.end());
    if (stroke.isEmpty())
        return;
    followInput();
    m_engine.press(stroke);
}

void TermView::sendKey(int key, Qt::KeyboardModifiers modifiers)
{
    // There is no key event to take text from, so the translation rests on the key and modifiers
    // alone.
    const TermKeyStroke stroke = translateKey(key, modifiers, QString(), m_altIsMeta);
    if (stroke.isEmpty())
        return;
    followInput();
    m_engine.press(stroke);
}

void TermView::paste(const QString &text)
{
    if (text.isEmpty())
        return;
    followInput();
    m_engine.paste(text);
}

void TermView::setSelection(std::optional<TermSpan> span)
{
    m_selection = span;
    update();
}

QString TermView::selectedText() const
{
    return m_selection ? TermText::text(screenModel(), *m_selection) : QString();
}

void TermView::copySelection()
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

bool TermView::find(const QString &text, bool backwards)
{
    // The selection is the starting point and the match replaces it, so repeated calls step from
    // match to match.
    const auto match = TermText::find(screenModel(), text, m_selection, backwards);
    if (!match)
        return false;
    m_selection = match;
    const int64_t top = firstVisibleLine();
    // Puts the match near the middle. With 24 rows, the top at 100 and the match at 40, it scrolls
    // 60 + 12 = 72 lines back: the top becomes 28 and the match lands on row 12.
    if (match->startLine < top || match->startLine >= top + rows())
        scrollBy(int(top - match->startLine) + rows() / 2);
    update();
    return true;
}

int64_t TermView::firstVisibleLine() const
{
    const TermScreen &s = screenModel();
    const int64_t bottomTop = s.firstLine() + s.buffer().scrollbackLines();
    // Old lines can drop out of the scroll-back while the view is held there; the clamp then shows
    // the oldest line left.
    return m_viewTop ? std::clamp(*m_viewTop, s.firstLine(), bottomTop) : bottomTop;
}

int TermView::scrollOffset() const
{
    const TermScreen &s = screenModel();
    return int(s.firstLine() + s.buffer().scrollbackLines() - firstVisibleLine());
}

void TermView::scrollBy(int lines)
{
    const TermScreen &s = screenModel();
    const int offset = std::clamp(scrollOffset() + lines, 0, s.buffer().scrollbackLines());
    // At the bottom no line is stored, so the view follows new output. Otherwise the stored number
    // holds the same text in place while output is added below.
    if (offset == 0)
        m_viewTop.reset();
    else
        m_viewTop = s.firstLine() + s.buffer().scrollbackLines() - offset;
    update();
}

void TermView::paintGrid(QPainter &painter) const
{
    TermPainter::Frame frame;
    frame.firstLine = firstVisibleLine();
    frame.selection = m_selection;
    frame.cursor = !hasFocus() ? TermPainter::Cursor::Hollow
        : m_blinkShown         ? TermPainter::Cursor::Solid
                               : TermPainter::Cursor::Hidden;
    m_painter.paint(painter, screenModel(), termPalette(), frame);
}

QSize TermView::sizeHint() const
{
    const QSize cell = cellSize();
    return {80 * cell.width() + 2 * kPadding, 24 * cell.height() + 2 * kPadding};
}

void TermView::scheduleFrame()
{
    // At most one frame per display refresh, however often output arrives.
    if (m_frame.isActive())
        return;
    // A screen that reports no usable rate counts as 60 Hz. That gives 16 ms a frame, so output 5
    // ms after the last paint waits 11 ms more.
    const qreal rate = QWidget::screen() && QWidget::screen()->refreshRate() > 1 ? QWidget::screen()->refreshRate() : 60;
    const int interval = int(1000 / rate);
    // Before the first paint the clock is not valid; a full interval is assumed, so the first
    // update is immediate.
    const qint64 since = m_sinceFrame.isValid() ? m_sinceFrame.elapsed() : interval;
    if (since >= interval)
        update();
    else
        m_frame.start(int(interval - since));
}

void TermView::updateBlink()
{
    const bool blinks = hasFocus() && screenModel().cursorBlink && screenModel().cursorVisible;
    // Acts only when the state changes. This runs on every engine change, and restarting the timer
    // each time would keep the caret from blinking under steady output.
    if (blinks && !m_blink.isActive()) {
        m_blinkShown = true;
        m_blink.start();
    } else if (!blinks && m_blink.isActive()) {
        m_blink.stop();
        m_blinkShown = true;
    }
}

bool TermView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys without Ctrl+Shift belong to the terminal, not to the application's shortcuts.
        auto *key = static_cast<QKeyEvent *>(event);
        const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        if (mods != (Qt::ControlModifier | Qt::ShiftModifier)) {
            // Accepting makes Qt deliver the key as an ordinary press instead of looking for a
            // shortcut.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void TermView::paintEvent(QPaintEvent *)
{
    // Every repaint restarts the clock that scheduleFrame measures from, whatever caused it.
    m_sinceFrame.restart();
    QPainter painter(this);
    painter.fillRect(rect(), QColor(termPalette().background));
    painter.translate(kPadding, kPadding);
    paintGrid(painter);
}

void TermView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToFrame();
}

void TermView::keyPressEvent(QKeyEvent *event)
{
    // Other modifiers, such as the keypad's, are left out so that they do not spoil the exact
    // comparisons below.
    const auto mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_C) {
        copySelection();
        return;
    }
    if ((mods == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_V)
        || (mods == Qt::ShiftModifier && event->key() == Qt::Key_Insert)) {
        paste(QApplication::clipboard()->text());
        return;
    }
    // A page is one row less than the view, so one line stays in sight as context: 23 lines of 24.
    // Without Shift these keys go to the program.
    if (mods == Qt::ShiftModifier && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        scrollBy(event->key() == Qt::Key_PageUp ? rows() - 1 : 1 - rows());
        return;
    }
    const TermKeyStroke stroke = translateKey(event->key(), event->modifiers(), event->text(), m_altIsMeta);
    if (stroke.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    followInput();
    m_engine.press(stroke);
}

void TermView::inputMethodEvent(QInputMethodEvent *event)
{
    // Only committed text is sent. While a composition is still open the string is empty and
    // sendText returns without scrolling.
    sendText(event->commitString());
    event->accept();
}

TermView::Cell TermView::cellAt(QPointF position) const
{
    const QSize cell = cellSize();
    // Points in the padding or outside the widget count as the nearest edge cell, which lets a
    // drag continue past the border.
    return {std::clamp(int((position.y() - kPadding) / cell.height()), 0, rows() - 1),
            std::clamp(int((position.x() - kPadding) / cell.width()), 0, columns() - 1)};
}

bool TermView::reportsMouse(const QMouseEvent *event) const
{
    // Shift keeps the mouse for selecting, as in other terminals.
    return screenModel().mouseMode != TermMouseMode::None && !(event->modifiers() & Qt::ShiftModifier)
        && scrollOffset() == 0;
}

void TermView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const Cell cell = cellAt(event->position());
    if (reportsMouse(event)) {
        const VTermModifier mod = modifiersOf(event->modifiers());
        // The button call carries no position, so the move has to come first.
        m_engine.mouseMove(cell.row, cell.col, mod);
        if (const int button = buttonOf(event->button()))
            m_engine.mouseButton(button, true, mod);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const int64_t line = firstVisibleLine() + cell.row;
    if (event->modifiers() & Qt::ControlModifier) {
        const QString link = TermText::linkAt(screenModel(), line, cell.col);
        if (!link.isEmpty()) {
            emit linkActivated(link);
            return;
        }
    }
    // A press only sets the anchor and clears the selection; the new one appears once the mouse
    // moves.
    m_anchor = {line, cell.col};
    setSelection(std::nullopt);
}

void TermView::mouseMoveEvent(QMouseEvent *event)
{
    const Cell cell = cellAt(event->position());
    if (reportsMouse(event)) {
        m_engine.mouseMove(cell.row, cell.col, modifiersOf(event->modifiers()));
        return;
    }
    const int64_t line = firstVisibleLine() + cell.row;
    if (m_anchor && (event->buttons() & Qt::LeftButton)) {
        const std::pair<int64_t, int> point{line, cell.col};
        // Pairs compare by line, then column, so dragging backwards works too: from column 9 to 4
        // on one line selects 4 up to 10, the end being exclusive. std::minmax returns references,
        // so the point must be a named variable.
        const auto [from, to] = std::minmax(*m_anchor, point);
        setSelection(TermSpan{from.first, from.second, to.first, to.second + 1});
        return;
    }
    const bool overLink = (event->modifiers() & Qt::ControlModifier)
        && !TermText::linkAt(screenModel(), line, cell.col).isEmpty();
    setCursor(overLink ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void TermView::mouseReleaseEvent(QMouseEvent *event)
{
    if (reportsMouse(event)) {
        const Cell cell = cellAt(event->position());
        const VTermModifier mod = modifiersOf(event->modifiers());
        m_engine.mouseMove(cell.row, cell.col, mod);
        if (const int button = buttonOf(event->button()))
            m_engine.mouseButton(button, false, mod);
        return;
    }
    m_anchor.reset();
}

void TermView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends this event in place of the second press, so a program that follows the mouse must
    // get it as a press.
    if (reportsMouse(event) || event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    const Cell cell = cellAt(event->position());
    setSelection(TermText::wordAt(screenModel(), firstVisibleLine() + cell.row, cell.col));
}

void TermView::wheelEvent(QWheelEvent *event)
{
    // Qt counts eighths of a degree, 120 to a usual notch: 240 gives 2 steps, or 6 lines of
    // scrolling.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    if (screenModel().mouseMode != TermMouseMode::None && scrollOffset() == 0) {
        const Cell cell = cellAt(event->position());
        const VTermModifier mod = modifiersOf(event->modifiers());
        m_engine.mouseMove(cell.row, cell.col, mod);
        // One press per step, 4 for up and 5 for down, with no release.
        for (int i = 0; i < std::abs(steps); ++i)
            m_engine.mouseButton(steps > 0 ? 4 : 5, true, mod);
        return;
    }
    scrollBy(steps * kWheelLines);
}

void TermView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    m_engine.focusIn();
    // The blink depends on focus, and the repaint switches the caret from hollow to solid.
    updateBlink();
    update();
}

void TermView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_engine.focusOut();
    updateBlink();
    update();
}

bool TermView::focusNextPrevChild(bool)
{
    // Tab is a key of the terminal.
    return false;
}

} // namespace corvane::platform
