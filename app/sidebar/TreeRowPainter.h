#pragma once

#include "link/Agent.h"
#include "sidebar/SidebarHooks.h"
#include "sidebar/TreeRows.h"

#include <QHash>
#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>

class QPainter;
class QWidget;

namespace corvane {

class SidebarTree;
class Store;

// Draws one row of the sidebar's tree from its data. What the row stands for is read
// from the Store while it paints, so a tracked paint follows just what it drew.
class TreeRowPainter {
public:
    // What a click at a point of a row reaches.
    enum class Spot { row, fold, chip, sortMenu, foldAll, addProject };
    struct Hit {
        QRectF rect; // in the painter's coordinates
        Spot spot;
    };
    // What the rows other than an agent's show of the whole snapshot.
    struct Totals {
        int agents = 0;
        int working = 0;
        int waiting = 0;
        int fresh = 0;
        int routines = 0;
        bool canAddProject = false;
        bool foldable = false;
        bool anyOpen = false;
        bool sorts = false;
    };
    // How the row stands in its view now.
    struct Look {
        qreal selected = 0;
        qreal hover = 0;
        qreal ring = 0;
        qreal scale = 1; // of the content alone: below 1 while pressed
        bool hovered = false; // under the pointer: its fold chevron shows stronger

        // Neither filled, ringed, pressed nor under the pointer.
        bool atRest() const { return selected == 0 && hover == 0 && ring == 0 && scale == 1 && !hovered; }
    };

    // The painter reads these as they are at each paint.
    TreeRowPainter(const Store &store, const SidebarTree &tree, const QHash<QString, QList<Agent>> &agents,
                   const Totals &totals, const QSet<QString> &unseen, const SidebarHooks &hooks);

    // How tall the line under a project's folders is in a row `width` wide: it takes a second
    // line where one does not hold its text.
    static int moreHeight(const TreeRow &row, qreal width);

    // Whether a page or header row shows something else with the totals `after` than with `before`.
    static bool totalsShowDifferently(const TreeRow &row, const Totals &before, const Totals &after);

    // Paints `row` in `rect` with `widget`'s palette; returns where its controls were drawn.
    QList<Hit> paint(QPainter &painter, const QWidget *widget, const TreeRow &row, const QRectF &rect,
                     const Look &look) const;

private:
    void paintPage(QPainter &painter, const QWidget *w, const TreeRow &row, const QRectF &rect) const;
    void paintHeader(QPainter &painter, const QWidget *w, const QRectF &rect, QList<Hit> &hits) const;
    void paintProject(QPainter &painter, const QWidget *w, const TreeRow &row, const QRectF &rect, bool hovered,
                      QList<Hit> &hits) const;
    void paintFolder(QPainter &painter, const QWidget *w, const TreeRow &row, const QRectF &rect, bool hovered,
                     QList<Hit> &hits) const;
    void paintAgent(QPainter &painter, const QWidget *w, const TreeRow &row, const QRectF &rect) const;
    void paintMore(QPainter &painter, const QWidget *w, const TreeRow &row, const QRectF &rect) const;

    const Store &m_store;
    const SidebarTree &m_tree;
    const QHash<QString, QList<Agent>> &m_agents;
    const Totals &m_totals;
    const QSet<QString> &m_unseen;
    const SidebarHooks &m_hooks;
};

} // namespace corvane
