#pragma once

#include "link/Observation.h"
#include "link/Project.h"

#include <QAbstractButton>
#include <QPropertyAnimation>
#include <QScrollArea>

#include <functional>
#include <optional>

namespace corvane {

class Store;

// One tab of the project strip: a capsule with its title, its agent count and,
// while agents wait, a gold badge with their number.
class ProjectTab : public QAbstractButton {
    Q_OBJECT
public:
    ProjectTab(Store &store, std::optional<Project> project, QWidget *parent = nullptr);

    void setCounts(bool chosen, int count, int waiting);
    bool chosen() const { return m_chosen; }
    int count() const { return m_count; }
    int waiting() const { return m_waiting; }

    QSize sizeHint() const override;

    // The waiting badge's tooltip: "1 te espera" or "N te esperan".
    static QString waitingText(int waiting);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString title() const;

    Store &m_store;
    std::optional<Project> m_project; // none for "Todos"
    bool m_chosen = false;
    int m_count = 0;
    int m_waiting = 0;
};

// The strip of project tabs over the board in the tabs layout: "Todos", one
// tab per project and a button that adds a project. Choosing a tab narrows
// the board to that project.
class ProjectTabs : public QScrollArea {
    Q_OBJECT
public:
    // The strip stands this far below the board's top edge and is this high (a tab with 4 points
    // above and below it): together, how much of the board's top it lies over.
    static constexpr int kStripTop = 14;
    static constexpr int kStripHeight = 42;
    static constexpr int kCovers = kStripTop + kStripHeight;

    explicit ProjectTabs(Store &store, QWidget *parent = nullptr);

    QList<ProjectTab *> tabs() const { return m_tabs; }
    QAbstractButton *addButton() const { return m_add; }
    // The tabs are more than a point wider than the strip: its last 36 points fade out.
    bool overflows() const { return m_overflows; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void fadeWhenOverflowing();
    // Scrolls, animated, until the chosen tab stands in the middle of the strip.
    void centreChosen();

    Store &m_store;
    QWidget *m_row = nullptr;
    QList<ProjectTab *> m_tabs;
    QAbstractButton *m_add = nullptr;
    QList<Project> m_shownProjects;
    bool m_overflows = false;
    std::optional<std::optional<QString>> m_shownFilter; // the filter the strip last centred
    QPropertyAnimation m_scroll;
    UpdateTracker m_tracker;
};

} // namespace corvane
