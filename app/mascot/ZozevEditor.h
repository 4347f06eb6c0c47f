#pragma once

#include "link/Agent.h"
#include "link/Observation.h"

#include <QDialog>

#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;

namespace corvane {

class FormTextField;
class Store;
class ZozevView;

// The sheet where the user gives an agent its identity: its colour (sent at
// the click), its name, its role and its standing instructions (sent when
// Return is pressed in the name, role or instructions field, which leaves the sheet open, and
// when the sheet closes: only what the user typed, where it differs from what the runner
// reports; a text the user left shows the runner's as it changes), and below them how it runs.
// It closes once its agent leaves the board. Opened through the sheet queue by Store::editProfile.
class ZozevEditor : public QDialog {
    Q_OBJECT
public:
    ZozevEditor(Store &store, QString agentID, QWidget *parent = nullptr);

    // What saving the edited texts sends for `agent`: the name trimmed of spaces
    // and tabs when it is not empty and differs; the role and instructions
    // trimmed of white space when they differ (an empty text counts).
    struct Changes {
        std::optional<QString> name;
        std::optional<QString> role;
        std::optional<QString> instructions;
        bool operator==(const Changes &) const = default;
    };
    static Changes changes(const Agent &agent, const QString &name, const QString &role, const QString &instructions);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *roleField() const { return m_role; }
    FormTextField *instructionsField() const { return m_instructions; }

    // Sends what changed.
    void save();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    class Header;

    QWidget *header();
    QWidget *colorRow();
    QWidget *nameCard();
    QWidget *roleCard();
    void refresh();

    Store &m_store;
    QString m_agentID;
    std::optional<Agent> m_agent; // as last shown
    QWidget *m_body = nullptr;
    Header *m_header = nullptr;
    ZozevView *m_mascot = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_role = nullptr;
    FormTextField *m_instructions = nullptr;
    QLabel *m_note = nullptr;
    UpdateTracker m_tracker;
};

} // namespace corvane
