#pragma once

#include "sidebar/SidebarHooks.h"

#include <QWidget>

class QVBoxLayout;

namespace corvane {

class AccountsPanel;
class ConnectionPicker;
class SidebarActions;
class Store;
class TreeView;

// The main window's left column: the connection picker, the search and new-agent
// buttons, the scrolling tree, any sections other views add under it, and the
// accounts panel.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    Sidebar(Store &store, SidebarHooks hooks, QWidget *parent = nullptr);

    // Places a section of another view (routines, archived cards) under the tree, in
    // the order added.
    void addSection(QWidget *section);

    TreeView *tree() const { return m_view; }
    AccountsPanel *accounts() const { return m_accounts; }
    ConnectionPicker *picker() const { return m_picker; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ConnectionPicker *m_picker;
    SidebarActions *m_actions;
    TreeView *m_view;
    QVBoxLayout *m_sections;
    AccountsPanel *m_accounts;
};

} // namespace corvane
