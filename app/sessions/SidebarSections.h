#pragma once

#include "link/Agent.h"
#include "link/Observation.h"
#include "link/Routine.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace corvane {

class Store;

// The sidebar's routines: folded to the next three active ones, with a button to schedule a
// new one. Shown only while there is a project. Remembers "routinesUnfolded".
class RoutinesSection : public QWidget {
    Q_OBJECT
public:
    explicit RoutinesSection(Store &store, QWidget *parent = nullptr);

    bool unfolded() const { return m_unfolded; }
    void setUnfolded(bool unfolded);

private:
    void rebuild();

    Store &m_store;
    bool m_unfolded = false;
    QList<Routine> m_shownRoutines;
    bool m_shownSchedulable = false;
    bool m_built = false;
    QVBoxLayout *m_layout = nullptr;
    UpdateTracker m_tracker;
};

// The sidebar's archived cards: a one-line count, or one row per card that brings it back to
// the board. Shown only while any card is archived. Remembers "sidebarArchivedOpen".
class ArchivedSection : public QWidget {
    Q_OBJECT
public:
    explicit ArchivedSection(Store &store, QWidget *parent = nullptr);

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    // Brings the card back and has the board focus it when it arrives.
    void bringBack(const Agent &agent);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void rebuild();

    Store &m_store;
    bool m_open = false;
    QList<Agent> m_shownAgents;
    bool m_built = false;
    QVBoxLayout *m_layout = nullptr;
    UpdateTracker m_tracker;
};

} // namespace corvane
