/*
 * Paints and wires the controls at the top of the sidebar: a card that shows the connection and
 * opens the menu of servers, and a row with a search and an add button. Neither view keeps its own
 * copy of the connection: both read the Store when they paint or refresh, and a click writes a
 * request back to it. Reads with `get()` sit inside a tracked paint or a Follow, so a change in
 * the Store runs them again, while click and event handlers use `peek()` for a single look.
 */
#include "sidebar/SidebarHeaderViews.h"

#include "sidebar/Follow.h"
#include "sidebar/SidebarPaint.h"
#include "store/Store.h"
#include "ui/AccentState.h"
#include "ui/Keys.h"
#include "ui/Labels.h"
#include "ui/Painting.h"
#include "ui/SettingsButton.h"
#include "ui/Theme.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

namespace corvane {

namespace {

// One of the two painted buttons of the action row.
class ActionButton : public HoverButton {
public:
    enum class Look { search, add };
    ActionButton(Look look, QWidget *parent) : HoverButton(parent), m_look(look)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(36);
        if (look == Look::add) {
            // Only the add button has a fixed width. The search button takes whatever the row has
            // left, through the stretch SidebarActions gives it.
            setFixedWidth(60);
            const QString title = QCoreApplication::translate("SidebarHeaderViews", "Nuevo agente");
            setToolTip(withShortcut(title, QKeySequence(Qt::CTRL | Qt::Key_N)));
            setAccessibleName(title);
        } else {
            setToolTip(withShortcut(
                QCoreApplication::translate("SidebarHeaderViews", "Ir a un agente, crear uno o darle una orden"),
                QKeySequence(Qt::CTRL | Qt::Key_K)));
            setAccessibleName(QCoreApplication::translate("SidebarHeaderViews", "Buscar"));
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // SidebarActions disables both buttons together, and the half opacity set here covers
        // everything painted after it: shadow, fill, icon and text.
        painter.setOpacity(isEnabled() ? 1 : 0.5);
        // Half a pixel in on each side keeps the antialiased edge inside the widget. The bottom
        // gives up one pixel more for the shadow: at 36 high the box runs from 0.5 to 34.5, and
        // the shadow, one pixel lower, ends at 35.5.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -1.5);
        if (m_look == Look::add) {
            const AccentTones accent = tones(AccentState::shared().accent());
            QColor shadow = accent.deep;
            shadow.setAlphaF(0.3);
            // The shadow goes first, so the fill painted over it leaves only its lower rim in
            // view.
            painter.fillPath(Painting::capsule(box.translated(0, 1)), shadow);
            QLinearGradient fill(box.topLeft(), box.bottomLeft());
            fill.setColorAt(0, accent.fillTop);
            fill.setColorAt(1, accent.fillBottom);
            painter.fillPath(Painting::capsule(box), fill);
            SidebarPaint::icon(painter, QStringLiteral("plus"), 13, Qt::white, box);
            return;
        }
        QColor fill = SidebarPaint::primary(this);
        fill.setAlphaF(hovering() ? 0.1 : 0.07);
        painter.fillPath(Painting::capsule(box), fill);
        const QColor secondary = SidebarPaint::secondary(this);
        SidebarPaint::icon(painter, QStringLiteral("magnifyingglass"), 12, secondary,
                           QRectF(box.left() + 14, box.top(), 14, box.height()));
        // The text starts 7 past the icon's box, which ends at 28. Taking 90 off the width leaves
        // 35 before the text and 55 after it, where the shortcut stands.
        Painting::text(painter, QCoreApplication::translate("SidebarHeaderViews", "Buscar"), Painting::font(13),
                       secondary, box.left() + 35, box.center().y(), box.width() - 90);
        const QFont keys = Painting::font(11, QFont::Medium);
        const QString shortcut = QStringLiteral("Ctrl K");
        const qreal w = QFontMetricsF(keys).horizontalAdvance(shortcut);
        // Right-aligned by hand: the text starts its own measured width plus 14 before the edge.
        // The extra pixel of width is slack over the measured size.
        Painting::text(painter, shortcut, keys, SidebarPaint::tertiary(this), box.right() - 14 - w, box.center().y(),
                       w + 1);
    }

private:
    Look m_look;
};

} // namespace

ConnectionPicker::ConnectionPicker(Store &store, QWidget *parent) : HoverButton(parent), m_store(store)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(42);
    // A server chosen with a click leaves the keyboard where it was (the inbox's list, the
    // board): the arrows typed next are theirs. Tab still reaches the picker.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] {
        QMenu *list = menu();
        // Each click builds a new menu as a child of the picker, so without this attribute the
        // closed ones would pile up until the picker itself is destroyed. `popup()` returns at
        // once, which is why the menu has to outlive this handler.
        list->setAttribute(Qt::WA_DeleteOnClose);
        list->popup(mapToGlobal(QPoint(0, height() + 2)));
    });
}

// Reads the phase with `get()`, so calling it inside the tracked paint also makes the card follow
// the phase.
QString ConnectionPicker::stateText() const
{
    switch (m_store.phase.get().kind()) {
    case Phase::Kind::connecting: return tr("Conectando…");
    case Phase::Kind::reconnecting: return tr("Reconectando…");
    case Phase::Kind::ready: return tr("Conectada");
    case Phase::Kind::failed: return tr("Sin conexión");
    }
    // Reached only by a kind outside the four cases; the state line is then empty.
    return {};
}

