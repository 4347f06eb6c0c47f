#pragma once

#include "link/Observation.h"
#include "link/Routine.h"

#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

class QPushButton;

namespace corvane {

class Store;
class RoutineRow;

// The page "Programadas": every routine in display order, the button that schedules a new one,
// and the mascot when there is none yet.
class RoutinesPage : public QScrollArea {
    Q_OBJECT
public:
    explicit RoutinesPage(Store &store, QWidget *parent = nullptr);

    QList<RoutineRow *> rows() const;
    QPushButton *scheduleButton() const { return m_schedule; }

private:
    void rebuild();

    Store &m_store;
    QList<Routine> m_shown;
    bool m_canSchedule = false;
    bool m_built = false;
    QPointer<QPushButton> m_schedule;
    UpdateTracker m_tracker;
};

// Whether a new routine can be scheduled now: connected, with a project to run it in.
bool canSchedule(const Store &store);

} // namespace corvane
