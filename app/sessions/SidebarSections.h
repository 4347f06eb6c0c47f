#pragma once

#include "link/Agent.h"
#include "link/Observation.h"
#include "link/Routine.h"
#include "ui/KeyedRows.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace corvane {

class ArchivedRow;
class RoutineRow;
class TextLine;
class Store;

// A sidebar section that shows what it follows anew whenever that changes or the section folds,
// and remembers under its own key whether it is unfolded. Its widgets are made once and its rows
// kept by id, so that a row's menu and the keyboard stay while the runner changes the list.
class FoldingSection : public QWidget {
    Q_OBJECT
public:
    bool unfolded() const { return m_unfolded; }
    void setUnfolded(bool unfolded);

protected:
    FoldingSection(Store &store, QString foldKey, QWidget *parent);

    // Runs `refresh` now, and again whenever what it read changes or the section folds.
    void follow(std::function<void()> refresh);
    // The section's column: its header first, its rows and lines after.
    QVBoxLayout *column() const { return m_column; }
    // A column of its own for rows, added to the section's column here.
    QVBoxLayout *addRowColumn();

    Store &m_store;

private:
    QString m_foldKey;
    bool m_unfolded = false;
    QVBoxLayout *m_column;
    UpdateTracker m_tracker;
};

// The sidebar's routines: folded to the next three active ones, with a button to schedule a
// new one. Shown only while there is a project. Remembers "routinesUnfolded".
class RoutinesSection : public FoldingSection {
    Q_OBJECT
public:
    explicit RoutinesSection(Store &store, QWidget *parent = nullptr);

private:
    void refresh();

    QToolButton *m_schedule = nullptr;
    TextLine *m_explain = nullptr;
    std::unique_ptr<KeyedRows<RoutineRow>> m_rows;
    TextLine *m_fold = nullptr;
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
    void refresh();

    QWidget *m_header = nullptr;
    QToolButton *m_fold = nullptr;
    QLabel *m_count = nullptr;
    std::unique_ptr<KeyedRows<ArchivedRow>> m_rows;
};

} // namespace corvane