// Takes over the tooltip only while reconnecting with a message to show. Every other event, and a
// tooltip in another phase or without a message, goes to HoverButton.
bool ConnectionPicker::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return HoverButton::event(event);
    const Phase &phase = m_store.phase.peek();
    if (phase.kind() == Phase::Kind::reconnecting && !phase.message().isEmpty()) {
        // The cast holds because the type was checked to be ToolTip above, and Qt sends that type
        // as a QHelpEvent. Returning true then marks the event as handled.
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                           Labels::plainTip(tr("El servidor responde: %1").arg(phase.message())), this);
        return true;
    }
    return HoverButton::event(event);
}

QMenu *ConnectionPicker::menu()
{
    // The picker owns the menu as its parent, so a caller that doesn't set it to delete on close
    // leaves it alive as long as the picker.
    auto *list = new QMenu(this);
    // No id means this computer; the servers below pass theirs. The id is copied into each
    // handler, since the loop's reference is gone by the time an entry is chosen.
    list->addAction(tr("Este equipo"), this, [this] { m_store.use(std::nullopt); });
    for (const Server &server : m_store.servers.peek())
        list->addAction(Labels::menuText(server.name), this, [this, id = server.id] { m_store.use(id); });
    list->addSeparator();
    // No section: the settings show the one they showed last.
    list->addAction(tr("Administrar servidores…"), this, [] { SettingsButton::open(std::nullopt); });
    return list;
}

void ConnectionPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // All the reads of the Store for painting happen inside this callback, so that the tracking
    // sees them. One moved outside it would no longer bring a repaint when its value changes.
    m_tracking.paint([&] {
        const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fill = SidebarPaint::primary(this);
        fill.setAlphaF(hovering() ? 0.08 : 0.045);
        painter.fillPath(Painting::rounded(card, Radius::lg), fill);
        QColor edge = SidebarPaint::primary(this);
        edge.setAlphaF(0.06);
        Painting::strokeInside(painter, card, Radius::lg, edge, 1);

        // A 30-pixel square centred in the height: with the card 42 high it runs from 6 to 36, the
        // same 6 it keeps from the left edge.
        const QRectF badge(card.left() + 6, card.center().y() - 15, 30, 30);
        QColor badgeFill = SidebarPaint::primary(this);
        badgeFill.setAlphaF(0.07);
        painter.fillPath(Painting::rounded(badge, Radius::md), badgeFill);
        const bool local = m_store.isLocal();
        SidebarPaint::icon(painter, local ? QStringLiteral("laptopcomputer") : QStringLiteral("server.rack"), 13,
                           SidebarPaint::secondary(this), badge);

        const qreal x = badge.right() + 10;
        // The text ends 20 before the card's right edge, and the chevron's box begins 18 before
        // it, so 2 stay free. At 240 wide, x is 46.5 and the text gets 173.
        const qreal textWidth = card.right() - 6 - 10 - 4 - x;
        // The name follows the chosen server.
        m_store.serverID.get();
        Painting::text(painter, m_store.connectionName(), Painting::font(13, QFont::DemiBold),
                       SidebarPaint::primary(this), x, card.center().y() - 8, textWidth);
        const bool ready = m_store.phase.get().kind() == Phase::Kind::ready;
        QColor dot = SidebarPaint::secondary(this);
        dot.setAlphaF(0.6);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ready ? Theme::ready.resolve(this) : dot);
        // The dot is 6 across, from x to x + 6. The state text starts at x + 11 and is 11 narrower
        // than the name, so both lines end at the same place.
        painter.drawEllipse(QPointF(x + 3, card.center().y() + 8), 3, 3);
        Painting::text(painter, stateText(), Painting::font(11), SidebarPaint::secondary(this), x + 11,
                       card.center().y() + 8, textWidth - 11);
        SidebarPaint::icon(painter, QStringLiteral("chevron.up.chevron.down"), 10, SidebarPaint::tertiary(this),
                           QRectF(card.right() - 6 - 12, card.top(), 12, card.height()));
    });
}

SidebarActions::SidebarActions(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *search = new ActionButton(ActionButton::Look::search, this);
    auto *add = new ActionButton(ActionButton::Look::add, this);
    row->addWidget(search, 1);
    row->addWidget(add);
    // The request is a number raised by one, not a flag, so a second click is a change too: 3
    // becomes 4, then 5.
    connect(search, &QAbstractButton::clicked, this, [this] { m_store.setOrderFocus(m_store.orderFocus.peek() + 1); });
    connect(add, &QAbstractButton::clicked, this, [this] { m_store.setNewAgent(NewAgentRequest{}); });
    // The callback reads the Store through enabledNow(), which ties both buttons to the phase and
    // the snapshot. The buttons it captures are children of this widget, like the row they stand
    // in.
    m_follow = new Follow(this, [this, search, add] {
        const bool enabled = enabledNow();
        search->setEnabled(enabled);
        add->setEnabled(enabled);
    });
    // The first run gives the buttons their starting state and makes the first reads, which the
    // later runs depend on.
    m_follow->run();
}

bool SidebarActions::enabledNow() const
{
    // While the phase isn't ready the second half isn't evaluated, so the snapshot isn't read.
    // That is enough, because becoming ready changes the phase, and the next run reads both.
    return m_store.phase.get().kind() == Phase::Kind::ready && !m_store.snapshot.get().projects.isEmpty();
}

} // namespace corvane
