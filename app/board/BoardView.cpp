#include "board/BoardView.h"

#include "board/BoardCanvas.h"
#include "board/HiddenNotice.h"
#include "board/ProjectTabs.h"
#include "platform/Defaults.h"
#include "store/BoardLayout.h"
#include "store/Store.h"
#include "ui/Theme.h"

#include <algorithm>

namespace corvane {

BoardView::BoardView(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    m_canvas = new BoardCanvas(store, this);
    m_tabs = new ProjectTabs(store, this);
    m_notice = new HiddenNotice(store, this);
    // Run under tracking: what the refresh reads depends on the layout (the tabs layout never
    // reads the filters), so a refresh outside it would leave the view following the wrong fields.
    connect(&store.defaults(), &platform::Defaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String("boardLayout"))
            m_tracker.track();
    });
    m_tracker.setUpdate([this] { refresh(); });
    m_tracker.track();
}

void BoardView::refresh()
{
    const bool ready = m_store.phase.get() == Phase::ready() && m_store.page.get() == Page::board;
    const bool tabs = ready && BoardLayouts::current(m_store.defaults()) == BoardLayout::tabs;
    const bool narrowed = ready && !tabs && !m_store.focusedAgentID.get() && m_store.projectFilter.get()
        && m_store.visibleAgents().size() < m_store.snapshot.get().agents.size();
    m_tabs->setVisible(tabs);
    m_notice->setVisible(narrowed);
    place();
}

void BoardView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_canvas->setGeometry(rect());
    place();
}

void BoardView::place()
{
    // The strip stays on top of the board: the band it stands in, from the board's top edge to
    // the strip's foot, shows no card, dot or zone under or beside its tabs, and a press there
    // reaches none.
    if (m_tabs->isVisibleTo(this))
        m_canvas->setMask(QRect(0, ProjectTabs::kCovers, width(), std::max(0, height() - ProjectTabs::kCovers)));
    else
        m_canvas->clearMask();
    // The notice stands as far below the board's top edge as the strip does, centred.
    m_tabs->setGeometry(0, ProjectTabs::kStripTop, width(), m_tabs->height());
    m_tabs->raise();
    m_notice->fitWithin(width() - 2 * Space::xl);
    const QSize notice = m_notice->sizeHint();
    m_notice->setGeometry((width() - notice.width()) / 2, ProjectTabs::kStripTop, notice.width(), m_notice->height());
    m_notice->raise();
}

} // namespace corvane
