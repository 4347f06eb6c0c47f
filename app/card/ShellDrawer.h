#pragma once

#include "link/Endpoint.h"

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace corvane {

class CorvaneTerminal;
class TerminalConnection;

// The strip at the bottom of a card that holds a plain shell in the agent's folder: a title bar
// (a terminal icon, the folder, a close button) over a second terminal. The card makes it the
// first time the shell is opened, attaches it to the session the runner opened, and from then
// on only shows and hides it, so the shell lives as long as the card.
class ShellDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTitleHeight = 28;

    // `folder` is shown as given (the card passes it with the home folder as "~").
    explicit ShellDrawer(const QString &folder, QWidget *parent = nullptr);
    ~ShellDrawer() override;

    // Connects the terminal to a session of the runner; a drawer keeps its first connection.
    void attach(const Endpoint &endpoint, const QString &session);
    // Ends the connection for good (the card leaves the board).
    void endSession();

    CorvaneTerminal *terminal() const { return m_terminal; }
    TerminalConnection *connection() const { return m_connection; }
    QString folder() const { return m_folder; }
    QLabel *title() const { return m_title; }
    QToolButton *closeButton() const { return m_close; }

    // Called by the close button; the card sets it to its shell toggle.
    std::function<void()> onClose;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_folder;
    CorvaneTerminal *m_terminal;
    QLabel *m_icon;
    QLabel *m_title;
    QToolButton *m_close;
    TerminalConnection *m_connection = nullptr;
};

} // namespace corvane
