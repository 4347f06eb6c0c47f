#pragma once

#include "link/Agent.h"
#include "link/Project.h"

#include <QList>
#include <QStringList>

namespace corvane::test {

// A small board for the overview's and the palette's tables.
inline Agent agent(const QString &id, Status status, const QString &projectId = QStringLiteral("p1"),
                   Agent::Kind kind = Agent::Kind::claude)
{
    Agent value;
    value.id = id;
    value.name = id;
    value.status = status;
    value.projectId = projectId;
    value.kind = kind;
    return value;
}

inline Project project(const QString &id, const QString &name)
{
    Project value;
    value.id = id;
    value.name = name;
    return value;
}

// The ids of a list of agents or of references to them.
template <typename Agents>
QStringList ids(const Agents &agents)
{
    QStringList list;
    for (const Agent &a : agents)
        list << a.id;
    return list;
}

} // namespace corvane::test
