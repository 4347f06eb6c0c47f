#include "shell/WindowTitle.h"

#include "link/Project.h"
#include "shell/Pages.h"
#include "store/Store.h"

namespace corvane {

namespace {
template <typename T>
const T *byID(const QList<T> &items, const QString &id)
{
    for (const T &item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}
} // namespace

QString windowTitle(const Store &store)
{
    if (store.page.get() != Page::board)
        return pageName(store.page.get());
    const Snapshot &snapshot = store.snapshot.get();
    if (const auto &focused = store.focusedAgentID.get()) {
        if (const Agent *agent = byID(snapshot.agents, *focused)) {
            if (const Project *project = byID(snapshot.projects, agent->projectId))
                return agent->shownName() + QStringLiteral(" · ") + project->name;
            return agent->shownName();
        }
    }
    if (const auto &folder = store.folderFilter.get())
        return Folder::title(*folder);
    if (const auto &projectID = store.projectFilter.get())
        if (const Project *project = byID(snapshot.projects, *projectID))
            return project->name;
    return pageName(Page::board);
}

QString windowSubtitle(const Store &store)
{
    return store.phase.get() == Phase::ready() ? store.summary() : QString();
}

} // namespace corvane
