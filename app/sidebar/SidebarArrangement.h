#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace corvane {

namespace platform {
class Defaults;
}

// How the projects are sorted in the sidebar.
enum class ProjectSort { manual, name, recent };

// The user's arrangement of the sidebar's projects: sort mode, manual order, pins,
// folded projects and opened folders. It lives in the preferences, so it survives
// restarts and is shared by every runner. Every read parses the stored text afresh,
// so a change made elsewhere is seen at once. Ids of projects that are gone stay
// stored until a list is rewritten: they do no harm and count again if the project
// comes back.
class SidebarArrangement {
public:
    explicit SidebarArrangement(platform::Defaults &defaults) : m_defaults(defaults) {}

    // An unknown stored mode sorts as manual.
    ProjectSort sort() const;
    void setSort(ProjectSort sort);

    // Project ids in the user's order, as stored.
    QStringList manualOrder() const;
    void setManualOrder(const QStringList &ids);

    QSet<QString> pinned() const;
    void togglePin(const QString &projectID);

    QSet<QString> folded() const;
    void setFolded(const QSet<QString> &ids);

    // The opened folder names of one project (possibly with the show-all marker).
    QSet<QString> opened(const QString &projectID) const;
    // Replaces that project's entries and keeps every other project's.
    void setOpened(const QString &projectID, const QSet<QString> &names);

    // Preference keys, for views that follow their changes.
    static const QString foldedKey, openedKey, orderKey, sortKey, pinnedKey;

private:
    QSet<QString> set(const QString &key) const;
    void setSet(const QString &key, const QSet<QString> &members);

    platform::Defaults &m_defaults;
};

} // namespace corvane
