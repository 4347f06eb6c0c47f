/*
 * Shorthands for the sidebar's tests: some take a value and hand it back with one field set,
 * others reduce a list to its ids or names so that it compares as plain strings.
 */
#pragma once

#include "StoreFixture.h"

#include "sidebar/ProjectOrder.h"

namespace corvane::test {

inline Agent inFolder(Agent agent, const QString &folder)
{
    agent.folder = folder;
    return agent;
}

inline Project named(Project project, const QString &name)
{
    project.name = name;
    return project;
}

inline QStringList ids(const QList<Project> &projects)
{
    return ProjectOrder::ids(projects);
}

inline QStringList names(const QList<Folder> &folders)
{
    QStringList list;
    for (const Folder &folder : folders)
        list << folder.name;
    return list;
}

} // namespace corvane::test
