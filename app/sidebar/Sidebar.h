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
// buttons, the scrolling tree with the sections other views add to it, and, under a
// hairline, the notices other views add and the accounts panel. The tree keeps room
// for a few rows under its header at every height; the notices and accounts scroll
// where the column has no room for them all.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    // The column's first width. A little wider than the 262 it was drawn for: this desktop's
    // font needs it for a project's name beside its git chip and its status dots.
    static constexpr int defaultWidth = 290;

    Sidebar(Store &store, SidebarHooks hooks, QWidget *parent = nullptr);

    // Places a section of another view (routines, archived cards) inside the tree,
    // after the project groups, in the order added; it scrolls with them.
    void addSection(QWidget *section);
    // Places a notice of another view right above the accounts panel.
    void addNotices(QWidget *notices);

    TreeView *tree() const { return m_view; }
    AccountsPanel *accounts() const { return m_accounts; }
    ConnectionPicker *picker() const { return m_picker; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ConnectionPicker *m_picker;
    SidebarActions *m_actions;
    TreeView *m_view;
    QVBoxLayout *m_notices;
    AccountsPanel *m_accounts;
    QWidget *m_foot; // the notices and the accounts, scrolling
};

} // namespace corvane
