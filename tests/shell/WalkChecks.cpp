// What must hold after every step of the walk.

#include "WindowWalk.h"

#include "board/BoardCanvas.h"
#include "card/CardNode.h"
#include "link/Endpoint.h"
#include "overview/OverviewView.h"
#include "sessions/RoutinesPage.h"
#include "sessions/SessionsPage.h"
#include "sheets/NewAgentSheet.h"
#include "shell/InboxCard.h"
#include "shell/InboxPage.h"
#include "shell/RootView.h"
#include "sidebar/SidebarHeaderViews.h"
#include "support/TextCheck.h"
#include "support/Wait.h"
#include "ui/FocusMark.h"
#include "ui/KeyboardFollowsView.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QNetworkReply>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>

using namespace std::chrono_literals;

namespace corvane::test {

namespace {

QString text(const QRectF &r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

QList<Check> WindowWalk::checks()
{
    return {
        {QStringLiteral("connected"), [this] { return connectionFault(); }},
        {QStringLiteral("frames"), [this] { return framesFault(); }},
        {QStringLiteral("nothing held"), [this] { return grabFault(); }},
        {QStringLiteral("abandoned choices"), [this] { return abandonedFault(); }},
        {QStringLiteral("texts whole"),
         [this]() -> std::optional<QString> {
             if (m_minimised)
                 return std::nullopt;
             TextCheck check;
             if (board())
                 check.pans << board()->document();
             // The pages and the overview under the command palette, which floats over them.
             for (const QWidget *page : std::initializer_list<const QWidget *>{
                      window->findChild<RoutinesPage *>(), window->findChild<SessionsPage *>(),
                      window->findChild<InboxPage *>(), window->findChild<OverviewView *>()})
                 if (page)
                     check.pans << page;
             check.data = m_texts;
             // A layout still settling on a loaded machine (a card sized anew by another layout)
             // shows a text without room for a moment: a cut that lasts is the fault.
             QStringList faults;
             waitUntil(
                 [&] {
                     faults = check.faults(window);
                     return faults.isEmpty();
                 },
                 3s);
             return faults.isEmpty() ? std::nullopt : std::optional(faults.join(u'\n'));
         }},
        {QStringLiteral("inbox mark in sight"), [this] { return inboxFault(); }},
        {QStringLiteral("keyboard"), [this] { return keyboardFault(); }},
        {QStringLiteral("sheet in sight"), [this] { return sheetFault(); }},
        {QStringLiteral("what was sent"), [this] { return requestsFault(); }},
        {QStringLiteral("no control on what has gone"), [this] { return controlsFault(); }},
        {QStringLiteral("list keeps its scroll"), [this] { return scrollFault(); }},
    };
}

std::optional<QString> WindowWalk::connectionFault()
{
    auto *picker = window->findChild<ConnectionPicker *>();
    const QString name = store->connectionName();
    const std::optional<QUuid> server = store->serverID.peek();
    const bool keyless = server == m_keylessID;
    // A runner that answers is reached within a few seconds of answering; the server without a
    // key shows its own failure.
    const QString wanted = keyless ? QStringLiteral("Sin conexión") : QStringLiteral("Conectada");
    // A runner whose channels are down is checked once they are up: meanwhile the walk goes on,
    // as the user does.
    if (!runnerUp(name))
        return std::nullopt;
    if (waitUntil([&] { return picker->stateText() == wanted; }, 6s))
        return std::nullopt;
    return QStringLiteral("«%1» reads «%2», not «%3», seconds after its runner answers")
        .arg(name, picker->stateText(), wanted);
}

std::optional<QString> WindowWalk::framesFault()
{
    const std::optional<RunnerControl> runner = currentRunner();
    if (!runner || !board() || store->phase.peek() != Phase::ready())
        return std::nullopt;
    QString fault;
    // A gesture that ended settles, and the runner's answer comes back, within a few seconds.
    for (int attempt = 0; attempt < 30; ++attempt) {
        fault.clear();
        const std::optional<QHash<QString, QRectF>> stored = runner->frames();
        if (!stored)
            return QStringLiteral("the runner does not answer");
        for (const CardNode *card : board()->cardNodes()) {
            if (!stored->contains(card->id())) {
                fault += QStringLiteral("%1 shows, which its runner does not have\n").arg(card->id());
                continue;
            }
            if (card->isGrabbed() || card->settleTarget()) {
                fault += QStringLiteral("%1 is still held\n").arg(card->id());
                continue;
            }
            const QRectF shown = CardNode::runnerFrame(card->home().value_or(card->frame()));
            if (shown != stored->value(card->id()))
                fault += QStringLiteral("%1 shows %2, its runner stores %3\n")
                             .arg(card->id(), text(shown), text(stored->value(card->id())));
        }
        if (fault.isEmpty())
            return std::nullopt;
        runPast(100ms);
    }
    return fault.trimmed();
}

std::optional<QString> WindowWalk::grabFault() const
{
    if (m_hands.holding())
        return std::nullopt;
    QStringList held;
    if (board()) {
        for (const CardNode *card : board()->cardNodes())
            if (card->model().grab().byPointer())
                held << card->id() + QStringLiteral(" is still dragged");
    }
    if (!popup() && QWidget::mouseGrabber())
        held << QStringLiteral("%1 holds the pointer").arg(QWidget::mouseGrabber()->metaObject()->className());
    return held.isEmpty() ? std::nullopt : std::optional(held.join(u'\n'));
}

std::optional<QString> WindowWalk::abandonedFault()
{
    const std::optional<QUuid> server = store->serverID.peek();
    QList<std::pair<QString, RunnerControl>> left;
    if (server)
        left.append({localName, RunnerControl(*m_localEndpoint)});
    if (server != m_remoteID)
        left.append({remoteName, RunnerControl(m_remote->endpoint())});
    QString fault;
    for (const auto &[name, control] : left) {
        // clang 14 captures no structured binding in a lambda.
        const RunnerControl &runner = control;
        std::optional<int> open;
        // Closing a channel takes the runner a moment to see, longer on a busy machine.
        waitUntil([&] { return (open = runner.streams()) == 0; }, 10s);
        if (open != 0)
            fault += QStringLiteral("«%1», no longer chosen, still has %2 channels of the window open\n")
                         .arg(name)
                         .arg(open.value_or(-1));
    }
    // Nor a request still on its way to a runner left behind.
    const QUrl current = store->endpoint.peek() ? store->endpoint.peek()->base() : QUrl();
    for (const QNetworkReply *reply : Endpoint::network().findChildren<QNetworkReply *>()) {
        if (!reply->isFinished() && reply->url().port() != current.port())
            fault += QStringLiteral("a request to %1 is still running\n").arg(reply->url().toString());
    }
    return fault.isEmpty() ? std::nullopt : std::optional(fault.trimmed());
}

std::optional<QString> WindowWalk::inboxFault() const
{
    if (m_minimised || store->page.peek() != Page::inbox)
        return std::nullopt;
    const auto *inbox = window->findChild<InboxPage *>();
    if (!inbox || !inbox->isVisible() || !inbox->markedCard())
        return std::nullopt;
    const InboxCard *marked = inbox->markedCard();
    const QRect shown(marked->mapTo(inbox->viewport(), QPoint()), marked->size());
    const QRect view = inbox->viewport()->rect();
    // The card Ctrl+Return answers is in sight: whole, or as much of it as the page has room for.
    if (view.contains(shown) || (shown.height() > view.height() && shown.top() <= view.top() + 1))
        return std::nullopt;
    return QStringLiteral("the marked card lies at %1 of a page that shows %2").arg(text(shown), text(view));
}

std::optional<QString> WindowWalk::keyboardFault() const
{
    if (m_minimised)
        return std::nullopt;
    const KeyboardFollowsView *rule = KeyboardFollowsView::of(*store);
    if (!rule)
        return QStringLiteral("the window follows no rule of the keyboard");
    // A card being made, flown to or woken takes the keyboard once it can, within the rule's time;
    // checks before this one may have given a window time to come or go.
    waitUntil([&] { return !rule->waiting(); }, 5s);
    frontTakesKeyboard();
    // A popup menu or popover takes the keys while it shows; what holds them under it is
    // checked once it has gone.
    if (rule->holds() && QApplication::activePopupWidget())
        return std::nullopt;
    if (rule->holds()) {
        // What is typed next reaches a control in sight (or the card's part the rule names, which
        // keeps the keys while its card is far), and one the walk never reached with Tab wears no
        // ring.
        QWidget *front = modal() ? modal()->window() : window;
        const QWidget *focused = front->focusWidget();
        if (focused && focused != rule->expected() && !(focused->isVisibleTo(front) && focused->isEnabled()))
            return QStringLiteral("the keys go to %1, out of sight or unusable")
                .arg(QString::fromLatin1(focused->metaObject()->className()));
        if (FocusMark::shows(focused))
            return QStringLiteral("%1 wears a ring no Tab asked for")
                .arg(QString::fromLatin1(focused->metaObject()->className()));
        return std::nullopt;
    }
    // What its window gives the keys to once in front, which the rule compares.
    const QWidget *expected = rule->expected();
    const QWidget *focused = expected ? expected->window()->focusWidget() : QApplication::focusWidget();
    return QStringLiteral("the keyboard belongs to %1, %2 has it (page %4, %5 shown)%3")
        .arg(rule->describe(),
             focused ? QString::fromLatin1(focused->metaObject()->className()) : QStringLiteral("nothing"),
             expected && !expected->isActiveWindow()
                 ? QStringLiteral(" (its window is not in front, %1 is)")
                       .arg(QApplication::activeWindow()
                                ? QString::fromLatin1(QApplication::activeWindow()->metaObject()->className())
                                : QStringLiteral("none"))
                 : QString(),
             QString::number(int(store->page.peek())),
             focused ? (focused->isVisible() ? QStringLiteral("it is") : QStringLiteral("it is not"))
                     : QStringLiteral("nothing"));
}

std::optional<QString> WindowWalk::sheetFault() const
{
    const QWidget *sheet = modal();
    if (m_minimised || !sheet)
        return std::nullopt;
    // A sheet that grew, or whose window moved or shrank, settles inside the screen.
    const QRect area = sheet->screen()->availableGeometry();
    QString fault;
    waitUntil(
        [&] {
            fault.clear();
            for (const QPushButton *button : sheet->findChildren<QPushButton *>()) {
                const QRect at(button->mapToGlobal(QPoint()), button->size());
                if (button->isVisible() && !area.contains(at))
                    fault += QStringLiteral("«%1» of the %2 lies at %3, off the screen %4\n")
                                 .arg(button->text(), QString::fromLatin1(sheet->metaObject()->className()), text(at),
                                      text(area));
            }
            return fault.isEmpty();
        },
        3s);
    return fault.isEmpty() ? std::nullopt : std::optional(fault.trimmed());
}

namespace {

// What a request log gained since `read` bytes of it, up to its last whole line; moves `read` on.
QList<LoggedRequest> loggedSince(const QString &path, qint64 &read)
{
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly) || !log.seek(read))
        return {};
    QByteArray lines = log.readAll();
    lines.truncate(lines.lastIndexOf('\n') + 1);
    read += lines.size();
    return RequestLog::read(QString::fromUtf8(lines));
}

} // namespace

std::optional<QString> WindowWalk::requestsFault()
{
    // Everything the step sent has been answered, a slow answer too, so the logs hold it all.
    waitUntil(
        [] {
            const QList<QNetworkReply *> replies = Endpoint::network().findChildren<QNetworkReply *>();
            return std::ranges::all_of(replies, [](const QNetworkReply *reply) { return reply->isFinished(); });
        },
        10s);
    QStringList faults;
    for (const auto &[log, server] : {std::pair(QStringLiteral("local.log"), std::optional<QUuid>()),
                                      std::pair(QStringLiteral("remote.log"), std::optional(m_remoteID))}) {
        UserEdits edits;
        for (const OpenControl &control : std::as_const(m_controls)) {
            if (control.server != server)
                continue;
            QJsonObject &asked = edits[itemKey(control.subject.list, control.subject.id)];
            for (auto it = control.edits.begin(); it != control.edits.end(); ++it)
                asked.insert(it.key(), it.value());
        }
        const QString path = m_place.filePath(log);
        const QList<LoggedRequest> requests = loggedSince(path, m_logRead[path]);
        const QString name = server ? remoteName : localName;
        for (const QString &fault : requestFaults(requests, edits, m_usedThisStep.contains(server)))
            faults << QStringLiteral("«%1» received %2").arg(name, fault);
    }
    // What closed has sent what it would: it is forgotten, with what the user gave in it.
    m_controls.removeIf([](const OpenControl &control) { return !control.widget || !control.widget->isVisible(); });
    return faults.isEmpty() ? std::nullopt : std::optional(faults.join(u'\n'));
}

namespace {

// Why `item` no longer counts as there for a control that acts on it; nothing when it does.
std::optional<QString> goneFor(const Subject &subject, const std::optional<QJsonObject> &item)
{
    if (!item)
        return QStringLiteral("which the runner no longer holds");
    const bool archived = item->value(QStringLiteral("archived")).toBool();
    if (subject.gone == Subject::Gone::deletedOrArchived && archived)
        return QStringLiteral("which the runner archived");
    if (subject.gone == Subject::Gone::deletedOrBack && !archived)
        return QStringLiteral("which the runner brought back to the board");
    return std::nullopt;
}

std::optional<QJsonObject> itemIn(const QJsonObject &state, const QString &list, const QString &id)
{
    for (const QJsonValue &item : state.value(list).toArray())
        if (item[QStringLiteral("id")].toString() == id)
            return item.toObject();
    return std::nullopt;
}

} // namespace

std::optional<QString> WindowWalk::controlsFault()
{
    const std::optional<RunnerControl> runner = currentRunner();
    const std::optional<QJsonObject> state = runner ? runner->state() : std::nullopt;
    const std::optional<QUuid> server = store->serverID.peek();
    const auto faults = [&] {
        QStringList found;
        for (const OpenControl &control : std::as_const(m_controls)) {
            if (!control.widget || !control.widget->isVisible())
                continue;
            const QString on = QStringLiteral("%1 stays open on «%2» (%3)")
                                   .arg(control.what, control.subject.name, control.subject.id);
            if (control.server != server)
                found << on + QStringLiteral(", which it opened on another runner");
            else if (state)
                if (const std::optional<QString> gone = goneFor(
                        control.subject, itemIn(*state, control.subject.list, control.subject.id)))
                    found << on + u' ' + *gone;
        }
        // A sheet that starts an agent shows as chosen only what the runner holds.
        if (const auto *sheet = window->findChild<NewAgentSheet *>(); sheet && sheet->isVisible() && state) {
            const QString project = sheet->model().projectID();
            const QString account = sheet->model().accountID();
            if (!project.isEmpty() && !itemIn(*state, QStringLiteral("projects"), project))
                found << QStringLiteral("the new-agent sheet shows as chosen the project %1, which the runner no "
                                        "longer holds")
                             .arg(project);
            if (!account.isEmpty() && !itemIn(*state, QStringLiteral("accounts"), account))
                found << QStringLiteral("the new-agent sheet shows as chosen the account %1, which the runner no "
                                        "longer holds")
                             .arg(account);
        }
        return found;
    };
    // A control closes as the window takes the runner's change, which may take it a moment.
    QStringList found;
    waitUntil([&] { return (found = faults()).isEmpty(); }, 2s);
    return found.isEmpty() ? std::nullopt : std::optional(found.join(u'\n'));
}

std::optional<QString> WindowWalk::scrollFault()
{
    const std::optional<int> before = std::exchange(m_keptScroll, std::nullopt);
    const auto *page = window->findChild<RoutinesPage *>();
    if (!before || m_minimised || !page || !page->isVisible())
        return std::nullopt;
    const int now = page->verticalScrollBar()->value();
    if (now == *before)
        return std::nullopt;
    return QStringLiteral("«Programadas» scrolled from %1 to %2 as the runner changed a routine it lists")
        .arg(*before)
        .arg(now);
}

} // namespace corvane::test
