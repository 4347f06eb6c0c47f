#include "ui/KeyboardFollowsView.h"

#include "store/CanvasHost.h"
#include "store/Store.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QWidget>

#include <algorithm>

namespace corvane {

namespace {
// How long a card may take to become able to hold the keyboard: made over a few frames, flown
// to, woken from rest.
constexpr int kClaimMs = 4000;
constexpr int kRetryMs = 30;
} // namespace

KeyboardFollowsView &KeyboardFollowsView::install(Store &store)
{
    if (KeyboardFollowsView *installed = of(store))
        return *installed;
    auto *rule = new KeyboardFollowsView(store);
    QApplication::instance()->installEventFilter(rule);
    connect(qApp, &QApplication::focusChanged, rule, &KeyboardFollowsView::focusChanged);
    rule->follow();
    return *rule;
}

KeyboardFollowsView *KeyboardFollowsView::of(const Store &store)
{
    return store.findChild<KeyboardFollowsView *>(QString(), Qt::FindDirectChildrenOnly);
}

KeyboardFollowsView::KeyboardFollowsView(Store &store) : QObject(&store), m_store(store)
{
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &KeyboardFollowsView::tryClaim);
}

// ---- What the rule answers ----

QWidget *KeyboardFollowsView::coveringWindow()
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    return QApplication::activeModalWidget();
}

QWidget *KeyboardFollowsView::expected() const
{
    if (QWidget *cover = coveringWindow())
        return cover;
    if (QWidget *shown = overlay(); shown && shown != m_leftOverlay)
        return shown;
    if (m_claim) {
        const CanvasHost *canvas = m_store.canvas();
        return canvas ? canvas->keyboardPart(*m_claim) : nullptr;
    }
    return m_place;
}

bool KeyboardFollowsView::holds() const
{
    QWidget *place = expected();
    // A popup menu takes the keys without taking the focus.
    if (!place || place == QApplication::activePopupWidget())
        return true;
    // The window's own focus: what takes the keys once that window is in front.
    const QWidget *focus = place->window()->focusWidget();
    return focus && (focus == place || place->isAncestorOf(focus));
}

QString KeyboardFollowsView::describe() const
{
    const QWidget *place = expected();
    if (!place)
        return QStringLiteral("anywhere");
    QString text = QString::fromLatin1(place->metaObject()->className());
    if (!place->objectName().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(place->objectName());
    if (m_claim)
        text += QStringLiteral(" of the card %1").arg(*m_claim);
    else if (place == board())
        text += QStringLiteral(" (the board)");
    return text;
}

// ---- What moves the keyboard ----

void KeyboardFollowsView::toCard(const QString &agentID)
{
    // The sidebar keeps the keyboard while the user walks it with the arrows.
    if (held())
        return;
    m_claim = agentID;
    m_claimEnds.setRemainingTime(kClaimMs);
    tryClaim();
    if (m_claim)
        m_retry.start();
}

void KeyboardFollowsView::toBoard()
{
    m_claim.reset();
    m_retry.stop();
    put(board());
}

void KeyboardFollowsView::toPart(QWidget *widget)
{
    m_claim.reset();
    m_retry.stop();
    put(widget);
}

void KeyboardFollowsView::lend(QWidget *overlay)
{
    m_overlays.removeAll(nullptr);
    if (!m_overlays.contains(overlay))
        m_overlays.append(overlay);
    if (overlay == m_leftOverlay)
        m_leftOverlay = nullptr;
}

void KeyboardFollowsView::release(QWidget *overlay)
{
    m_overlays.removeAll(overlay);
    m_overlays.removeAll(nullptr);
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus == overlay || overlay->isAncestorOf(focus))
        giveBack();
}

QWidget *KeyboardFollowsView::overlay() const
{
    for (auto it = m_overlays.crbegin(); it != m_overlays.crend(); ++it)
        if (*it && (*it)->isVisible())
            return *it;
    return nullptr;
}

bool KeyboardFollowsView::inOverlay(const QWidget *widget) const
{
    return std::ranges::any_of(m_overlays, [widget](const QPointer<QWidget> &overlay) {
        return overlay && widget && (overlay == widget || overlay->isAncestorOf(widget));
    });
}

void KeyboardFollowsView::intoOverlay(QWidget *shown)
{
    // To what in the overlay had it last (its field), rather than to the overlay's own frame.
    QWidget *inside = shown->focusWidget();
    (inside && shown->isAncestorOf(inside) ? inside : shown)->setFocus(Qt::OtherFocusReason);
}

bool KeyboardFollowsView::covered(const QWidget *widget) const
{
    const QWidget *shown = overlay();
    if (!shown || !widget || inOverlay(widget) || widget->window() != shown->window())
        return false;
    // An overlay lies over a part of what holds it: the window's content, the board.
    const QWidget *under = shown->parentWidget();
    if (!under || !under->isAncestorOf(widget))
        return false;
    const QRect area(shown->mapTo(shown->window(), QPoint()), shown->size());
    return area.intersects(QRect(widget->mapTo(widget->window(), QPoint()), widget->size()));
}

