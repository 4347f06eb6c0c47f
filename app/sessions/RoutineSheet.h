#pragma once

#include "link/Observation.h"
#include "sessions/RoutineDraft.h"
#include "store/Held.h"
#include "store/RoutineRequest.h"
#include "ui/FormTextField.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QWidget;

namespace corvane {

class LineLimitLabel;
class Store;

// The sheet that schedules a new routine or edits one: what it does, when, and how it runs.
// It fills itself from the request and the board, and hands the routine to the store. Editing
// a stored routine, it keeps the routine's id, never a copy: the parts the user has not changed
// show the runner's changes to it, a save sends the user's changes over the routine as the
// runner holds it then, and the sheet closes once the routine is gone.
class RoutineSheet : public QDialog {
    Q_OBJECT
public:
    RoutineSheet(Store &store, RoutineRequest request, QWidget *parent = nullptr);

    const RoutineDraft &draft() const { return m_draft; }
    QPushButton *saveButton() const { return m_save; }
    FormTextField *promptField() const { return m_prompt; }

    // Sends the routine and closes; nothing while it cannot be saved.
    void save();

    // The sheet's height for a screen of `visibleHeight`, none without a screen.
    static int idealHeight(std::optional<int> visibleHeight);

private:
    QWidget *buildForm();
    QWidget *buildFooter();
    // Puts the draft into the controls that show choices of the board.
    void refreshChoices();
    // Shows what follows from the draft: which schedule controls, the note, the blocker.
    void refreshState();
    // Puts the draft's values into the controls, as no change of the user's.
    void showDraft();
    // The user changed `part`: from now on it is theirs, not the runner's.
    void touch(RoutineDraft::Part part);

    Store &m_store;
    RoutineRequest m_request;
    RoutineDraft m_draft;
    // The routine being edited, none for a new one.
    std::optional<Held<Routine>> m_stored;
    // While the controls are given the draft's values, their signals are not the user's.
    bool m_showing = false;

    FormTextField *m_prompt = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_project = nullptr;
    QComboBox *m_cadence = nullptr;
    QComboBox *m_every = nullptr;
    QDateTimeEdit *m_once = nullptr;
    QTimeEdit *m_time = nullptr;
    QList<QWidget *> m_everyRows, m_onceRows, m_dailyRows, m_kindRows, m_accountRows;
    QComboBox *m_kind = nullptr;
    QComboBox *m_account = nullptr;
    QComboBox *m_model = nullptr;
    QComboBox *m_permissions = nullptr;
    QComboBox *m_into = nullptr;
    QLabel *m_intoNote = nullptr;
    QCheckBox *m_enabled = nullptr;
    LineLimitLabel *m_blocker = nullptr;
    QPushButton *m_save = nullptr;
    UpdateTracker m_tracker;
};

} // namespace corvane
