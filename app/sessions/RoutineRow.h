#pragma once

#include "link/Routine.h"
#include "ui/HoverButton.h"

namespace corvane {

class Store;

// One routine: roomy on the routines page, compact in the sidebar. A click opens the editor
// on it; its context menu runs it now, pauses or resumes it, or deletes it.
class RoutineRow : public HoverButton {
    Q_OBJECT
public:
    RoutineRow(Store &store, Routine routine, bool roomy, QWidget *parent = nullptr);

    // Redraws the rows under `holder` every half minute, as they say when each routine runs
    // next relative to now.
    static void keepCurrent(QWidget *holder);

    const Routine &routine() const { return m_routine; }
    // The detail line under the name.
    QString detail() const;
    QString trailing() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    Store &m_store;
    Routine m_routine;
    bool m_roomy;
};

} // namespace corvane
