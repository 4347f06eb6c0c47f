#pragma once

#include "link/Observation.h"
#include "link/Routine.h"
#include "ui/KeyedRows.h"

#include <QList>
#include <QPushButton>
#include <QScrollArea>

#include <memory>

class QPushButton;

namespace corvane {

class Store;
class RoutineRow;

// The page "Programadas": every routine in display order, the button that schedules a new one,
// and the mascot when there is none yet. Built once: the runner's changes go into the rows in
// place, so the page keeps its scroll and a row its menu while routines run, pause or change.
class RoutinesPage : public QScrollArea {
    Q_OBJECT
public:
    explicit RoutinesPage(Store &store, QWidget *parent = nullptr);

    QList<RoutineRow *> rows() const;
    QPushButton *scheduleButton() const { return m_schedule; }

private:
    void refresh();

    Store &m_store;
    QPushButton *m_schedule = nullptr;
    QWidget *m_tile = nullptr;
    QWidget *m_empty = nullptr;
    std::unique_ptr<KeyedRows<RoutineRow>> m_rows;
    UpdateTracker m_tracker;
};

// Whether a new routine can be scheduled now: connected, with a project to run it in.
bool canSchedule(const Store &store);

} // namespace corvane
