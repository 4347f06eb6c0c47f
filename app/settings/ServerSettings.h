#pragma once

#include "link/Observation.h"
#include "settings/ServerKeyForm.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace corvane {

class PillButton;
class ToneLabel;
class SettingsGroup;
class Store;
struct Server;

// The servers pane: the runners the board can use (this computer and the
// saved remote ones), a form that tests an address and key against a runner
// before it keeps them, and removal of a saved server with its key.
class ServerSettings : public QWidget {
    Q_OBJECT
public:
    explicit ServerSettings(Store &store, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *addressField() const { return m_address; }
    QLineEdit *keyField() const { return m_key; }
    PillButton *saveButton() const { return m_save; }
    ToneLabel *status() const { return m_status; }
    ToneLabel *warning() const { return m_warning; }
    // The link to the page on installing a runner on a server; shown while none is saved.
    QPushButton *installGuide() const { return m_installGuide; }
    // The form that gives the server in use a new key, while it is open.
    ServerKeyForm *keyForm() const { return m_keyForm; }

    // Tests the form's address and key, then keeps the server and its key.
    QCoro::Task<> testAndSave();
    QCoro::Task<> remove(Server server);

    // Opens the form for a new key of `server`, the one in use.
    void changeKey(const Server &server);

private:
    void showServers();
    void closeKeyForm();
    void showForm();
    void setResult(const QString &text, bool failed);

    Store &m_store;
    SettingsGroup *m_list = nullptr;
    QVBoxLayout *m_listHolder;
    QVBoxLayout *m_keyHolder;
    QPointer<ServerKeyForm> m_keyForm;
    QPointer<QPushButton> m_keyOpener;
    QWidget *m_hint;
    QPushButton *m_installGuide;
    QLineEdit *m_name;
    QLineEdit *m_address;
    QLineEdit *m_key;
    ToneLabel *m_warning;
    ToneLabel *m_status;
    PillButton *m_save;
    std::optional<QString> m_result;
    bool m_failed = false;
    bool m_testing = false;
    UpdateTracker m_tracker;
};

} // namespace corvane
