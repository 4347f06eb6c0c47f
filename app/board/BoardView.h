#pragma once

#include "link/Observation.h"

#include <QWidget>

namespace corvane {

class BoardCanvas;
class HiddenNotice;
class ProjectTabs;
class Store;

// The board page's board: the canvas, with the project tabs over its top in
// the tabs layout, or the notice that it shows only some of the cards.
class BoardView : public QWidget {
    Q_OBJECT
public:
    explicit BoardView(Store &store, QWidget *parent = nullptr);

    BoardCanvas *canvas() const { return m_canvas; }
    ProjectTabs *tabs() const { return m_tabs; }
    HiddenNotice *notice() const { return m_notice; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void place();

    Store &m_store;
    BoardCanvas *m_canvas = nullptr;
    ProjectTabs *m_tabs = nullptr;
    HiddenNotice *m_notice = nullptr;
    UpdateTracker m_tracker;
};

} // namespace corvane
