/*
 * Builds the menus of the sidebar's tree when they are asked for, with entries that fit the state
 * at that moment. forRow() chooses the builder by the row's kind and leaves agent rows to a hook.
 * The snapshot can change while a menu is open, so the project and folder menus give
 * ClosesWithSubject a condition to stay open, and their actions capture copies or a Held project,
 * not pointers into the snapshot. Those actions also capture `this`, so the TreeMenus must still
 * exist when one is triggered.
 */
#include "sidebar/TreeMenus.h"

#include "sidebar/FolderList.h"
#include "sidebar/SidebarText.h"
#include "sidebar/SidebarTree.h"
#include "store/Desktop.h"
#include "store/Held.h"
#include "store/Store.h"
#include "ui/ClosesWithSubject.h"
#include "ui/MenuSections.h"

#include <QActionGroup>
#include <QMenu>

namespace corvane {

TreeMenus::TreeMenus(Store &store, SidebarTree &tree, SidebarHooks hooks, OpenLook openLook)
    : m_store(store), m_tree(tree), m_hooks(std::move(hooks)), m_openLook(std::move(openLook))
{
}

QMenu *TreeMenus::forRow(const TreeRow &row, QWidget *parent)
{
    if (row.kind == TreeRow::Kind::project)
        return projectMenu(row.projectID, parent);
    if (row.kind == TreeRow::Kind::folder)
        return folderMenu(row.projectID, row.folder, parent);
    // The hook is optional; without it an agent row has no menu, just like page, header and
    // moreFolders rows.
    if (row.kind == TreeRow::Kind::agent && m_hooks.agentMenu)
        return m_hooks.agentMenu(row.agentID, parent);
    return nullptr;
}

QMenu *TreeMenus::sortMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Each call builds a new menu, so it is deleted on closing and does not pile up under
    // `parent`.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    addMenuSection(menu, SidebarText::sortPicker);
    // A QActionGroup is exclusive by default, so checking one sort unchecks the others. It belongs
    // to the menu and goes with it.
    auto *group = new QActionGroup(menu);
    for (ProjectSort sort : {ProjectSort::manual, ProjectSort::name, ProjectSort::recent}) {
        QAction *action = menu->addAction(SidebarText::sortChoice(sort));
        action->setCheckable(true);
        action->setChecked(m_tree.arrangement().sort() == sort);
        group->addAction(action);
        QObject::connect(action, &QAction::triggered, menu, [this, sort] { m_tree.arrangement().setSort(sort); });
    }
    return menu;
}

