/*
 * Translates between the sidebar's arrangement and the text kept in the preferences. Nothing is
 * cached: each getter parses the stored string, and each change writes a whole value back. Pins,
 * folds and opened folders go through set() and setSet() as unordered sets, while the manual order
 * has its own pair of calls that keep the sequence.
 */
#include "sidebar/SidebarArrangement.h"

#include "platform/Defaults.h"
#include "sidebar/StoredList.h"

namespace corvane {

const QString SidebarArrangement::foldedKey = QStringLiteral("sidebarFoldedProjects");
const QString SidebarArrangement::openedKey = QStringLiteral("sidebarOpenedFolders");
const QString SidebarArrangement::orderKey = QStringLiteral("sidebarProjectOrder");
const QString SidebarArrangement::sortKey = QStringLiteral("sidebarProjectSort");
const QString SidebarArrangement::pinnedKey = QStringLiteral("sidebarPinnedProjects");

namespace {

// An opened folder is stored as its project's id, a tab and its name; the tab keeps
// project "a" from claiming the folders of project "ab".
QString openedPrefix(const QString &projectID)
{
    return projectID + QLatin1Char('\t');
}

} // namespace

ProjectSort SidebarArrangement::sort() const
{
    // A missing value reads as "manual", and an unknown one falls through to the same result.
    const QString stored = m_defaults.string(sortKey, QStringLiteral("manual"));
    if (stored == QLatin1String("name"))
        return ProjectSort::name;
    if (stored == QLatin1String("recent"))
        return ProjectSort::recent;
    return ProjectSort::manual;
}

void SidebarArrangement::setSort(ProjectSort sort)
{
    // These words are what sort() compares with, so both have to change together.
    switch (sort) {
    case ProjectSort::manual: m_defaults.setString(sortKey, QStringLiteral("manual")); break;
    case ProjectSort::name: m_defaults.setString(sortKey, QStringLiteral("name")); break;
    case ProjectSort::recent: m_defaults.setString(sortKey, QStringLiteral("recent")); break;
    }
}

QStringList SidebarArrangement::manualOrder() const
{
    return StoredList::ordered(m_defaults.string(orderKey));
}

void SidebarArrangement::setManualOrder(const QStringList &ids)
{
    // Stored through the ordered form, since the set form used for pins and folds carries no
    // sequence.
    m_defaults.setString(orderKey, StoredList::joinedInOrder(ids));
}

QSet<QString> SidebarArrangement::pinned() const
{
    return set(pinnedKey);
}

void SidebarArrangement::togglePin(const QString &projectID)
{
    QSet<QString> ids = pinned();
    // remove() reports whether the id was there, so a failed removal means it has to be pinned.
    if (!ids.remove(projectID))
        ids.insert(projectID);
    setSet(pinnedKey, ids);
}

QSet<QString> SidebarArrangement::folded() const
{
    return set(foldedKey);
}

void SidebarArrangement::setFolded(const QSet<QString> &ids)
{
    setSet(foldedKey, ids);
}

QSet<QString> SidebarArrangement::opened(const QString &projectID) const
{
    const QString prefix = openedPrefix(projectID);
    QSet<QString> names;
    for (const QString &entry : set(openedKey)) {
        // For project "p1", the entry "p1", tab, "docs" gives "docs"; entries of other projects
        // are skipped.
        if (entry.startsWith(prefix))
            names.insert(entry.sliced(prefix.size()));
    }
    return names;
}

void SidebarArrangement::setOpened(const QString &projectID, const QSet<QString> &names)
{
    const QString prefix = openedPrefix(projectID);
    QSet<QString> entries;
    // All projects share one key, so the others' entries are carried over first. An empty `names`
    // then simply leaves this project with no opened folders.
    for (const QString &entry : set(openedKey)) {
        if (!entry.startsWith(prefix))
            entries.insert(entry);
    }
    for (const QString &name : names)
        entries.insert(prefix + name);
    setSet(openedKey, entries);
}

QSet<QString> SidebarArrangement::set(const QString &key) const
{
    return StoredList::lines(m_defaults.string(key));
}

void SidebarArrangement::setSet(const QString &key, const QSet<QString> &members)
{
    m_defaults.setString(key, StoredList::joined(members));
}

} // namespace corvane
