#include "shell/InboxPage.h"

#include "mascot/ZozevView.h"
#include "shell/InboxCard.h"
#include "store/Store.h"
#include "ui/Motion.h"
#include "ui/PageColumn.h"
#include "ui/Painting.h"
#include "ui/QuietButton.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace corvane {

InboxPage::InboxPage(Store &store, QWidget *parent) : QScrollArea(parent), m_store(store)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Te esperan"));
    m_tracker.setUpdate([this] { rebuild(); });
    m_tracker.track();
}

QList<InboxCard *> InboxPage::cards() const
{
    return m_column ? m_column->findChildren<InboxCard *>() : QList<InboxCard *>{};
}

namespace {

QStringList agentIDs(const QList<Agent> &agents)
{
    QStringList ids;
    for (const Agent &agent : agents)
        ids << agent.id;
    return ids;
}

} // namespace

void InboxPage::rebuild()
{
    InboxLists lists = InboxLists::of(m_store);
    const auto markedIndex = m_mark.settle(lists.waiting);
    const int fresh = m_store.fresh();
    // Most snapshots change agents the page does not list: keep the page, its scroll and focus.
    if (m_column && lists == m_lists && markedIndex == m_shownMark && fresh == m_shownFresh) {
        followMark();
        return;
    }
    // A list that comes back (after another runner was chosen, say) starts with its mark in
    // sight, as one the user was following keeps it so.
    m_followMark = m_followMark || !m_marked || markInSight();
    const bool waitingMoved = m_column && agentIDs(lists.waiting) != agentIDs(m_lists.waiting);
    m_lists = std::move(lists);
    m_shownMark = markedIndex;
    m_shownFresh = fresh;

    QVBoxLayout *column = nullptr;
    QWidget *page = centredColumn(column);
    addHeader(column);
    if (m_lists.empty())
        addAllClear(column);
    addCards(column, markedIndex, fresh);
    column->addStretch(1);
    showContent(page, waitingMoved);
    followMark();
}

void InboxPage::addHeader(QVBoxLayout *into)
{
    auto *header = new QVBoxLayout;
    header->setSpacing(Space::xs);
    header->addWidget(new ToneLabel(tr("Te esperan"), TextSize::display, QFont::DemiBold));
    auto *hint = new ToneLabel(m_lists.hint(), TextSize::body, QFont::Normal, BUI::text2);
    hint->setWordWrap(true);
    header->addWidget(hint);
    into->addLayout(header);
}

void InboxPage::addAllClear(QVBoxLayout *into)
{
    auto *clear = new QVBoxLayout;
    clear->setContentsMargins(0, Space::hero, 0, 0);
    clear->setSpacing(Space::lg);
    clear->addWidget(new ZozevView(96, ZozevMood::ready), 0, Qt::AlignHCenter);
    clear->addWidget(new ToneLabel(tr("Todo en orden"), TextSize::body, QFont::Medium, BUI::text2), 0,
                     Qt::AlignHCenter);
    into->addLayout(clear);
}

void InboxPage::addCards(QVBoxLayout *into, std::optional<qsizetype> markedIndex, int fresh)
{
    m_marked = nullptr;
    for (qsizetype i = 0; i < m_lists.waiting.size(); ++i) {
        const bool marked = markedIndex && *markedIndex == i;
        auto *card = new InboxCard(m_store, m_lists.waiting[i], marked);
        if (marked)
            m_marked = card;
        // An answer given from a button Tab reached hands the keyboard back to the list: what
        // comes next (an alert that it failed, the next request) is the list's to move through.
        connect(card, &InboxCard::answered, this, [this] { setFocus(Qt::OtherFocusReason); });
        into->addWidget(card);
    }
    if (!m_lists.failed.isEmpty()) {
        addSectionTitle(into, tr("Con error"));
        for (const Agent &agent : m_lists.failed)
            into->addWidget(new InboxCard(m_store, agent, false));
    }
    if (!m_lists.done.isEmpty()) {
        QPushButton *allSeen = nullptr;
        if (fresh >= 2) {
            allSeen = quietButton(tr("Marcar todo como revisado"), QFont::Medium);
            allSeen->setFocusPolicy(Qt::TabFocus);
            connect(allSeen, &QPushButton::clicked, this, [this] { m_store.markAllSeen(); });
        }
        addSectionTitle(into, tr("Para revisar"), allSeen);
        for (const Agent &agent : m_lists.done)
            into->addWidget(new InboxCard(m_store, agent, false));
    }
}