void KeyboardFollowsView::giveBack()
{
    if (m_claim) {
        tryClaim();
        // Until the card can take it, the board holds it rather than the next control in line.
        if (m_claim)
            put(board());
        return;
    }
    if (QWidget *shown = overlay()) {
        intoOverlay(shown);
        return;
    }
    if (inSight(m_place) && !inOverlay(m_place))
        put(m_place);
    else if (m_focused && !held())
        toCard(*m_focused);
    else
        toBoard();
}

void KeyboardFollowsView::handOn(QWidget *gone)
{
    QWidget *window = gone->window();
    const QWidget *surface = board();
    if (surface && surface->window() == window) {
        // The board's window: over the board, or under an overlay, where the rule had it; on
        // another page, to the part of the page around what went that takes the keyboard.
        if (surface->isVisible() || overlay())
            giveBack();
        else if (QWidget *holder = holderAround(gone))
            put(holder);
        return;
    }
    // A sheet or another window: its first field, where typing is wanted.
    if (QWidget *field = firstField(window))
        field->setFocus(Qt::OtherFocusReason);
    else if (QWidget *holder = holderAround(gone))
        holder->setFocus(Qt::OtherFocusReason);
    else
        window->setFocus(Qt::OtherFocusReason);
}

bool KeyboardFollowsView::inSight(const QWidget *widget)
{
    // Shown, and none of the parts that hold it going: a part hides before its children do.
    return widget && widget->isVisible() && widget->isVisibleTo(widget->window());
}

QWidget *KeyboardFollowsView::firstField(QWidget *window)
{
    for (QWidget *each = window->nextInFocusChain(); each && each != window; each = each->nextInFocusChain())
        if (each->testAttribute(Qt::WA_InputMethodEnabled) && (each->focusPolicy() & Qt::TabFocus) && each->isEnabled()
            && inSight(each))
            return each;
    return nullptr;
}

QWidget *KeyboardFollowsView::holderAround(const QWidget *gone)
{
    for (QWidget *each = gone->parentWidget(); each && !each->isWindow(); each = each->parentWidget())
        if (each->focusPolicy() != Qt::NoFocus && each->isEnabled() && inSight(each))
            return each;
    return nullptr;
}

void KeyboardFollowsView::tryClaim()
{
    if (!m_claim || m_claimEnds.hasExpired()) {
        const bool gaveUp = m_claim.has_value();
        m_claim.reset();
        m_retry.stop();
        // A card that never came (another runner in use by now): the board, which held the
        // keyboard for it, keeps it rather than a place left behind out of sight.
        QWidget *surface = board();
        if (gaveUp && (!m_place || !m_place->isVisible()) && surface && surface->isVisible())
            put(surface);
        return;
    }
    // A sheet, popup or overlay holds the keyboard; the card takes it once it goes.
    if (coveringWindow() || overlay())
        return;
    const CanvasHost *canvas = m_store.canvas();
    QWidget *part = canvas ? canvas->keyboardPart(*m_claim) : nullptr;
    // Until the card can take it (made, awake, near enough to show its terminal, its page shown
    // rather than its picture), the board holds it, rather than the control that had it: its keys
    // are the selected card's.
    if (!part || !part->isVisible() || (part->focusProxy() && !part->focusProxy()->isVisible())) {
        QWidget *surface = board();
        if (surface && surface->isVisible() && !overlay() && surface->window()->focusWidget() != surface)
            put(surface);
        return;
    }
    put(part);
    const QWidget *focus = part->window()->focusWidget();
    if (focus && (focus == part || part->isAncestorOf(focus))) {
        m_claim.reset();
        m_retry.stop();
    }
}

void KeyboardFollowsView::put(QWidget *widget)
{
    m_place = widget;
    // Under an overlay, the place waits for it to go.
    if (!widget || covered(widget))
        return;
    const QScopedValueRollback moving(m_moving, true);
    widget->setFocus(Qt::OtherFocusReason);
}

QWidget *KeyboardFollowsView::board() const
{
    const CanvasHost *canvas = m_store.canvas();
    return canvas ? canvas->document() : nullptr;
}

bool KeyboardFollowsView::onBoard(const QWidget *widget) const
{
    const QWidget *surface = board();
    return widget && surface && (widget == surface || surface->isAncestorOf(widget));
}

bool KeyboardFollowsView::held() const
{
    return m_store.keyboardHeld() > QDateTime::currentDateTime();
}

// ---- What it follows ----

void KeyboardFollowsView::follow()
{
    std::optional<QString> selected;
    std::optional<QString> focused;
    bool boardShown = false;
    m_recording = track(
        [&] {
            selected = m_store.selectedAgentID();
            focused = m_store.focusedAgentID.get();
            boardShown = m_store.page.get() == Page::board;
        },
        [this] { follow(); });
    followChanges(selected, focused, boardShown);
}

