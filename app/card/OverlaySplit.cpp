/*
 * Divides the overlay's area along the live widget's edge, by a mask on the overlay and a twin
 * laid over the shared rectangle, and works the split out afresh whenever either widget moves,
 * resizes, shows or hides.
 */
#include "card/OverlaySplit.h"

#include <QEvent>
#include <QRegion>
#include <QWidget>

namespace corvane {

OverlaySplit::OverlaySplit(QWidget *overlay, QWidget *live, QWidget *twin)
    : QObject(overlay), m_overlay(overlay), m_live(live), m_twin(twin)
{
    twin->setParent(live);
    overlay->installEventFilter(this);
    live->installEventFilter(this);
    follow();
}

bool OverlaySplit::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ShowToParent:
    case QEvent::HideToParent: follow(); break;
    default: break;
    }
    return false;
}

void OverlaySplit::follow()
{
    if (!m_overlay || !m_live || !m_twin)
        return;
    const QRect over = m_overlay->geometry();
    const QRect live = m_live->isHidden() ? QRect() : m_live->geometry();
    const QRect shared = over.intersected(live);
    if (shared.isEmpty()) {
        m_overlay->clearMask();
        m_twin->hide();
        return;
    }
    // An empty mask would mean no mask at all: what lies wholly over the live widget keeps a
    // single pixel outside itself instead.
    const QRegion rest = QRegion(over).subtracted(live).translated(-over.topLeft());
    m_overlay->setMask(rest.isEmpty() ? QRegion(-1, -1, 1, 1) : rest);
    // Sibling geometry is in the shared parent's coordinates, the twin's in the live widget's:
    // with live at (0, 30) and a shared rectangle from (0, 30), the twin starts at (0, 0).
    m_twin->setGeometry(shared.translated(-live.topLeft()));
    m_twin->setVisible(!m_overlay->isHidden());
}

} // namespace corvane
