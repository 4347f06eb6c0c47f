#pragma once

#include "link/Observation.h"
#include "shell/InboxCard.h"
#include "shell/InboxLists.h"

#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <optional>

class QVBoxLayout;

namespace corvane {

class Store;

// The page "Te esperan": the agents that wait for an answer, those whose turn
// failed and the results worth a look, one card each. ↑ and ↓ move a mark
// through the waiting agents, ↩ opens the marked agent's card and the marked
// card's "Permitir" answers to Ctrl+↩.
class InboxPage : public QScrollArea {
    Q_OBJECT
public:
    explicit InboxPage(Store &store, QWidget *parent = nullptr);

    const InboxLists &lists() const { return m_lists; }
    // The card of the marked waiting agent; null when nobody waits.
    InboxCard *markedCard() const { return m_marked; }
    QList<InboxCard *> cards() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Builds the page afresh when what it lists has changed, in the steps below.
    void rebuild();
    void addHeader(QVBoxLayout *into);
    void addAllClear(QVBoxLayout *into);
    void addCards(QVBoxLayout *into, std::optional<qsizetype> markedIndex, int fresh);
    void showContent(QWidget *page, bool fade);
    // Whether the marked card lies wholly in the view.
    bool markInSight() const;
    // Scrolls the marked card into sight, on the next turn.
    void followMark();
    void fadeIn(QWidget *content);
    void addSectionTitle(QVBoxLayout *into, const QString &title, QWidget *trailing = nullptr);

    Store &m_store;
    InboxLists m_lists;
    InboxMark m_mark;
    std::optional<qsizetype> m_shownMark;
    int m_shownFresh = 0;
    QPointer<QWidget> m_column;
    QPointer<InboxCard> m_marked;
    // The mark moved by a key, stood in sight before the page was built afresh or came back
    // with its list, or the user came to the page: the page follows it once shown, so what
    // Ctrl+Return answers is always in sight.
    bool m_followMark = false;
    // The scroll to the mark waits for the next turn.
    bool m_scrollAsked = false;
    UpdateTracker m_tracker;
};

} // namespace corvane
