#pragma once

#include "sidebar/RowFades.h"
#include "sidebar/SidebarHooks.h"
#include "sidebar/SidebarNavigation.h"
#include "sidebar/SidebarTree.h"
#include "sidebar/TreeMenus.h"
#include "sidebar/TreeRowPainter.h"
#include "sidebar/TreeRows.h"
#include "ui/PaintTracking.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QSet>
#include <QTimer>

#include <optional>
#include <tuple>

namespace corvane {

class Follow;
class Popover;
class Store;

// The sidebar's scrolling tree: page rows, the "Proyectos" header, then the project,
// folder and agent rows, all painted by this one widget, so a runner with a
// thousand agents costs only the rows in view, and under them the sections other
// views add, which scroll with the rows. Clicks and the arrow keys select through
// SidebarNavigation; folds, pins and the order go to the stored arrangement.
class TreeView : public QAbstractScrollArea {
    Q_OBJECT
public:
    TreeView(Store &store, SidebarHooks hooks, QWidget *parent = nullptr);

    const QList<TreeRow> &rows() const { return m_rows; }
    // Places a section of another view (routines, archived cards) after the project
    // groups, in the order added; it scrolls with the rows.
    void addSection(QWidget *section);

    // The row that stands for the current selection; -1 for none.
    int currentIndex() const;
    // Selects a row as a click on it does.
    void activateRow(int index);
    // The index of the row of a key (TreeRows::key); -1 when no row has it.
    int indexOf(const QString &key) const;
    // Whether the tree lists the project's or folder's content under the row.
    bool rowOpen(int index) const { return m_rows.value(index).open; }

    // What the row says, and its tooltip, for a screen reader.
    QString rowName(int index) const;
    QString rowHelp(int index) const;

    // The scale of a row's content now: below 1 while it is pressed.
    qreal contentScale(int index) const;

    // The fades run on this clock; tests step it.
    void setClock(RowFades::Clock clock) { m_fades.setClock(std::move(clock)); }
    // Some fade is running: the tree repaints frame by frame until it ends.
    bool animating() const { return m_frames.isActive(); }
    // The row's rectangle in the viewport, scrolled; null when out of range.
    QRect rowRect(int index) const;
    // The row under a viewport point; -1 for none.
    int rowAt(QPoint point) const;
    // Where a row's git chip was last drawn, in the viewport; null when it has none.
    QRect chipRect(int index) const;
    // Opens the git detail of a project (no folder) or of one of its folders.
    void openRepo(const QString &projectID, const std::optional<QString> &folder, const QRect &anchor);
    // Opens the look editor of a project beside its row.
    void openLook(const QString &projectID, bool renaming);

    // It asks for room for the page rows, the "Proyectos" header and a few rows under it, and
    // takes no less: what gives way to a short window is the rest of the column.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The look editor or a git detail opened, for tests and screenshots.
    void popoverOpened(QWidget *popover);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    // A popover about a project or one of its folders, which closes once that is gone.
    Popover *projectPopover(const QString &projectID, const std::optional<QString> &folder);
    using Spot = TreeRowPainter::Spot;
    using Hit = TreeRowPainter::Hit; // in content coordinates
    using Totals = TreeRowPainter::Totals;

    void rebuild();
    // Rebuilds the rows after a change the Store does not announce (the arrangement, a fold).
    void rebuildAll();
    void setHover(int index);
    void setPressed(int index);
    // Sends the selection fill and the focus ring toward the rows that have them now.
    void followSelection();
    // Repaints frame by frame while a fade runs.
    void animate();
    void relayout();
    int leastHeight() const;
    // Gives the rows whose height follows the column's width theirs.
    void fitToWidth(QList<TreeRow> &rows) const;
    void setScrollRange();
    void placeSections();
    void ensureVisible(int index);
    std::optional<std::pair<int, Spot>> hitAt(QPoint viewportPoint) const;
    void activate(int index, Spot spot);
    void toggleFold(const TreeRow &row);
    void showMoreFolders(const TreeRow &row);

