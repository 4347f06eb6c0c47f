#pragma once

#include <QCoroTask>
#include <QUuid>
#include <QWidget>

#include <optional>

class QLineEdit;

namespace corvane {

class PillButton;
class Store;
class ToneLabel;
struct Server;

// Gives the server in use a new key, for when the key it was saved with no longer opens it: the
// key is tried against the server first, as a new server's is, then kept in the keyring in place
// of the old one, and the board connects again with it. The field never shows the key. It keeps
// the server's id and looks the server up when it sends; whoever shows it closes it once another
// runner is in use.
class ServerKeyForm : public QWidget {
    Q_OBJECT
public:
    ServerKeyForm(Store &store, const Server &server, QWidget *parent = nullptr);

    const QUuid &server() const { return m_server; }
    QLineEdit *keyField() const { return m_key; }
    PillButton *saveButton() const { return m_save; }
    ToneLabel *status() const { return m_status; }

    QCoro::Task<> testAndSave();

signals:
    // Cancelled, or the key is kept and the board connects with it.
    void done();

private:
    void showForm();
    void setResult(const QString &text);

    Store &m_store;
    QUuid m_server;
    QLineEdit *m_key;
    ToneLabel *m_status;
    PillButton *m_save;
    std::optional<QString> m_failure;
    bool m_testing = false;
};

} // namespace corvane
