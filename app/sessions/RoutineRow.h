#pragma once

#include "link/Routine.h"
#include "ui/HoverButton.h"

namespace corvane {

class Store;

// One routine: roomy on the routines page, compact in the sidebar. A click opens the editor
// on it; its context menu runs it now, pauses or resumes it, or deletes it. A shown row that
// says when its routine runs next, relative to now, is redrawn every half minute. The lists keep
// a row for as long as its routine is there and show each new state of it in the same row; what
// the row does, it does to the routine the runner holds at that moment, by its id.
class RoutineRow : public HoverButton {
    Q_OBJECT
public:
    RoutineRow(Store &store, Routine routine, bool roomy, QWidget *parent = nullptr);
    ~RoutineRow() override;

    // Shows the routine as the runner holds it now (the same id).
    void setRoutine(Routine routine);

    // Whether the half-minute redraw runs: some shown row has a time that changes.
    static bool keepsTime();

    const Routine &routine() const { return m_routine; }
    // The detail line under the name.
    QString detail() const;
    QString trailing() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Whether the half-minute clock redraws this row: shown, with a time that changes.
    void followClock();

    Store &m_store;
    Routine m_routine;
    bool m_roomy;
};

} // namespace corvane
