#pragma once

#include "link/Snapshot.h"
#include "ui/FormTextField.h"

#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace corvane {

class ChipPicker;
class NewAgentSheetModel;
class PillToggle;
class ToneLabel;

// What every section of the new-agent sheet shares: the sheet's fields, and the call that
// tells the sheet a field was edited so that every section shows the change.
struct SheetFields {
    NewAgentSheetModel &model;
    std::function<const Snapshot &()> snapshot;
    std::function<void()> edited;
};

// The first-order field: plain, 3 lines tall when empty, growing to 10 before it scrolls.
// Return asks for the launch (Shift+Return breaks the line); Esc is the sheet's.
class OrderField : public FormTextField {
    Q_OBJECT
public:
    explicit OrderField(QWidget *parent = nullptr);

private:
    void fit();
};

// The rounded box of the first order with the run choices on its lower edge: the tool of a
// cli agent, and the account, model and effort of a Claude Code or Codex agent.
class OrderBox : public QWidget {
    Q_OBJECT
public:
    explicit OrderBox(SheetFields fields, QWidget *parent = nullptr);

    void refresh();
    OrderField *field() const { return m_field; }
    ChipPicker *cliChip() const { return m_cli; }
    ChipPicker *accountChip() const { return m_account; }
    ChipPicker *modelChip() const { return m_modelChip; }
    ChipPicker *effortChip() const { return m_effort; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SheetFields m_fields;
    OrderField *m_field;
    QWidget *m_hairline;
    QWidget *m_chips;
    ChipPicker *m_cli;
    ChipPicker *m_account;
    ChipPicker *m_modelChip;
    ChipPicker *m_effort;
    qreal m_focus = 0;
    QVariantAnimation m_outline;
};

// The project and folder pickers and, for a repository, the branch the agent works on.
class PlaceRow : public QWidget {
    Q_OBJECT
public:
    explicit PlaceRow(SheetFields fields, QWidget *parent = nullptr);

    void refresh();
    ChipPicker *projectChip() const { return m_project; }
    ChipPicker *folderChip() const { return m_folder; }
    QString branchText() const;
    bool showsBranch() const;

private:
    class Branch;

    SheetFields m_fields;
    ChipPicker *m_project;
    ChipPicker *m_folder;
    Branch *m_branch;
};

// The user's own command and how an agent of another command-line tool runs.
class OtherCliSection : public QWidget {
    Q_OBJECT
public:
    explicit OtherCliSection(SheetFields fields, QWidget *parent = nullptr);

    void refresh();
    QLineEdit *commandField() const { return m_command; }

private:
    SheetFields m_fields;
    QWidget *m_commandWell;
    QLineEdit *m_command;
    ToneLabel *m_noCli;
    ToneLabel *m_note;
};

// "Opciones", a disclosure with a summary of the choices while closed, and the box with the
// name, the isolated copy, keeping the branch and the permission mode.
class OptionsSection : public QWidget {
    Q_OBJECT
public:
    explicit OptionsSection(SheetFields fields, QWidget *parent = nullptr);

    void refresh();
    QAbstractButton *disclosure() const;
    QWidget *box() const { return m_box; }
    QLineEdit *nameField() const { return m_name; }
    PillToggle *worktreeSwitch() const { return m_worktree; }
    PillToggle *keepBranchSwitch() const { return m_keepBranch; }
    ChipPicker *permissionChip() const { return m_permissions; }
    // The rows the box shows now, by their titles.
    QStringList shownRows() const;

private:
    class Disclosure;

    SheetFields m_fields;
    Disclosure *m_disclosure;
    QWidget *m_box;
    QLineEdit *m_name;
    QWidget *m_worktreeRow;
    PillToggle *m_worktree;
    ToneLabel *m_branchNote;
    QWidget *m_keepRow;
    PillToggle *m_keepBranch;
    ToneLabel *m_keepNote;
    QWidget *m_permissionRow;
    ChipPicker *m_permissions;
    QList<QWidget *> m_hairlines;
};

} // namespace corvane
