/*
 * Takes the branch from the most specific place that applies and stops there even when its branch
 * is unknown, so an agent in a folder without a repository never shows the project's branch
 * instead.
 */
#include "card/NodeModel.h"

namespace corvane {

std::optional<QString> NodeModel::branch() const
{
    const Agent &shown = agent();
    if (shown.worktree)
        return shown.worktree->branch;
    const std::optional<Project> &owner = project();
    if (shown.folder) {
        if (!owner || !owner->folders)
            return std::nullopt;
        for (const Folder &folder : *owner->folders) {
            if (folder.name == *shown.folder)
                return folder.repo ? folder.repo->branch : std::nullopt;
        }
        return std::nullopt;
    }
    if (!owner || !owner->repo)
        return std::nullopt;
    return owner->repo->branch;
}

} // namespace corvane
