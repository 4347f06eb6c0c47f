/*
 * Keeps the three overlays in step with the Store. Through the tracker, refresh() makes, updates
 * or deletes the overview and the peek, while showPalette() makes the palette on request and drops
 * it on its closed() signal. Every new overlay is placed, lent the keyboard and then shown. The
 * pointers are QPointers, so a deleted overlay reads as null and the accessors can return null.
 */
#include "overview/BoardOverlays.h"

#include "overview/CommandPalette.h"
#include "overview/OverviewView.h"
#include "overview/PeekPanel.h"
#include "store/Store.h"
#include "ui/KeyboardFollowsView.h"

#include <QEvent>
#include <QLineEdit>
#include <QWidget>

namespace corvane {

BoardOverlays::BoardOverlays(Store &store, OverlayParts parts, QWidget *window, QWidget *area, QWidget *board)
    : QObject(window), m_store(store), m_parts(std::move(parts)), m_window(window), m_area(area), m_board(board)
{
    m_area->installEventFilter(this);
    m_board->installEventFilter(this);
    m_tracker.setUpdate([this] { refresh(); });
    m_tracker.track();
}

CommandPalette *BoardOverlays::palette() const
{
    return m_palette;
}

OverviewView *BoardOverlays::overview() const
{
    return m_overview;
}

PeekPanel *BoardOverlays::peek() const
{
    return m_peek;
}

void BoardOverlays::showPalette()
{
    // A second request while the palette is open changes nothing.
    if (m_palette)
        return;
    m_palette = new CommandPalette(m_store, m_window);
    // Let go at once, so that another may open while this one leaves; it deletes itself once out,
    // and gives the keyboard back as it starts to leave.
    connect(m_palette, &CommandPalette::closed, this, [this] {
        if (KeyboardFollowsView *keyboard = KeyboardFollowsView::of(m_store))
            keyboard->release(m_palette);
        m_palette.clear();
    });
    place(m_palette);
    lendKeyboard(m_palette);
    m_palette->show();
    m_palette->raise();
    m_palette->field()->setFocus();
}

void BoardOverlays::lendKeyboard(QWidget *overlay) const
{
    if (KeyboardFollowsView *keyboard = KeyboardFollowsView::of(m_store))
        keyboard->lend(overlay);
}

void BoardOverlays::refresh()
{
    // The overview shows over the board page alone, once connected.
    const bool overview = m_store.overview.get() && m_store.page.get() == Page::board
        && m_store.phase.get() == Phase::ready();
    const bool overviewArrives = overview && !m_overview;
    if (overviewArrives) {
        m_overview = new OverviewView(m_store, m_parts, m_board);
        place(m_overview);
        lendKeyboard(m_overview);
        m_overview->show();
    } else if (!overview && m_overview) {
        delete m_overview;
    }

    // The peek shows over the board page alone, for an agent the snapshot still has, and
    // above the overview: Esc leaves the peek first, then the overview.
    std::optional<Agent> peeked;
    if (const std::optional<QString> &id = m_store.peekID(); id && m_store.page.get() == Page::board)
        for (const Agent &agent : m_store.snapshot.get().agents)
            if (agent.id == *id)
                peeked = agent;
    // The same agent again only gets fresh data, so its panel survives each snapshot; another
    // agent gets a new panel.
    if (peeked && m_peek && m_peek->agent().id == peeked->id) {
        m_peek->setAgent(*peeked);
        // place() has just raised the new overview over the open peek, so the peek goes back on
        // top and takes the focus again.
        if (overviewArrives) {
            m_peek->raise();
            m_peek->setFocus();
        }
    } else {
        delete m_peek;
        if (peeked) {
            m_peek = new PeekPanel(m_store, m_parts, *peeked, m_board);
            place(m_peek);
            lendKeyboard(m_peek);
            m_peek->show();
            m_peek->setFocus();
        }
    }
    // Comes last, once both layers are settled, so the overview hears of a peek that opened or
    // went in this pass.
    if (m_overview)
        m_overview->setCovered(!m_peek.isNull());
}

void BoardOverlays::place(QWidget *overlay) const
{
    if (overlay->parentWidget() == m_board) {
        overlay->setGeometry(m_board->rect());
        overlay->raise();
    } else {
        // The palette is the window's child, so the area's corner is mapped first: an 800 by 600
        // area at (200, 50) in the window gives (200, 50, 800, 600).
        overlay->setGeometry(QRect(m_area->mapTo(m_window, QPoint(0, 0)), m_area->size()));
    }
}

bool BoardOverlays::eventFilter(QObject *watched, QEvent *event)
{
    // The peek comes after the overview in the list: place() raises each board layer, and the last
    // one raised ends on top.
    if ((watched == m_area || watched == m_board) && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        for (QWidget *overlay :
             {static_cast<QWidget *>(m_palette), static_cast<QWidget *>(m_overview), static_cast<QWidget *>(m_peek)})
            if (overlay)
                place(overlay);
    return QObject::eventFilter(watched, event);
}

} // namespace corvane