    // Paints a row as it stands now and keeps where its controls were drawn.
    void paintRow(QPainter &painter, int index, const QRectF &rect);
    // Paints the row of `key` again, where it stands now.
    void repaintRow(const QString &key);
    QString tip(int index, QPoint point) const;

    Store &m_store;
    SidebarTree m_tree;
    SidebarNavigation m_navigation;
    SidebarHooks m_hooks;
    QList<TreeRow> m_rows;
    QList<int> m_tops; // each row's top in content coordinates
    int m_height = 0;
    int m_laidWidth = -1; // the viewport's width the rows were laid out for
    QHash<QString, int> m_keys; // row index by TreeRows::key
    QList<QWidget *> m_sections;
    QList<int> m_sectionTops; // each section's top in content coordinates
    bool m_relayoutQueued = false;
    // What the rows, their order and the counts are made of, less what an agent's row reads by
    // itself as it paints (its name, step, preview): a snapshot that leaves it as it was, as a
    // rename does, changes nothing a rebuild makes.
    struct Shape {
        struct Place {
            QString id;
            QString project;
            std::optional<QString> folder;
            Status status;
            Agent::Kind kind;
            bool operator==(const Place &) const = default;
        };
        QList<Project> projects;
        QList<Place> agents;
        std::optional<QString> projectFilter;
        std::optional<QString> folderFilter;
        QSet<QString> unseen;
        int routines = 0;
        bool canAddProject = false;
        bool operator==(const Shape &) const = default;
    };
    Shape shape() const;
    std::optional<Shape> m_shape; // as the rows were last built from
    // By project, as of the last rebuild: the rows read their statuses and folders, not their names.
    QHash<QString, QList<Agent>> m_agents;
    // Of a project: the project, and the status, folder and unseen result of each of its agents.
    using ProjectShown = std::pair<Project, QList<std::tuple<Status, std::optional<QString>, bool>>>;
    void repaintChangedRows(const QHash<QString, ProjectShown> &projects, const Totals &totals,
                            const QSet<QString> &unseen);
    // What the rows other than an agent's show of the whole snapshot, as they were last given
    // it: a snapshot repaints those whose part changed.
    Totals m_totals;
    QHash<QString, ProjectShown> m_projectsShown;
    // The agents with an unseen result, as the rows were last given them.
    QSet<QString> m_unseen;
    TreeRowPainter m_painter{m_store, m_tree, m_agents, m_totals, m_unseen, m_hooks};
    TreeMenus m_menus{m_store, m_tree, m_hooks,
                      [this](const QString &projectID, bool renaming) { openLook(projectID, renaming); }};
    // A row's last paint, by row key. A change of what it read repaints that row alone. An agent's
    // row at rest keeps its picture too: when an agent moves among its own, every row it passes
    // shows the same a row further on, and is copied there instead of drawn again.
    struct PaintedRow {
        TrackingHandle reads;
        TreeRow row;
        QPixmap picture; // null for a row drawn in place
        QList<Hit> hits; // from the row's top left
    };
    QHash<QString, PaintedRow> m_painted;
    // Rows that scrolled or moved out of sight let their pictures go: a thousand agents keep
    // the pictures of the rows in view, not one of each.
    void dropPicturesOutOfSight();
    QSet<QString> m_logosAsked;
    QHash<int, QList<Hit>> m_hits; // per row index, from the last paint
    QString m_hover; // the key of the row under the pointer; empty for none
    RowFades m_fades;
    QTimer m_frames;
    std::optional<QString> m_selectedKey; // none before the first paint
    bool m_ringOn = false;
    std::optional<QPoint> m_pressAt;
    int m_pressed = -1;
    QString m_shrunk; // the key of the row drawn pressed
    Follow *m_follow;
    PaintTracking m_tracking{viewport()};
};

} // namespace corvane
