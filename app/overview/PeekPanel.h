#pragma once

#include "link/Agent.h"
#include "link/Project.h"
#include "overview/OverlayParts.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace corvane {

class PillButton;
class Store;

// The quick look at one agent over the dimmed board: who it is and its state, its last
// message as Markdown (or, while it waits, its inbox card with the answers), and the next
// likely step: reply, resume, open its artifact or pull request, or open it to fill the
// window. Every way out clears the Store's peek. The reply survives new snapshots of the
// same agent.
class PeekPanel : public QWidget {
    Q_OBJECT
public:
    PeekPanel(Store &store, OverlayParts parts, Agent agent, QWidget *parent = nullptr);

    // A newer snapshot of the same agent: the panel follows it, keeping the typed reply.
    void setAgent(const Agent &agent);
    const Agent &agent() const { return m_agent; }
    // The status allows an order and the agent is not a terminal.
    bool canReply() const;

    QLineEdit *reply() const { return m_reply; }
    PillButton *mainButton() const { return m_main; }
    QWidget *card() const { return m_card; }
    QList<PillButton *> footerButtons() const;

    // Sends the trimmed reply and closes; with nothing left, opens the agent instead.
    void send();
    void close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    // The agent's project as the snapshot has it now.
    std::optional<Project> projectOf(const Agent &agent) const;
    QWidget *header();
    QWidget *content();
    void fillFooter();
    void mainAction();
    void place();

    Store &m_store;
    OverlayParts m_parts;
    Agent m_agent;
    std::optional<Project> m_project; // the one the header shows
    QWidget *m_card = nullptr;
    QVBoxLayout *m_upper = nullptr;
    QPointer<QWidget> m_upperContent;
    QWidget *m_footer = nullptr;
    QWidget *m_field = nullptr;
    QLineEdit *m_reply = nullptr;
    PillButton *m_main = nullptr;
    QList<PillButton *> m_extra;
    int m_placedHeight = 0;
    bool m_placing = false;
};

} // namespace corvane
