#include "term/TermView.h"

#include "term/TermKeys.h"
#include "term/TermText.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

namespace corvane::platform {

namespace {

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

TermView::TermView(QWidget *parent) : QWidget(parent), m_engine(24, 80)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setMouseTracking(true);
    setCursor(Qt::IBeamCursor);

    m_engine.output = [this](const QByteArray &bytes) {
        if (!m_replaying)
            emit bytesToSend(bytes);
    };
    m_engine.bell = [this] {
        if (!m_replaying)
            emit bell();
    };
    m_engine.clipboardWrite = [this](const QByteArray &bytes) {
        if (!m_replaying)
            emit clipboardCopy(bytes);
    };
    m_engine.changed = [this] { contentChanged(); };
    m_ground = TermPainter::backgroundOf(screenModel(), termPalette());
    setTerminalFont(m_painter.font());
}

TermView::~TermView() = default;

void TermView::feed(QByteArrayView bytes)
{
    if (m_waiting.empty() && bytes.size() <= kImmediateLimit && TermClock::shared().mayParseNow())
        parse(bytes, false);
    else
        enqueue(TermOutputQueue::Kind::Output, bytes);
}

void TermView::feedReplay(const QByteArray &bytes)
{
    if (m_waiting.empty() && bytes.size() <= kImmediateLimit && TermClock::shared().mayParseNow())
        parse(bytes, true);
    else
        enqueue(TermOutputQueue::Kind::Replay, bytes, bytes);
}

void TermView::flush()
{
    drainUntil(QDeadlineTimer(QDeadlineTimer::Forever));
}

void TermView::enqueue(TermOutputQueue::Kind kind, QByteArrayView bytes, const QByteArray &held)
{
    if (m_waiting.add(kind, bytes, held))
        TermClock::shared().queue(this);
}

void TermView::parse(QByteArrayView bytes, bool replay)
{
    if (bytes.isEmpty())
        return;
    QElapsedTimer timer;
    timer.start();
    m_replaying = replay;
    m_engine.setReplaying(replay);
    m_engine.feed(bytes.data(), bytes.size());
    m_engine.setReplaying(false);
    m_replaying = false;
    TermClock::shared().spent(timer.nsecsElapsed());
}

bool TermView::drainUntil(const QDeadlineTimer &deadline)
{
    const qsizetype waited = m_waiting.bytes();
    const bool left = parseWaiting(deadline);
    // Told once the slices are parsed: whoever hears it may add to the queue.
    if (m_waiting.bytes() < waited)
        emit waitingShrank();
    return left;
}

bool TermView::parseWaiting(const QDeadlineTimer &deadline)
{
    while (!m_waiting.empty()) {
        if (deadline.hasExpired())
            return true;
        const TermOutputQueue::Work work = *m_waiting.take();
        switch (work.kind) {
        case TermOutputQueue::Kind::Grid: m_engine.resize(work.grid.height(), work.grid.width()); break;
        case TermOutputQueue::Kind::Fit: fitNow(); break;
        case TermOutputQueue::Kind::Output:
        case TermOutputQueue::Kind::Replay: parse(work.slice(), work.kind == TermOutputQueue::Kind::Replay); break;
        }
    }
    return false;
}

void TermView::reset()
{
    const bool dropped = m_waiting.bytes() > 0;
    m_waiting.clear();
    m_anchor.reset();
    m_selection.reset();
    m_viewTop.reset();
    m_engine.reset();
    if (dropped)
        emit waitingShrank();
}

void TermView::resizeGrid(int cols, int rows)
{
    if (m_waiting.empty())
        m_engine.resize(rows, cols);
    else
        m_waiting.addGrid(QSize(cols, rows));
}

void TermView::fitToFrame()
{
    if (m_waiting.empty())
        fitNow();
    else
        enqueue(TermOutputQueue::Kind::Fit, {});
}

namespace {

// A zoomed view's own rectangles, in the view's pixels and back; both cover every pixel touched.
QRect scaled(const QRect &rect, double factor)
{
    return QRectF(QPointF(rect.topLeft()) * factor, QSizeF(rect.size()) * factor).toAlignedRect();
}

QRegion scaled(const QRegion &region, double factor)
{
    if (factor == 1)
        return region;
    QRegion result;
    for (const QRect &rect : region)
        result += scaled(rect, factor);
    return result;
}

} // namespace

void TermView::fitNow()
{
    const QSize cell = cellSize();
    // A hair over the exact quotient, so a zoomed size rounded to whole pixels keeps its grid.
    const int cols = int((width() / m_zoom + 0.01 - 2 * kPadding) / cell.width());
    const int rows = int((height() / m_zoom + 0.01 - 2 * kPadding) / cell.height());
    if (cols < 1 || rows < 1 || (cols == columns() && rows == this->rows()))
        return;
    m_engine.resize(rows, cols);
    emit sizeChanged(cols, rows);
}

void TermView::setZoom(double zoom)
{
    if (zoom == m_zoom || !(zoom > 0))
        return;
    m_zoom = zoom;
    repaintAll();
}

void TermView::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    repaintAll();
}