QMenu *TreeMenus::projectMenu(const QString &projectID, QWidget *parent)
{
    const Snapshot &snapshot = m_store.snapshot.peek();
    const Project *found = snapshot.findProject(projectID);
    if (!found)
        return nullptr;
    // A copy for building the menu. Actions that need the whole project later read it through
    // `held`.
    const Project project = *found;
    const Held<Project> held(m_store, projectID);
    auto *menu = new QMenu(parent);
    // What the menu offers follows from its project and the agents left in it: once either
    // changes under it, it closes rather than offer what no longer holds.
    const qsizetype remaining = m_store.agentsIn(projectID);
    ClosesWithSubject::install(menu,
                               [this, held, remaining] { return held && m_store.agentsIn(held.id()) == remaining; });
    // Captures the id by value, because the actions run after this function has returned.
    const auto newAgent = [this, projectID](Agent::Kind kind) {
        NewAgentRequest request;
        request.kind = kind;
        request.projectID = projectID;
        m_store.setNewAgent(request);
    };
    menu->addAction(tr("Nuevo agente"), menu, [newAgent] { newAgent(Agent::Kind::claude); });
    menu->addAction(tr("Nueva terminal"), menu, [newAgent] { newAgent(Agent::Kind::shell); });
    menu->addSeparator();
    const qsizetype reviewed = m_store.reviewed(projectID).size();
    // With 3 reviewed agents the entry shows (3) and can be chosen; with none it drops the number
    // and is disabled.
    QAction *archive = menu->addAction(reviewed > 0 ? tr("Archivar los revisados (%1)").arg(reviewed)
                                                    : tr("Archivar los revisados"),
                                       menu, [this, projectID] { m_store.archiveReviewed(projectID); });
    archive->setEnabled(reviewed > 0);
    menu->addSeparator();
    const bool pinned = m_tree.arrangement().pinned().contains(projectID);
    // The label is fixed when the menu is built, but the project is tested and read when the
    // action is triggered, since it may be gone by then.
    menu->addAction(pinned ? tr("Dejar de fijar") : tr("Fijar arriba"), menu, [this, held] {
        if (held)
            m_tree.togglePin(*held.get());
    });
    menu->addAction(tr("Cambiar nombre…"), menu, [this, projectID] { m_openLook(projectID, true); });
    menu->addAction(tr("Color e ícono…"), menu, [this, projectID] { m_openLook(projectID, false); });

    QMenu *browser = menu->addMenu(tr("Navegador para sus agentes"));
    // Without settings in the snapshot, the label follows the default value of BrowserConfig.
    const bool settingsOn = snapshot.browserSettings.value_or(BrowserConfig()).enabled;
    const struct {
        QString title;
        std::optional<bool> value;
        QString sent;
    } choices[] = {
        {settingsOn ? tr("Como en Ajustes (encendido)") : tr("Como en Ajustes (apagado)"), std::nullopt,
         QStringLiteral("default")},
        {tr("Encendido"), true, QStringLiteral("on")},
        {tr("Apagado"), false, QStringLiteral("off")},
    };
    for (const auto &choice : choices) {
        QAction *action = browser->addAction(choice.title);
        action->setCheckable(true);
        // An empty optional does not equal one that holds false, so following the settings and
        // being switched off are marked as different choices.
        const bool marked = project.browser == choice.value;
        action->setChecked(marked);
        // The marked choice gets no handler, so picking it sends nothing. The others copy `sent`,
        // because the array ends with this function.
        if (!marked)
            QObject::connect(action, &QAction::triggered, menu, [this, held, sent = choice.sent] {
                if (held)
                    m_store.setBrowser(*held.get(), sent);
            });
    }
    if (m_store.isLocal())
        menu->addAction(tr("Abrir la carpeta"), menu,
                        [this, path = project.path] { m_store.services().desktop->showInFileManager(path); });
    menu->addSeparator();
    QAction *remove = menu->addAction(tr("Quitar de Corvane…"), menu, [this, held] {
        // Counted again on triggering: an agent may have been added since `remaining` was taken.
        if (held && m_store.agentsIn(held.id()) == 0)
            m_store.removeProject(*held.get());
    });
    remove->setEnabled(remaining == 0);
    // The disabled line tells the user why removal is not available; 1 agent gets the singular
    // text, 3 agents the one with the number.
    if (remaining > 0) {
        QAction *line = menu->addAction(remaining == 1 ? tr("Primero elimina su agente")
                                                       : tr("Primero elimina sus %1 agentes").arg(remaining));
        line->setEnabled(false);
    }
    return menu;
}

QMenu *TreeMenus::folderMenu(const QString &projectID, const QString &folderName, QWidget *parent)
{
    const Project *project = m_store.snapshot.peek().findProject(projectID);
    const Folder *folder = project ? FolderList::find(*project, folderName) : nullptr;
    if (!folder)
        return nullptr;
    auto *menu = new QMenu(parent);
    // Looks the folder up again by its name each time, because `folder` is only meant for the
    // building of the menu.
    ClosesWithSubject::install(menu, [held = Held<Project>(m_store, projectID), folderName] {
        return held && FolderList::find(*held.get(), folderName);
    });
    const auto newAgent = [this, projectID, folderName](Agent::Kind kind) {
        NewAgentRequest request;
        request.kind = kind;
        request.projectID = projectID;
        request.folder = folderName;
        m_store.setNewAgent(request);
    };
    menu->addAction(tr("Nuevo agente aquí"), menu, [newAgent] { newAgent(Agent::Kind::claude); });
    menu->addAction(tr("Nueva terminal aquí"), menu, [newAgent] { newAgent(Agent::Kind::shell); });
    // Empty both for a folder without a repo and for a repo without a page.
    const std::optional<QUrl> page = folder->repo ? folder->repo->page() : std::nullopt;
    // Added only when at least one entry follows, so the menu does not end in a separator.
    if (m_store.isLocal() || page)
        menu->addSeparator();
    if (m_store.isLocal())
        menu->addAction(tr("Abrir la carpeta"), menu, [this, path = project->path + QLatin1Char('/') + folderName] {
            m_store.services().desktop->showInFileManager(path);
        });
    if (page)
        menu->addAction(tr("Abrir en GitHub"), menu, [this, url = *page] { m_store.services().desktop->openUrl(url); });
    return menu;
}

} // namespace corvane
