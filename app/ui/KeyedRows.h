#pragma once

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace corvane {

// The rows of a list that the runner changes under the user, one row widget per id in a column of
// their own: a row whose id stays is kept and shown anew in place, so its open menu, its keyboard
// focus and the list's scroll stay with it; a new id gets a row, and the row of an id that went
// goes. A list rebuilt whole instead would pull each of those from under the user.
template <typename Row>
class KeyedRows {
public:
    // `column` holds the rows and nothing else.
    explicit KeyedRows(QBoxLayout *column) : m_column(column) {}

    // Shows one row per item, in the items' order: `make` builds the row of an id not shown yet,
    // `show` puts an item into its row, kept or new.
    template <typename Item, typename IdOf>
    void show(const QList<Item> &items, IdOf idOf, const std::function<Row *(const Item &)> &make,
              const std::function<void(Row &, const Item &)> &show)
    {
        QHash<QString, QPointer<Row>> kept;
        QList<Row *> ordered;
        for (const Item &item : items) {
            const QString id = idOf(item);
            if (kept.contains(id))
                continue; // of a repeated id, the first item counts
            Row *row = m_rows.take(id);
            if (!row)
                row = make(item);
            show(*row, item);
            kept.insert(id, row);
            ordered.append(row);
        }
        // Rows of ids that went: out of the column at once, deleted at the next turn, since the
        // click that changed the list may have come from one of them.
        for (const QPointer<Row> &gone : std::as_const(m_rows)) {
            if (!gone)
                continue;
            m_column->removeWidget(gone);
            gone->hide();
            gone->deleteLater();
        }
        for (qsizetype i = 0; i < ordered.size(); ++i) {
            if (m_column->indexOf(ordered[i]) != i) {
                m_column->removeWidget(ordered[i]);
                m_column->insertWidget(int(i), ordered[i]);
            }
            ordered[i]->show();
        }
        m_rows = std::move(kept);
        m_order = std::move(ordered);
    }

    // Lets every row go.
    void clear()
    {
        show<QString>({}, [](const QString &id) { return id; }, {}, {});
    }

    // The rows shown, in order.
    const QList<Row *> &rows() const { return m_order; }
    Row *row(const QString &id) const { return m_rows.value(id); }

private:
    QBoxLayout *m_column;
    QHash<QString, QPointer<Row>> m_rows;
    QList<Row *> m_order;
};

} // namespace corvane