void TermView::setTerminalFont(const QFont &font)
{
    m_painter.setFont(font);
    const QSize cell = cellSize();
    m_engine.setCellSize(cell.width(), cell.height());
    fitToFrame();
    repaintAll();
}

void TermView::setColors(QColor background, QColor foreground, QColor caret, QColor selection)
{
    TermPalette palette = m_engine.palette();
    palette.background = background.rgb();
    palette.foreground = foreground.rgb();
    palette.cursor = caret.rgb();
    m_engine.setPalette(palette);
    m_painter.setSelectionColor(selection);
    repaintAll();
    followGround();
}

void TermView::setAnsiPalette(const std::array<QColor, 16> &ansi)
{
    const TermPalette &current = m_engine.palette();
    m_engine.setPalette(
        TermPalette::make(ansi, QColor(current.foreground), QColor(current.background), QColor(current.cursor)));
    repaintAll();
}

void TermView::followInput()
{
    if (m_viewTop) {
        m_viewTop.reset();
        repaintAll();
    }
    m_blinkStart = TermClock::shared().now();
    TermClock::shared().wake(this);
}

void TermView::sendText(const QString &text)
{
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
    if (m_selection == span)
        return;
    m_selection = span;
    repaintAll();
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
    const auto match = TermText::find(screenModel(), text, m_selection, backwards);
    if (!match)
        return false;
    m_selection = match;
    const int64_t top = firstVisibleLine();
    if (match->startLine < top || match->startLine >= top + rows())
        scrollBy(int(top - match->startLine) + rows() / 2);
    repaintAll();
    return true;
}

int64_t TermView::firstVisibleLine() const
{
    const TermScreen &s = screenModel();
    const int64_t bottomTop = s.firstLine() + s.buffer().scrollbackLines();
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
    if (offset == 0)
        m_viewTop.reset();
    else
        m_viewTop = s.firstLine() + s.buffer().scrollbackLines() - offset;
    repaintAll();
}

void TermView::paintGrid(QPainter &painter) const
{
    TermPainter::Frame frame;
    frame.firstLine = firstVisibleLine();
    frame.selection = m_selection;
    frame.cursor = cursorMark(true);
    m_painter.paint(painter, screenModel(), termPalette(), frame);
}

QSize TermView::sizeHint() const
{
    const QSize cell = cellSize();
    return {80 * cell.width() + 2 * kPadding, 24 * cell.height() + 2 * kPadding};
}

std::optional<TermPainter::CursorMark> TermView::cursorMark(bool blinkShown) const
{
    const TermScreen &s = screenModel();
    const int row = s.cursor().row + scrollOffset();
    if (!s.cursorVisible || row >= rows())
        return std::nullopt;
    TermPainter::CursorMark mark{row, s.cursor().col, TermPainter::CursorStyle::Block};
    if (!hasFocus())
        mark.style = TermPainter::CursorStyle::Hollow;
    else if (!blinkShown)
        return std::nullopt;
    else if (s.cursorShape == TermCursorShape::Underline)
        mark.style = TermPainter::CursorStyle::Underline;
    else if (s.cursorShape == TermCursorShape::Bar)
        mark.style = TermPainter::CursorStyle::Bar;
    return mark;
}