void KeyboardFollowsView::followChanges(const std::optional<QString> &selected, const std::optional<QString> &focused,
                                        bool boardShown)
{
    const bool selectionMoved = std::exchange(m_selected, selected) != selected;
    const bool focusMoved = std::exchange(m_focused, focused) != focused;
    const bool boardBack = std::exchange(m_boardShown, boardShown) != boardShown && boardShown;
    QWidget *focus = QApplication::focusWidget();
    if (focusMoved && focused) {
        toCard(*focused);
    } else if (focusMoved || (selectionMoved && !selected)) {
        // Leaving the focus, or deselecting: the board takes the keyboard from the card, unless
        // the user keeps it elsewhere.
        if (!focus || onBoard(focus) || m_claim)
            toBoard();
    } else if (selectionMoved) {
        toCard(*selected);
    } else if (boardBack && focused) {
        // Back from a page to the card still in focus ("Ver tarjeta" on it): it is looked at again.
        toCard(*focused);
    }
}

void KeyboardFollowsView::focusChanged(QWidget *old, QWidget *now)
{
    // What the rule puts it sets the place itself; a sheet, a popup or an overlay only borrows
    // the keyboard.
    if (m_moving || coveringWindow())
        return;
    if (!now) {
        // The part that had it was deleted (an overlay that went, a card closed at once): in a
        // window still in front, the keys would reach nothing.
        if (old && QApplication::activeWindow())
            QTimer::singleShot(0, this, [this] {
                if (!QApplication::focusWidget() && QApplication::activeWindow() && !coveringWindow())
                    giveBack();
            });
        return;
    }
    if (inOverlay(now)) {
        m_leftOverlay = nullptr;
        return;
    }
    // A view under the overlay takes the keyboard (a page switched under the palette): it has it
    // once the overlay goes; meanwhile the overlay keeps the keys.
    if (covered(now)) {
        m_place = now;
        intoOverlay(overlay());
        return;
    }
    // Moved by the user, or by a view outside the board: that is where it is now. Anything else
    // moving it onto the board leaves the place where the rule put it, unless that place went out
    // of sight (a page left): leaving gives the keyboard to the board.
    if (m_inputDepth == 0 && onBoard(now)) {
        // The place gave the keyboard up to the board's surface (it went, or its window came
        // back with the board in front): the board holds it now.
        if (!m_claim && (!m_place || !m_place->isVisible() || (old == m_place && now == board())))
            toBoard();
        return;
    }
    m_place = now;
    if (m_inputDepth > 0)
        m_leftOverlay = overlay();
    // The user took the keyboard elsewhere: no card waiting for it takes it from there. A page
    // that hides while the card is on its way passes it down the line, which is not the user's
    // doing.
    if (!onBoard(now) && m_claim && m_inputDepth > 0) {
        m_claim.reset();
        m_retry.stop();
    }
}

bool KeyboardFollowsView::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Shortcut:
        // A shortcut of a view under an overlay (the inbox's Ctrl+Return under the palette)
        // would act on what the user cannot see.
        if (watched->isWidgetType() && covered(static_cast<QWidget *>(watched)))
            return true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        if (!event->spontaneous() || !watched->isWindowType())
            break;
        // Whatever the input moves the keyboard to while it is handled, or on the turn after, is
        // the user's doing.
        if (++m_inputDepth == 1)
            QTimer::singleShot(0, this, [this] { m_inputDepth = 0; });
        break;
    case QEvent::Hide: {
        // A window minimised hides its widgets as the window system tells: the keyboard stays
        // where it is, for when the window comes back.
        if (!watched->isWidgetType() || event->spontaneous())
            break;
        auto *hidden = static_cast<QWidget *>(watched);
        if (hidden->isWindow())
            break;
        // What has the keys in the hidden part's window, or has them back once that window is in
        // front again (a sheet over it now).
        QWidget *focus = hidden->window()->focusWidget();
        if (!focus || !(hidden == focus || hidden->isAncestorOf(focus)))
            break;
        const bool inFront = focus == QApplication::focusWidget();
        // An overlay that goes gives the keyboard back, before the window hands it to the next
        // control in line.
        if (inFront && inOverlay(hidden)) {
            giveBack();
            break;
        }
        if (!onBoard(hidden)) {
            // Anything else that goes by itself (not with its window or its page) while it holds
            // the keyboard hands it on where the rule says, before the window hands it down the
            // line to a control nobody chose, marked as if Tab had reached it.
            if (hidden->parentWidget()->isVisible())
                handOn(hidden);
            break;
        }
        if (!inFront)
            break;
        // A far card's terminal keeps the keyboard while the card shows its summary: the card
        // still names it, and it has the keys back when the card is near again. A page that
        // shows as its picture while the camera moves takes them back once it shows again; the
        // board holds them meanwhile.
        const CanvasHost *canvas = m_store.canvas();
        for (const std::optional<QString> &id : {m_focused, m_selected}) {
            QWidget *part = id && canvas ? canvas->keyboardPart(*id) : nullptr;
            if (!part || !(part == focus || part->isAncestorOf(focus)))
                continue;
            if (hidden == part)
                return false;
            if (part->isAncestorOf(hidden)) {
                toCard(*id);
                return false;
            }
        }
        // Anything else out of sight (a card that leaves or rests, a closed drawer) hands the
        // keyboard to the board, not to the next control in line.
        toBoard();
        break;
    }
    default: break;
    }
    return false;
}

} // namespace corvane
