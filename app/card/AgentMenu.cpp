#include "card/AgentMenu.h"

#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

namespace corvane {

namespace {

// The red fill under the pointer of a destructive entry.
const QColor destructiveFill(0xDC, 0x26, 0x26);
// Where the Fusion menu draws an entry's icon and title.
constexpr int kIconX = 7;
constexpr int kIconSide = 16;
constexpr int kTextX = 28;

// A menu row that draws a destructive command in red. QMenu gives plain entries one text
// colour, so the row paints itself and triggers its action on release.
class DestructiveMenuRow : public QWidget {
public:
    DestructiveMenuRow(QWidgetAction *action, QString title, std::optional<QString> symbol, QWidget *parent)
        : QWidget(parent), m_action(action), m_title(std::move(title)), m_symbol(std::move(symbol))
    {
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(m_title);
        const int textWidth = fontMetrics().horizontalAdvance(m_title);
        setMinimumSize(kTextX + textWidth + 2 * kTextX, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool lit = underMouse() && isEnabled();
        const QColor ink = lit ? QColor(Qt::white) : Theme::danger.resolve(this);
        if (lit)
            painter.fillPath(Painting::rounded(QRectF(rect()).adjusted(5, 0, -5, 0), 7), destructiveFill);
        // The symbol and the title line up with the plain entries of the menu's style.
        if (m_symbol) {
            const QPixmap icon = Icons::pixmap(*m_symbol, kIconSide, ink, devicePixelRatioF());
            painter.drawPixmap(QPointF(kIconX, qRound((height() - kIconSide) / 2.0)), icon);
        }
        painter.setPen(ink);
        painter.drawText(QRect(kTextX, 0, width() - kTextX, height()), Qt::AlignVCenter | Qt::AlignLeft, m_title);
    }

    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (!rect().contains(event->position().toPoint()))
            return;
        // Close the whole menu chain first, as a plain entry does.
        for (QWidget *menu = parentWidget(); qobject_cast<QMenu *>(menu); menu = menu->parentWidget())
            menu->close();
        m_action->trigger();
    }

private:
    QWidgetAction *m_action;
    QString m_title;
    std::optional<QString> m_symbol;
};

class DestructiveAction : public QWidgetAction {
public:
    DestructiveAction(QString title, std::optional<QString> symbol, QObject *parent)
        : QWidgetAction(parent), m_title(std::move(title)), m_symbol(std::move(symbol))
    {
        setText(m_title);
    }

protected:
    QWidget *createWidget(QWidget *parent) override { return new DestructiveMenuRow(this, m_title, m_symbol, parent); }

private:
    QString m_title;
    std::optional<QString> m_symbol;
};

// QAction reads "&" as a mnemonic marker; titles carry the runner's text as it is.
QString plain(const QString &title)
{
    QString text = title;
    return text.replace(u'&', QStringLiteral("&&"));
}

void fill(QMenu *menu, const std::vector<AgentMenuItem> &items)
{
    const QColor ink = menu->palette().color(QPalette::WindowText);
    for (const AgentMenuItem &item : items) {
        switch (item.kind) {
        case AgentMenuItem::Kind::separator: menu->addSeparator(); break;
        case AgentMenuItem::Kind::submenu: {
            QMenu *sub = menu->addMenu(plain(item.title));
            if (item.symbol)
                sub->setIcon(Icons::icon(*item.symbol, ink));
            fill(sub, item.entries);
            break;
        }
        case AgentMenuItem::Kind::action: {
            QAction *action = item.destructive ? new DestructiveAction(item.title, item.symbol, menu)
                                               : new QAction(plain(item.title), menu);
            if (item.symbol && !item.destructive)
                action->setIcon(Icons::icon(*item.symbol, ink));
            action->setEnabled(item.enabled);
            action->setShortcut(item.shortcut);
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            if (item.help)
                action->setToolTip(*item.help);
            QObject::connect(action, &QAction::triggered, menu, [run = item.run] {
                if (run)
                    run();
            });
            menu->addAction(action);
            break;
        }
        }
    }
}

} // namespace

QMenu *agentMenu(const std::vector<AgentMenuItem> &items, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setToolTipsVisible(true);
    fill(menu, items);
    return menu;
}

} // namespace corvane