bool TermView::blinkShown(qint64 now) const
{
    return !screenModel().cursorBlink || (now - m_blinkStart) / kBlinkMs % 2 == 0;
}

QColor TermView::ground() const
{
    return QColor::fromRgb(TermPainter::backgroundOf(screenModel(), termPalette()));
}

void TermView::followGround()
{
    const QRgb ground = TermPainter::backgroundOf(screenModel(), termPalette());
    if (std::exchange(m_ground, ground) != ground)
        emit groundChanged();
}

void TermView::contentChanged()
{
    followGround();
    // Damage and cursor moves are looked at by the next frame.
    if (onView())
        TermClock::shared().wake(this);
}

void TermView::repaintAll()
{
    m_damage.invalidate();
    TermClock::shared().wake(this);
}

bool TermView::onView() const
{
    return m_shown && isVisible();
}

TermFrameDamage::View TermView::damageView(std::optional<TermPainter::CursorMark> cursor) const
{
    TermFrameDamage::View view;
    view.screen = &screenModel();
    view.top = firstVisibleLine();
    view.cell = cellSize();
    view.padding = kPadding;
    view.whole = scaled(rect(), 1 / m_zoom);
    view.cursor = cursor;
    view.selection = m_selection.has_value();
    view.wholePixels = m_zoom == 1;
    return view;
}

qint64 TermView::frame(qint64 now)
{
    // Hidden, shown by nobody, scrolled out of sight or in a window that is not on screen:
    // nothing is drawn, and all of it is drawn once the view is seen again.
    TermScreen &screen = m_engine.screen();
    const QWindow *handle = window()->windowHandle();
    if (!onView() || !handle || !handle->isExposed() || visibleRegion().isEmpty()) {
        m_damage.invalidate();
        screen.clearDamage();
        return TermClock::kNever;
    }
    // A view working off a backlog (a replay) is drawn when it is done, and only now and then
    // while a flood goes on, rather than at every frame; views with backlogs take turns.
    if (hasWaitingOutput() && (now - m_drawnAt < kBacklogFrameMs || !TermClock::shared().takeBacklogPaint()))
        return TermClock::kNever;
    m_drawnAt = now;
    const TermFrameDamage::Plan plan = m_damage.frame(damageView(cursorMark(blinkShown(now))));
    screen.clearDamage();
    if (!plan.moved.isEmpty()) {
        scroll(0, plan.dy, plan.moved);
        TermClock::shared().drew(qint64(plan.moved.width()) * plan.moved.height());
    }
    const QRegion &region = plan.region;
    if (!region.isEmpty()) {
        // Zoomed, a stroke may reach a pixel past the cell it belongs to (the outline of a hollow
        // caret, into the padding): that pixel is drawn again with the cell.
        QRegion shown = scaled(region, m_zoom);
        if (m_zoom != 1) {
            QRegion grown;
            for (const QRect &part : shown)
                grown += part.adjusted(-1, -1, 1, 1);
            shown = grown;
        }
        update(shown);
        qint64 pixels = 0;
        for (const QRect &part : shown)
            pixels += qint64(part.width()) * part.height();
        TermClock::shared().drew(pixels);
    }

    const TermScreen &s = screenModel();
    const bool blinks = hasFocus() && s.cursorBlink && s.cursorVisible && s.cursor().row + scrollOffset() < rows();
    if (!blinks)
        return TermClock::kNever;
    return m_blinkStart + ((now - m_blinkStart) / kBlinkMs + 1) * kBlinkMs;
}

