#pragma once

#include "link/Agent.h"
#include "link/Observation.h"
#include "shell/InboxCardModel.h"

#include <QTextEdit>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace corvane {

class Store;

// One entry of the inbox: who the agent is, in which project and why it is
// listed, with the request it waits on and the three answers when the card can
// show that request, else its failure cause or the end of its reply, and its
// links. Follows the Store by itself (unseen set, projects).
class InboxCard : public QWidget {
    Q_OBJECT
public:
    InboxCard(Store &store, Agent agent, bool marked, QWidget *parent = nullptr);

    const Agent &agent() const { return m_agent; }
    bool marked() const { return m_marked; }
    const InboxCardModel &model() const { return m_model; }
    // The "Permitir" button of an answerable card (Ctrl+↩ while marked); null otherwise.
    QPushButton *allowButton() const { return m_allow; }

signals:
    // One of the three answers was pressed.
    void answered();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    QWidget *header();
    QWidget *request();
    QWidget *links();
    void answer(const QString &decision);

    Store &m_store;
    Agent m_agent;
    bool m_marked;
    InboxCardModel m_model;
    QWidget *m_body = nullptr;
    QPushButton *m_allow = nullptr;
    QVBoxLayout *m_layout;
    UpdateTracker m_tracker;
};

// Monospaced, selectable text that is always as tall as its wrapped lines.
class WrappedCode : public QTextEdit {
    Q_OBJECT
public:
    explicit WrappedCode(const QString &text, QWidget *parent = nullptr);
    QSize sizeHint() const override;
};

// A code-like block: monospaced, selectable, wrapped so no part of a line is
// hidden, on a faint rounded ground; lines it leaves out are counted under it.
class CodeBlock : public QWidget {
    Q_OBJECT
public:
    explicit CodeBlock(const Excerpt &excerpt, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace corvane
