#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace corvane::StoredList {

// The sidebar keeps its lists in one preferences text each, one entry per line.
// Reading never fails: empty lines are dropped and an empty text is an empty list.

// The entries of a stored set.
QSet<QString> lines(const QString &text);
// A set in its one canonical form: members sorted by plain comparison (not by
// locale), one line feed between them and none at the end.
QString joined(const QSet<QString> &members);

// The entries of a stored list that keeps its own order.
QStringList ordered(const QString &text);
QString joinedInOrder(const QStringList &entries);

} // namespace corvane::StoredList
