#pragma once

#include "link/Agent.h"
#include "link/Observation.h"
#include "link/Routine.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace corvane {

class Store;

// A sidebar section that rebuilds its rows whenever what they show changes, and remembers
// under its own key whether it is unfolded.
class FoldingSection : public QWidget {
    Q_OBJECT
public:
    bool unfolded() const { return m_unfolded; }
    void setUnfolded(bool unfolded);

protected:
    FoldingSection(Store &store, QString foldKey, QWidget *parent);

    // Runs `rebuild` now, and again whenever what it read changes or the section folds.
    void follow(std::function<void()> rebuild);
    QVBoxLayout *rows() const { return m_rows; }
    // Takes every row out, for a rebuild.
    void clearRows();

    Store &m_store;
    // Cleared when the section folds, so the next rebuild runs even though its content did not change.
    bool m_built = false;

private:
    QString m_foldKey;
    bool m_unfolded = false;
    QVBoxLayout *m_rows;
    UpdateTracker m_tracker;
};

// The sidebar's routines: folded to the next three active ones, with a button to schedule a
// new one. Shown only while there is a project. Remembers "routinesUnfolded".
class RoutinesSection : public FoldingSection {
    Q_OBJECT
public:
    explicit RoutinesSection(Store &store, QWidget *parent = nullptr);

private:
    void rebuild();

    QList<Routine> m_shownRoutines;
    bool m_shownSchedulable = false;
};

// The sidebar's archived cards: folded, a one-line count; unfolded, one row per card that
// brings it back to the board. Shown only while any card is archived. Remembers
// "sidebarArchivedOpen".
class ArchivedSection : public FoldingSection {
    Q_OBJECT
public:
    explicit ArchivedSection(Store &store, QWidget *parent = nullptr);

    // Brings the card back and has the board focus it when it arrives.
    void bringBack(const Agent &agent);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void rebuild();

    QList<Agent> m_shownAgents;
};

} // namespace corvane
