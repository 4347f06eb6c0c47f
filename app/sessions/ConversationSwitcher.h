#pragma once

#include "link/Agent.h"
#include "link/Endpoint.h"
#include "link/Observation.h"
#include "sessions/AgentSessions.h"
#include "store/SwitcherRequest.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace corvane {

class Store;

// An agent's conversations in a popup under its card's title: search them, pick one to go on
// with, start a new one, or go to every past conversation. Reads the list once per opening.
class ConversationSwitcher : public QWidget {
    Q_OBJECT
public:
    ConversationSwitcher(Store &store, SwitcherRequest request, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QList<AgentSession> shown() const;
    int lit() const { return m_lit; }
    // The message in place of the list, when there is one.
    std::optional<QString> message() const;
    bool loaded() const { return m_sessions.has_value() || m_problem.has_value(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> load(Endpoint runner);
    void rebuildList();
    // Moves it to the card's anchor, within the screen.
    void place();
    void pickLit();
    void pickThen(const QString &id);
    // Closes the panel, then runs `action` (a copy: closing may delete the panel later).
    void closeThen(std::function<void()> action);

    Store &m_store;
    SwitcherRequest m_request;
    std::optional<QString> m_current;
    std::optional<QList<AgentSession>> m_sessions;
    std::optional<QString> m_problem;
    int m_lit = 0;
    QLineEdit *m_search = nullptr;
    QWidget *m_listBox = nullptr;
};

// Opens the switcher whenever the store asks for one, and clears the request when it closes.
class SwitcherHost : public QObject {
    Q_OBJECT
public:
    SwitcherHost(Store &store, QWidget *window);

    ConversationSwitcher *open() const { return m_open; }

private:
    void follow();

    Store &m_store;
    QPointer<QWidget> m_window;
    QPointer<ConversationSwitcher> m_open;
    UpdateTracker m_tracker;
};

} // namespace corvane
