#pragma once

#include "sidebar/SidebarHooks.h"
#include "sidebar/TreeRows.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class QMenu;
class QWidget;

namespace corvane {

class SidebarTree;
class Store;

// The menus of the sidebar's tree: a project's, a folder's and an agent's row menu, and
// the projects' sort picker. Their actions act on the Store and the stored arrangement.
class TreeMenus {
    Q_DECLARE_TR_FUNCTIONS(corvane::TreeMenus)
public:
    // Opens the look editor of a project, on its name or not.
    using OpenLook = std::function<void(const QString &projectID, bool renaming)>;

    TreeMenus(Store &store, SidebarTree &tree, SidebarHooks hooks, OpenLook openLook);

    // The menu of a row, owned by `parent`; null for a row without one.
    QMenu *forRow(const TreeRow &row, QWidget *parent);
    // The projects' order to choose from, the current one checked.
    QMenu *sortMenu(QWidget *parent);

private:
    QMenu *projectMenu(const QString &projectID, QWidget *parent);
    QMenu *folderMenu(const QString &projectID, const QString &folder, QWidget *parent);

    Store &m_store;
    SidebarTree &m_tree;
    SidebarHooks m_hooks;
    OpenLook m_openLook;
};

} // namespace corvane