bool TermView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The program's keys are kept from the application's shortcuts.
        auto *key = static_cast<QKeyEvent *>(event);
        if (!reachesApplication(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void TermView::paintEvent(QPaintEvent *event)
{
    QElapsedTimer spent;
    spent.start();
    m_damage.paintStarts();
    if (m_damage.stale()) {
        // Painted before a frame caught up (a window shown again): the cursor is taken as it is
        // now, and the next frame settles the rest.
        m_damage.placeCursor(cursorMark(blinkShown(TermClock::shared().now())));
        TermClock::shared().wake(this);
    }
    const QSize cell = cellSize();
    const QRect grid(kPadding, kPadding, columns() * cell.width(), rows() * cell.height());
    QPainter painter(this);
    painter.scale(m_zoom, m_zoom);
    const QRegion asked = scaled(event->region(), 1 / m_zoom);
    const QColor background(TermPainter::backgroundOf(screenModel(), termPalette()));
    for (const QRect &margin : asked - grid)
        painter.fillRect(margin, background);

    TermPainter::Frame frame;
    frame.firstLine = firstVisibleLine();
    frame.selection = m_selection;
    frame.cursor = m_damage.cursor();
    frame.spans.assign(size_t(rows()), {0, 0});
    // Every cell a part touches is drawn, clipped to it; a row counts as drawn whole only where
    // one part covers all of it. A zoomed frame's rectangles grow by a pixel into the rows beside
    // them: a row written since that frame, drawn there only in part, is drawn whole by the next.
    using Drawn = TermFrameDamage::Drawn;
    std::vector<Drawn> drawn(size_t(rows()), Drawn::nothing);
    for (const QRect &part : asked &grid) {
        const QRect inGrid = part.translated(-kPadding, -kPadding);
        const int firstRow = inGrid.top() / cell.height();
        const int lastRow = std::min(rows() - 1, inGrid.bottom() / cell.height());
        const int firstCol = inGrid.left() / cell.width();
        const int endCol = std::min(columns(), inGrid.right() / cell.width() + 1);
        const bool wholeWidth = inGrid.left() == 0 && inGrid.right() + 1 >= columns() * cell.width();
        const int firstWholeRow = (inGrid.top() + cell.height() - 1) / cell.height();
        const int endWholeRow = (inGrid.bottom() + 1) / cell.height();
        for (int row = firstRow; row <= lastRow; ++row) {
            auto &[from, to] = frame.spans[size_t(row)];
            if (from >= to)
                std::tie(from, to) = std::pair{firstCol, endCol};
            else
                std::tie(from, to) = std::pair{std::min(from, firstCol), std::max(to, endCol)};
            if (drawn[size_t(row)] != Drawn::whole)
                drawn[size_t(row)] = wholeWidth && row >= firstWholeRow && row < endWholeRow ? Drawn::whole
                                                                                             : Drawn::part;
        }
    }
    m_damage.painted(damageView(frame.cursor), drawn);
    painter.translate(kPadding, kPadding);
    m_painter.paint(painter, screenModel(), termPalette(), frame);
    qint64 pixels = 0;
    for (const QRect &part : event->region())
        pixels += qint64(part.width()) * part.height();
    TermClock::shared().painted(pixels, spent.nsecsElapsed());
}

void TermView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitToFrame();
    repaintAll();
}

void TermView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    repaintAll();
}

void TermView::keyPressEvent(QKeyEvent *event)
{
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
    if (mods == Qt::ShiftModifier && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        scrollBy(event->key() == Qt::Key_PageUp ? rows() - 1 : 1 - rows());
        return;
    }
    // Left over by the application's shortcuts, these still type nothing.
    if (sendsNothing(event->key(), event->modifiers()))
        return;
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
    sendText(event->commitString());
    event->accept();
}

TermView::Cell TermView::cellAt(QPointF position) const
{
    const QSize cell = cellSize();
    position /= m_zoom;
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
    if (reportsMouse(event) || event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    const Cell cell = cellAt(event->position());
    setSelection(TermText::wordAt(screenModel(), firstVisibleLine() + cell.row, cell.col));
}

void TermView::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    if (screenModel().mouseMode != TermMouseMode::None && scrollOffset() == 0) {
        const Cell cell = cellAt(event->position());
        const VTermModifier mod = modifiersOf(event->modifiers());
        m_engine.mouseMove(cell.row, cell.col, mod);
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
    m_blinkStart = TermClock::shared().now();
    repaintAll();
}

void TermView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    m_engine.focusOut();
    repaintAll();
}

bool TermView::focusNextPrevChild(bool)
{
    // Tab is a key of the terminal.
    return false;
}

} // namespace corvane::platform
