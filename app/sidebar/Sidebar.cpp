#include "sidebar/Sidebar.h"

#include "sidebar/AccountsPanel.h"
#include "sidebar/SidebarHeaderViews.h"
#include "sidebar/SidebarPaint.h"
#include "sidebar/TreeView.h"

#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

Sidebar::Sidebar(Store &store, SidebarHooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_picker(new ConnectionPicker(store, this))
    , m_actions(new SidebarActions(store, this))
    , m_view(new TreeView(store, std::move(hooks), this))
    , m_notices(new QVBoxLayout)
    , m_accounts(new AccountsPanel(store, this))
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
    m_notices->setContentsMargins(0, 0, 0, 0);
    m_notices->setSpacing(0);
    column->addLayout(m_notices);
    column->addSpacing(6);
    column->addWidget(m_accounts);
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
    // The hairline over the accounts panel.
    QPainter painter(this);
    QColor line = SidebarPaint::primary(this);
    line.setAlphaF(0.07);
    painter.fillRect(QRect(0, m_accounts->y() - 6, width(), 1), line);
}

} // namespace corvane
