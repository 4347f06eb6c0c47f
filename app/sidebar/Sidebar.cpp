#include "sidebar/Sidebar.h"

#include "sidebar/AccountsPanel.h"
#include "sidebar/SidebarHeaderViews.h"
#include "sidebar/SidebarPaint.h"
#include "sidebar/TreeView.h"

#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

// Where the foot may give way, it still shows this much of itself: enough to tell that it
// scrolls.
constexpr int leastFoot = 44;

// The foot of the column: the notices over the accounts, as tall as they need where the column
// has the room, scrolling where it has not; the tree above keeps its rows.
class Foot : public QScrollArea {
public:
    explicit Foot(QWidget *content, QWidget *parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWidgetResizable(true);
        setWidget(content);
        viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
        // A notice that comes or goes asks the column for room anew.
        content->installEventFilter(this);
    }

    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        const int height = content->hasHeightForWidth() ? content->heightForWidth(width())
                                                        : content->sizeHint().height();
        return {content->sizeHint().width(), height};
    }
    QSize minimumSizeHint() const override { return {0, std::min(sizeHint().height(), leastFoot)}; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

Sidebar::Sidebar(Store &store, SidebarHooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_picker(new ConnectionPicker(store, this))
    , m_actions(new SidebarActions(store, this))
    , m_view(new TreeView(store, std::move(hooks), this))
    , m_notices(new QVBoxLayout)
    , m_accounts(new AccountsPanel(store))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(0);
    auto *top = new QVBoxLayout;
    top->setContentsMargins(10, 0, 10, 0);
    top->setSpacing(0);
    top->addWidget(m_picker);
    top->addSpacing(8);
    top->addWidget(m_actions);
    top->addSpacing(6);
    column->addLayout(top);
    column->addWidget(m_view, 1);
    column->addSpacing(6);
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_notices->setContentsMargins(0, 0, 0, 0);
    m_notices->setSpacing(0);
    stack->addLayout(m_notices);
    stack->addWidget(m_accounts);
    m_foot = new Foot(content, this);
    column->addWidget(m_foot);
}

void Sidebar::addSection(QWidget *section)
{
    m_view->addSection(section);
}

void Sidebar::addNotices(QWidget *notices)
{
    m_notices->addWidget(notices);
}

void Sidebar::paintEvent(QPaintEvent *)
{
    // The hairline over the notices and the accounts.
    QPainter painter(this);
    QColor line = SidebarPaint::primary(this);
    line.setAlphaF(0.07);
    painter.fillRect(QRect(0, m_foot->y(), width(), 1), line);
}

} // namespace corvane
