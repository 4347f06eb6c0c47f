/*
 * Checks that a snapshot's lookups by id point into its own lists: to the first entry when an id
 * repeats, to nothing when no id matches exactly. Every case tries its id on all three lists, so
 * an id of one kind must not turn up among another.
 */
#include "link/Snapshot.h"

#include <gtest/gtest.h>

using namespace corvane;

namespace {

template <typename T>
QList<T> withIds(std::initializer_list<const char *> ids)
{
    QList<T> list;
    for (const char *id : ids) {
        T entry;
        entry.id = QString::fromUtf8(id);
        list.append(entry);
    }
    return list;
}

// The index in `list` of what a lookup found, or -1 for nothing.
template <typename T>
qsizetype indexOf(const T *found, const QList<T> &list)
{
    // Pointer subtraction has meaning only inside this list's own storage, so a lookup must not
    // return a copy. For "a2" in a1, a2, a1 it gives 1.
    return found ? found - list.data() : -1;
}

TEST(SnapshotLookup, FindsAgentsProjectsAndAccountsByIdTheFirstOfARepeatedOne)
{
    Snapshot snapshot;
    snapshot.agents = withIds<Agent>({"a1", "a2", "a1"});
    snapshot.projects = withIds<Project>({"p1", "p1", "p2"});
    snapshot.accounts = withIds<Account>({"c1", "c2"});

    const struct {
        QString id;
        qsizetype agent, project, account;
    } cases[] = {
        {"a1", 0, -1, -1}, {"a2", 1, -1, -1}, {"p1", -1, 0, -1},  {"p2", -1, 2, -1},
        {"c2", -1, -1, 1}, {"", -1, -1, -1},  {"A1", -1, -1, -1}, // ids match exactly, case included
    };
    for (const auto &c : cases) {
        EXPECT_EQ(indexOf(snapshot.findAgent(c.id), snapshot.agents), c.agent) << c.id.toStdString();
        EXPECT_EQ(indexOf(snapshot.findProject(c.id), snapshot.projects), c.project) << c.id.toStdString();
        EXPECT_EQ(indexOf(snapshot.findAccount(c.id), snapshot.accounts), c.account) << c.id.toStdString();
    }
    EXPECT_EQ(Snapshot().findAgent("a1"), nullptr);
}

} // namespace
