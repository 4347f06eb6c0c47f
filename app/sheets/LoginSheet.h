#pragma once

#include "link/Account.h"
#include "link/Endpoint.h"
#include "link/Observation.h"
#include "store/LoginRequest.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

namespace corvane {

class PillButton;
class SheetScaffold;
class Store;
class ToneLabel;

// The live terminal of one of the runner's terminal sessions, made by whoever owns terminals
// (the card's terminal and its connection sit above the sheets). It streams the session while
// the widget lives and does not reconnect once the stream ends; deleting it closes the stream.
using SessionTerminal = std::function<QWidget *(const Endpoint &runner, const QString &session, QWidget *parent)>;

// The texts of the sign-in sheet for the account being signed in (none: it left the snapshot).
namespace LoginTexts {
QString title(const std::optional<Account> &account);
QString explanation(const std::optional<Account> &account);
// "Listo" once the account is signed in, else "Cerrar".
QString button(const std::optional<Account> &account);
// Whether what is typed into a terminal of this runner crosses the network unencrypted: plain
// http to anything but this machine.
bool crossesUnencrypted(const Endpoint &runner);
QString unencryptedWarning();
} // namespace LoginTexts

// The sheet in which the user goes through a provider's own sign-in on a terminal session of
// the runner. Its one button asks the runner to read the account again and closes. Before a
// terminal of a remote runner over plain http opens, it warns that what is typed is not
// encrypted and waits for the user to go on. The terminal lives while the runner is
// connected: when the connection drops, the sheet says that it reconnects, and once it is
// back a fresh terminal attaches to the same session.
class LoginSheet : public QDialog {
    Q_OBJECT
public:
    LoginSheet(Store &store, LoginRequest request, SessionTerminal terminal, QWidget *parent = nullptr);
    ~LoginSheet() override;

    // For tests: the terminal while one is open, the warning while it waits, the note while
    // the connection is away.
    QWidget *terminal() const { return m_terminal; }
    QWidget *unencryptedNotice() const { return m_notice; }
    QWidget *reconnectingNote() const { return m_away; }
    PillButton *doneButton() const { return m_done; }
    QString title() const;

private:
    std::optional<Account> account() const;
    QWidget *content();
    void refresh();
    void finish();
    void openTerminal();

    Store &m_store;
    LoginRequest m_request;
    SessionTerminal m_makeTerminal;
    SheetScaffold *m_frame = nullptr;
    ToneLabel *m_explanation = nullptr;
    QWidget *m_area = nullptr;
    QWidget *m_notice = nullptr;
    QWidget *m_away = nullptr;
    QPointer<QWidget> m_terminal;
    std::optional<Endpoint> m_terminalRunner;
    bool m_goesOn = false;
    PillButton *m_done = nullptr;
    UpdateTracker m_tracker;
};

} // namespace corvane
