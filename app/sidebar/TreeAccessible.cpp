/*
 * Presents painted rows, which have no widget of their own, to screen readers as accessible items
 * made on demand. The factory answers for a TreeView's viewport with a TreeItems, which hands out
 * one RowItem per row key and keeps its registered id. A RowItem looks its index up again from the
 * key whenever it is asked, so the rows can be rebuilt beneath it. After a rebuild, rowsChanged()
 * drops the items whose key is gone before it announces the reorder; selectionMoved() reports a
 * row through the same items.
 */
#include "sidebar/TreeAccessible.h"

#include "sidebar/TreeView.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>

namespace corvane::TreeAccessible {

namespace {

// One painted row. It is known by its key, so it stays the same item while the tree
// rebuilds its rows, and stops being valid once its row is gone.
class RowItem final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowItem(TreeView *view, QString key) : m_view(view), m_key(std::move(key)) {}

    bool isValid() const override { return index() >= 0; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_view ? QAccessible::queryAccessibleInterface(m_view->viewport()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        if (!m_view)
            return {};
        switch (kind) {
        case QAccessible::Name: return m_view->rowName(index());
        case QAccessible::Description: return m_view->rowHelp(index());
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!m_view)
            return {};
        const QRect row = m_view->rowRect(index());
        // The row's rectangle is relative to the viewport, while accessibility clients expect
        // screen coordinates. A null rectangle is answered with an empty one instead of being
        // mapped to some point on the screen.
        return row.isNull() ? QRect() : QRect(m_view->viewport()->mapToGlobal(row.topLeft()), row.size());
    }

    QAccessible::Role role() const override
    {
        switch (kind()) {
        case TreeRow::Kind::header: return QAccessible::Heading;
        case TreeRow::Kind::moreFolders: return QAccessible::Button;
        default: return QAccessible::TreeItem;
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const int at = index();
        // The row may have gone since the reader received this item. Returning here also keeps
        // rows() from being indexed with -1.
        if (!m_view || at < 0) {
            state.invalid = true;
            return state;
        }
        const TreeRow &row = m_view->rows()[at];
        const QRect shown = m_view->rowRect(at);
        // A row that is partly scrolled out, for example from -10 to 20, still counts as on
        // screen.
        state.offscreen = shown.bottom() < 0 || shown.top() > m_view->viewport()->height();
        // A row without nav reports neither selection nor focus. Keyboard focus belongs to the
        // tree widget, so a row is focused only when it is the current one and the view has the
        // focus.
        if (row.nav) {
            state.selectable = true;
            state.focusable = true;
            state.selected = m_view->currentIndex() == at;
            state.focused = state.selected && m_view->hasFocus();
        }
        if (row.foldable) {
            state.expandable = true;
            state.expanded = row.open;
            state.collapsed = !row.open;
        }
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt reaches the action interface through this untyped pointer. The cast is needed because
        // the class has two bases and the address must be that of the second one.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override
    {
        return kind() == TreeRow::Kind::header ? QStringList() : QStringList{pressAction()};
    }
    void doAction(const QString &name) override
    {
        if (m_view && name == pressAction())
            m_view->activateRow(index());
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    const QString &key() const { return m_key; }

private:
    int index() const { return m_view ? m_view->indexOf(m_key) : -1; }
    TreeRow::Kind kind() const
    {
        // A row that is gone counts as a page, so role() falls back to TreeItem and rows() is not
        // read out of range.
        const int at = index();
        return at >= 0 ? m_view->rows()[at].kind : TreeRow::Kind::page;
    }

    // Turns null when the view is destroyed, which an item still held by a reader may outlive.
    QPointer<TreeView> m_view;
    QString m_key;
};

// The tree's viewport: its rows, then the sections it holds.
class TreeItems final : public QAccessibleWidget {
public:
    TreeItems(QWidget *viewport, TreeView *view) : QAccessibleWidget(viewport, QAccessible::Tree), m_view(view) {}
    // The items are registered in Qt's cache and are not children of this object, so each is
    // deleted by its id; otherwise they would outlive the tree they describe.
    ~TreeItems() override
    {
        for (const QAccessible::Id id : std::as_const(m_items))
            QAccessible::deleteAccessibleInterface(id);
    }

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name ? QCoreApplication::translate("TreeAccessible", "Barra lateral")
                                         : QAccessibleWidget::text(kind);
    }

    int childCount() const override { return int(rowCount() + sections().size()); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0)
            return nullptr;
        if (index < rowCount())
            return item(TreeRows::key(m_view->rows()[index]));
        const QList<QWidget *> shown = sections();
        // Past the rows, the index counts from the first section: with 12 rows, child 13 is the
        // section at position 1.
        index -= int(rowCount());
        return index < shown.size() ? QAccessible::queryAccessibleInterface(shown[index]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A RowItem has no object to compare, so it is recognised by its type and found by its
        // key. Sections are matched by their widget.
        if (const auto *row = dynamic_cast<const RowItem *>(child))
            return m_view ? m_view->indexOf(row->key()) : -1;
        const int section = int(sections().indexOf(child ? child->object() : nullptr));
        return section < 0 ? -1 : int(rowCount()) + section;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        if (!m_view)
            return nullptr;
        // The reader passes screen coordinates, while rows and section geometries are relative to
        // the viewport.
        const QPoint at = widget()->mapFromGlobal(QPoint(x, y));
        if (const int row = m_view->rowAt(at); row >= 0)
            return child(row);
        for (QWidget *section : sections()) {
            if (section->geometry().contains(at))
                return QAccessible::queryAccessibleInterface(section);
        }
        return nullptr;
    }

    // The item of a row by its key, made once and kept while the row lasts.
    QAccessibleInterface *item(const QString &key) const
    {
        if (!m_view || m_view->indexOf(key) < 0)
            return nullptr;
        if (const auto found = m_items.constFind(key); found != m_items.cend())
            return QAccessible::accessibleInterface(*found);
        // Registering hands the item over to Qt's cache; the id returned is what later finds and
        // deletes it.
        auto *made = new RowItem(m_view, key);
        m_items.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    // Lets go of the items of rows that are gone.
    void prune()
    {
        // Erasing the entry alone would leave the interface registered, so both go together. Once
        // the view is gone, no entry is kept.
        m_items.removeIf([this](const auto &entry) {
            if (m_view && m_view->indexOf(entry.key()) >= 0)
                return false;
            QAccessible::deleteAccessibleInterface(entry.value());
            return true;
        });
    }

private:
    qsizetype rowCount() const { return m_view ? m_view->rows().size() : 0; }
    QList<QWidget *> sections() const
    {
        QList<QWidget *> shown;
        // Direct children only, because the widgets inside a section are reported by that section.
        // isHidden() is true only for a widget hidden itself, so sections stay listed while the
        // window is not shown.
        for (QWidget *child : widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!child->isHidden())
                shown.append(child);
        }
        return shown;
    }

    QPointer<TreeView> m_view;
    // Mutable because child() and item() are const, yet add an entry when a row is first asked
    // for.
    mutable QHash<QString, QAccessible::Id> m_items;
};

// Qt may offer any object here. Comparing with the viewport leaves out the view's other children,
// such as scroll bars, and null lets Qt go on to its other factories.
QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *view = object ? qobject_cast<TreeView *>(object->parent()) : nullptr;
    if (view && object == view->viewport())
        return new TreeItems(view->viewport(), view);
    return nullptr;
}

} // namespace

void install()
{
    // A static local is initialised once, so later calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessibleInterface *item(TreeView *view, const QString &key)
{
    // The cast gives null when the viewport's interface is not a TreeItems, for instance when
    // install() has not run. `view` itself must not be null.
    auto *items = dynamic_cast<TreeItems *>(QAccessible::queryAccessibleInterface(view->viewport()));
    return items ? items->item(key) : nullptr;
}

void rowsChanged(TreeView *view)
{
    // Only a reader that listens has items to let go of and news to hear.
    if (!QAccessible::isActive())
        return;
    if (auto *items = dynamic_cast<TreeItems *>(QAccessible::queryAccessibleInterface(view->viewport())))
        items->prune();
    QAccessibleEvent reorder(view->viewport(), QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
}

void selectionMoved(TreeView *view, const QString &key)
{
    if (!QAccessible::isActive())
        return;
    if (QAccessibleInterface *selected = item(view, key)) {
        QAccessibleEvent event(selected, view->hasFocus() ? QAccessible::Focus : QAccessible::Selection);
        QAccessible::updateAccessibility(&event);
    }
}

} // namespace corvane::TreeAccessible