// Puts `page` in place of the shown content, keeping the scroll position and focus.
void InboxPage::showContent(QWidget *page, bool fade)
{
    const bool hadFocus = hasFocus() || (m_column && m_column->isAncestorOf(QApplication::focusWidget()));
    const int scrolled = verticalScrollBar()->value();
    setWidget(page); // deletes the previous content
    m_column = page;
    page->adjustSize();
    verticalScrollBar()->setValue(scrolled);
    if (hadFocus)
        setFocus();
    if (fade && isVisible())
        fadeIn(page);
}

bool InboxPage::markInSight() const
{
    // Measured in the page even while the window is minimised, when nothing of it is visible.
    if (!m_marked || !m_marked->isVisibleTo(this))
        return false;
    const QRect shown(m_marked->mapTo(viewport(), QPoint()), m_marked->size());
    return viewport()->rect().contains(shown);
}

void InboxPage::followMark()
{
    // A page out of sight has no size to scroll in yet: it follows once shown. New content, or a
    // new size, gives the cards their places (their texts wrapped to the page's width) only once
    // the layouts have run: the page scrolls to the mark on the next turn.
    if (!m_followMark || !m_marked || !isVisible() || m_scrollAsked)
        return;
    m_scrollAsked = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_scrollAsked = false;
            if (!m_followMark || !m_marked || !isVisible())
                return;
            m_followMark = false;
            if (QLayout *layout = m_column->layout())
                layout->activate();
            ensureWidgetVisible(m_marked, 0, Space::xxxl);
        },
        Qt::QueuedConnection);
}

void InboxPage::fadeIn(QWidget *content)
{
    // Someone started or stopped waiting: the new list arrives instead of jumping in.
    auto *effect = new QGraphicsOpacityEffect(content);
    content->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    const Motion::Timing timing = Motion::timing(Motion::easeOut(), Motion::arriveMs);
    fade->setDuration(timing.ms);
    fade->setEasingCurve(timing.curve);
    fade->setStartValue(0.4);
    fade->setEndValue(1.0);
    // The effect goes with the animation, so the page paints directly again.
    connect(fade, &QPropertyAnimation::finished, content, [content] { content->setGraphicsEffect(nullptr); });
    fade->start();
}

void InboxPage::addSectionTitle(QVBoxLayout *into, const QString &title, QWidget *trailing)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, Space::sm, 0, 0);
    row->addWidget(new ToneLabel(title, TextSize::small, QFont::DemiBold, BUI::text2), 0, Qt::AlignBaseline);
    row->addStretch(1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignBaseline);
    into->addLayout(row);
}

void InboxPage::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier) {
        QScrollArea::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Down:
        if (m_mark.down(m_lists.waiting)) {
            m_followMark = true;
            m_tracker.track();
            return;
        }
        event->ignore();
        return;
    case Qt::Key_Up:
        m_mark.up(m_lists.waiting);
        m_followMark = true;
        m_tracker.track();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // On a button Tab reached, Return presses it, as Space does, rather than opening the
        // marked card.
        if (auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
            button && isAncestorOf(button)) {
            button->animateClick();
            return;
        }
        if (m_mark.settle(m_lists.waiting)) {
            m_store.focus(*m_mark.agentID());
            return;
        }
        event->ignore();
        return;
    default: QScrollArea::keyPressEvent(event);
    }
}

void InboxPage::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The window changes its size under the page: the mark stays in sight.
    if (m_marked) {
        m_followMark = true;
        followMark();
    }
}

void InboxPage::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    // The user coming to the page finds the mark in sight.
    if (!event->spontaneous())
        m_followMark = true;
    followMark();
    // The page takes the keys when the user comes to it, not when its window comes back from
    // minimised with the keyboard somewhere on it. The sidebar keeps the keys for a moment while
    // the user moves through it.
    if (!event->spontaneous() && m_store.keyboardHeld() <= QDateTime::currentDateTime())
        setFocus();
}

} // namespace corvane
