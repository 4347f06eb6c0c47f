/*
 * Works out the main window's two heading strings from the Store's current page, focus, filters
 * and snapshot. Nothing is kept between calls, so the result is as fresh as the state read.
 */
#include "shell/WindowTitle.h"

#include "link/Names.h"

#include "link/Project.h"
#include "shell/Pages.h"
#include "store/Store.h"

namespace corvane {

QString windowTitle(const Store &store)
{
    if (store.page.get() != Page::board)
        return pageName(store.page.get());
    const Snapshot &snapshot = store.snapshot.get();
    // A focused id the snapshot does not hold falls through to the filters below, and an agent
    // whose project is not found is named alone.
    if (const auto &focused = store.focusedAgentID.get()) {
        if (const Agent *agent = snapshot.findAgent(*focused)) {
            if (const Project *project = snapshot.findProject(agent->projectId))
                return Names::inLine(agent->shownName()) + QStringLiteral(" · ") + Names::inLine(project->name);
            return Names::inLine(agent->shownName());
        }
    }
    if (const auto &folder = store.folderFilter.get())
        return Names::inLine(Folder::title(*folder));
    if (const auto &projectID = store.projectFilter.get())
        if (const Project *project = snapshot.findProject(*projectID))
            return Names::inLine(project->name);
    return pageName(Page::board);
}

QString windowSubtitle(const Store &store)
{
    return store.phase.get() == Phase::ready() ? store.summary() : QString();
}

} // namespace corvane
