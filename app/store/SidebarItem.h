#pragma once

#include <QHashFunctions>
#include <QString>

namespace corvane {

// The sidebar's selection: everything, a project, a folder of a project, or an agent.
class SidebarItem {
public:
    enum class Kind { all, project, folder, agent };

    static SidebarItem all() { return SidebarItem(Kind::all, {}, {}); }
    static SidebarItem project(QString id) { return SidebarItem(Kind::project, std::move(id), {}); }
    static SidebarItem folder(QString projectID, QString path)
    {
        return SidebarItem(Kind::folder, std::move(projectID), std::move(path));
    }
    static SidebarItem agent(QString id) { return SidebarItem(Kind::agent, std::move(id), {}); }

    Kind kind() const { return m_kind; }
    // The project's or the agent's id; empty for `all`.
    const QString &id() const { return m_id; }
    // The folder's path; empty unless `folder`.
    const QString &path() const { return m_path; }

    bool operator==(const SidebarItem &) const = default;

private:
    SidebarItem(Kind kind, QString id, QString path) : m_kind(kind), m_id(std::move(id)), m_path(std::move(path)) {}

    Kind m_kind;
    QString m_id;
    QString m_path;
};

inline size_t qHash(const SidebarItem &item, size_t seed = 0)
{
    return qHashMulti(seed, int(item.kind()), item.id(), item.path());
}

} // namespace corvane
