#include "ui/PopupPlacement.h"

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace corvane {

QPoint underWithin(const QRect &anchor, QSize size, const QRect &room)
{
    const int centred = anchor.center().x() + 1 - size.width() / 2;
    const int x = std::max(room.left(), std::min(centred, room.right() + 1 - size.width()));
    return {x, anchor.bottom() + 1 + 4};
}

QPoint atWithin(QPoint at, QSize size, const QRect &room)
{
    return {std::max(room.left(), std::min(at.x(), room.right() + 1 - size.width())),
            std::max(room.top(), std::min(at.y(), room.bottom() + 1 - size.height()))};
}

namespace {

void placeUnder(QWidget *popup, const QWidget *anchor)
{
    const QRect button(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    QRect room = anchor->window()->geometry();
    if (const QScreen *screen = anchor->screen())
        room &= screen->availableGeometry();
    popup->move(underWithin(button, popup->size(), room));
}

// Keeps a shown popup under its anchor, or closes it once the anchor hides: left where the anchor
// was, it would stand for a control that is no longer there.
class FollowsAnchor final : public QObject {
public:
    FollowsAnchor(QWidget *popup, QWidget *anchor) : QObject(popup), m_popup(popup), m_anchor(anchor)
    {
        anchor->installEventFilter(this);
        anchor->window()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Move && type != QEvent::Resize && type != QEvent::Hide) || !m_popup->isVisible())
            return false;
        if (!m_anchor || !m_anchor->isVisible())
            m_popup->close();
        else
            placeUnder(m_popup, m_anchor);
        return false;
    }

private:
    QWidget *m_popup;
    QPointer<QWidget> m_anchor;
};

} // namespace

void showUnder(QWidget *popup, QWidget *anchor)
{
    popup->adjustSize();
    placeUnder(popup, anchor);
    // A popup shown again follows the anchor it is shown under now.
    for (QObject *child : popup->children())
        if (auto *follower = dynamic_cast<FollowsAnchor *>(child))
            delete follower;
    new FollowsAnchor(popup, anchor);
    popup->show();
}

} // namespace corvane
