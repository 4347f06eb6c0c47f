#pragma once

#include "link/Observation.h"
#include "sessions/RoutineDraft.h"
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
// It fills itself once from the request and the board, and hands the routine to the store.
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

    Store &m_store;
    RoutineRequest m_request;
    RoutineDraft m_draft;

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
