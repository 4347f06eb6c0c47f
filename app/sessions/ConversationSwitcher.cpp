/*
 * Shows one agent's conversations in a popup and opens that popup when the store asks. The panel's
 * constructor builds the fixed parts and starts one read; the read's end, a new query or an arrow
 * key then leads to rebuildList(), which makes the list afresh from message() or shown(). The lit
 * row is an index into shown(), so whatever changes the rows must keep the two in step. Choices
 * close the panel first and act afterwards. SwitcherHost follows the store's request, and the
 * panel's destruction is what tells it to clear that request.
 */
#include "sessions/ConversationSwitcher.h"

#include "link/Guarded.h"
#include "link/RunnerError.h"
#include "store/Held.h"
#include "store/Store.h"
#include "ui/ClearLayout.h"
#include "ui/ClosesWithSubject.h"
#include "ui/CutLabel.h"
#include "ui/FittedHint.h"
#include "ui/HandCursor.h"
#include "ui/HoverFill.h"
#include "ui/Icons.h"
#include "ui/Keys.h"
#include "ui/Labels.h"
#include "ui/Look.h"
#include "ui/Painting.h"
#include "ui/PopupPlacement.h"
#include "ui/SearchField.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QDateTime>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace corvane {

namespace {

// How long ago, on a small rounded chip: 18 high, 6 of room on either side.
class TimeChip final : public ToneLabel {
public:
    TimeChip(const QString &ago, bool onFill)
        : ToneLabel(ago, TextSize::small, QFont::Normal, BUI::text2), m_onFill(onFill)
    {
        setObjectName(QStringLiteral("timeChip"));
        setFixedHeight(18);
        setContentsMargins(6, 0, 6, 0);
        setAlignment(Qt::AlignCenter);
        // Stays as wide as its text asks, leaving the rest of the row to the title.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // On a highlighted row, which has the chip's own fill, a shade deeper so it still shows.
        painter.fillPath(Painting::rounded(QRectF(rect()), 6), (m_onFill ? BUI::soft : BUI::group).resolve(this));
        // Ended before the base class paints the text, since a widget takes one active painter at
        // a time.
        painter.end();
        ToneLabel::paintEvent(event);
    }

private:
    bool m_onFill;
};

// A command or conversation row: symbol, title, and a trailing hint or the time on its chip. It
// draws no button of its own, only a rounded fill: while the pointer is over it and it can be
// used, and always on the highlighted or current conversation. One that cannot be used is faint.
class SwitcherRow final : public QPushButton {
public:
    struct Symbol {
        QString name;
        qreal size;
        std::optional<AdaptiveColor> color; // none: the text's own
    };

    // `strong` sets the title in a heavier weight and `filled` keeps the fill on without the
    // pointer. The icon is drawn once, here, with the colour and pixel ratio of this moment.
    SwitcherRow(const Symbol &symbol, const QString &title, int height, bool strong, bool filled)
        : m_fill(new HoverFill(
            this, [](const QRectF &box) { return Painting::rounded(box, Radius::control); },
            filled ? std::optional(BUI::group) : std::nullopt, BUI::group))
    {
        setFixedHeight(height);
        setAccessibleName(title);
        HandCursor::install(this);
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(Space::md, 0, Space::md, 0);
        m_row->setSpacing(Space::md);
        auto *icon = new QLabel;
        const QColor ink = symbol.color ? symbol.color->resolve(this) : palette().color(QPalette::WindowText);
        icon->setPixmap(Icons::pixmap(symbol.name, symbol.size, ink, devicePixelRatioF()));
        icon->setFixedWidth(18);
        icon->setAlignment(Qt::AlignCenter);
        m_row->addWidget(icon);
        // The stretch of 1 gives the title all the spare width, which pushes whatever trail() adds
        // to the far end.
        m_row->addWidget(new CutLabel(title, TextSize::body, strong ? QFont::DemiBold : QFont::Medium), 1);
    }

    // Puts `widget` at the trailing end.
    void trail(QWidget *widget) { m_row->addWidget(widget); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!isEnabled())
            return;
        QPainter painter(this);
        m_fill->paint(painter);
    }

    void changeEvent(QEvent *event) override
    {
        // By the time this event arrives isEnabled() already gives the new state.
        if (event->type() == QEvent::EnabledChange) {
            if (isEnabled()) {
                // Setting null also deletes the effect set before, as the widget owns it.
                setGraphicsEffect(nullptr);
            } else {
                // An effect rather than a fainter painter, because the icon and labels are child
                // widgets that paint themselves and must fade with the row.
                auto *faint = new QGraphicsOpacityEffect;
                faint->setOpacity(0.45);
                setGraphicsEffect(faint);
            }
        }
        QPushButton::changeEvent(event);
    }

private:
    HoverFill *m_fill;
    QHBoxLayout *m_row = nullptr;
};

// A hairline with room above and below.
QWidget *divider()
{
    auto *room = new QWidget;
    auto *layout = new QVBoxLayout(room);
    // With the line this asks for 7 of height: 3 above, 1 of line, 3 below.
    layout->setContentsMargins(0, 3, 0, 3);
    auto *line = new QWidget;
    line->setFixedHeight(1);
    // A plain widget paints no ground unless told to; with this it fills itself from the palette's
    // Window colour set below.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, BUI::line.resolve(line));
    line->setPalette(palette);
    layout->addWidget(line);
    return room;
}

} // namespace

ConversationSwitcher::ConversationSwitcher(Store &store, SwitcherRequest request, QWidget *parent)
    : QWidget(parent, Qt::Popup), m_store(store), m_request(std::move(request))
{
    // close() therefore also destroys the panel, and that destruction is the signal SwitcherHost
    // waits for.
    setAttribute(Qt::WA_DeleteOnClose);
    // It lists one agent's conversations: it goes with the agent.
    ClosesWithSubject::install(this, [agent = Held<Agent>(m_store, m_request.agentID)] { return bool(agent); });
    setFixedWidth(340);
    // `agent` and `snapshot` point into the store's own data and are used only while the
    // constructor runs; what is needed later is copied.
    const Snapshot &snapshot = m_store.snapshot.peek();
    const Agent *agent = snapshot.findAgent(m_request.agentID);
    // Set once: the checkmark stays on the conversation that was current at opening, even if the
    // agent moves to another.
    m_current = agent ? agent->sessionId : std::nullopt;
    QString projectName;
    if (agent) {
        for (const Project &project : snapshot.projects) {
            if (project.id == agent->projectId)
                projectName = project.name;
        }
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Space::md, Space::md, Space::md, Space::md);
    column->setSpacing(Space::xxs);
    m_search = new SearchField(projectName.isEmpty() ? tr("Buscar en las conversaciones")
                                                     : tr("Buscar en las conversaciones de %1").arg(projectName),
                               {.height = 30,
                                .textSize = TextSize::body,
                                .well = BUI::group,
                                .glass = BUI::text3,
                                .sidePadding = Space::mdPlus});
    // The hint names the project whole, smaller where it must.
    new FittedHint(m_search, TextSize::body);
    // Focus stays in the field while the list is used, so the arrow keys are caught on their way
    // to it.
    m_search->installEventFilter(this);
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        // The old index means nothing among the new matches; back at the top, Enter picks the
        // first one.
        m_lit = 0;
        rebuildList();
    });
    connect(m_search, &QLineEdit::returnPressed, this, &ConversationSwitcher::pickLit);
    column->addWidget(m_search);
    column->addSpacing(Space::xs);

    // The hint on the row and the shortcut both come from this one sequence, so they cannot
    // disagree.
    const QKeySequence newKeys(Qt::CTRL | Qt::ALT | Qt::Key_N);
    const auto command = [](const QString &symbol, const QString &title) {
        return new SwitcherRow({symbol, TextSize::body, BUI::text2}, title, 30, false, false);
    };
    SwitcherRow *startNew = command(QStringLiteral("square.and.pencil"), tr("Nueva conversación"));
    startNew->trail(new ToneLabel(keysText(newKeys), TextSize::small, QFont::Normal, BUI::text3));
    startNew->setEnabled(m_request.canStartNew);
    const auto begin = [this] {
        // Disabling the row stops clicks only. The shortcut belongs to the panel and still fires,
        // so the permission is tested here too.
        if (m_request.canStartNew)
            closeThen(m_request.startNew);
    };
    connect(startNew, &QPushButton::clicked, this, begin);
    auto *shortcut = new QShortcut(newKeys, this);
    connect(shortcut, &QShortcut::activated, this, begin);
    column->addWidget(startNew);
    column->addWidget(divider());
    auto *recent = new ToneLabel(tr("Recientes"), TextSize::small, QFont::Medium, BUI::text2);
    recent->setContentsMargins(Space::md, Space::xxs, Space::md, 0);
    column->addWidget(recent);
    // A lasting slot in the column: rebuildList() replaces what is inside it and leaves the parts
    // around it alone.
    m_listBox = new QWidget;
    new QVBoxLayout(m_listBox);
    m_listBox->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_listBox);
    column->addWidget(divider());
    SwitcherRow *all = command(QStringLiteral("clock.arrow.circlepath"), tr("Todas las conversaciones…"));
    // Captures the store itself rather than the panel, since the action runs after the panel has
    // closed.
    connect(all, &QPushButton::clicked, this,
            [this] { closeThen([&store = m_store] { store.setPage(Page::sessions); }); });
    column->addWidget(all);

    // Nothing is read yet, so this puts the reading message in the list's place. It also sizes the
    // panel, which place() needs to fit it on the screen.
    rebuildList();
    place();
    m_search->setFocus();
    // Comes last because the coroutine starts running at once and ends in rebuildList(), which
    // needs the widgets made above.
    if (const std::optional<Endpoint> endpoint = m_store.endpoint.peek())
        load(*endpoint);
    else
        m_problem = tr("No pude leer sus conversaciones.");
}

// Takes the endpoint by value so that it lives in the coroutine across the wait. When it reaches
// the rebuild, either m_sessions or m_problem has been set, and message() chooses by that.
QCoro::Task<> ConversationSwitcher::load(Endpoint runner)
{
    try {
        // Read into a local first: if this throws, m_sessions stays without a value and the
        // problem is shown instead.
        QList<AgentSession> read = co_await guarded(this, AgentSessions::read(std::move(runner), m_request.agentID));
        m_sessions = std::move(read);
    } catch (const OwnerGone &) {
        // Leaves without touching a member or the list, unlike the failure below, which has a
        // panel to show itself in.
        co_return;
    } catch (const std::exception &error) {
        m_problem = userMessage(error);
    }
    rebuildList();
}

// Worked out anew on each call and empty until the read succeeds. rebuildList(), pickLit() and the
// arrow keys all use this same list, which is what makes m_lit point at the same row in each.
QList<AgentSession> ConversationSwitcher::shown() const
{
    return AgentSessions::shown(m_sessions.value_or(QList<AgentSession>()), m_current, m_search->text());
}

// The order of the tests matters: a list not yet read is also an empty one, so reading and failure
// are settled before "nothing found" and "none saved". No value means there are rows to show.
std::optional<QString> ConversationSwitcher::message() const
{
    if (!m_sessions)
        return m_problem.value_or(tr("Leyendo sus conversaciones…"));
    if (!shown().isEmpty())
        return std::nullopt;
    if (!m_search->text().isEmpty())
        return tr("Nada con «%1»").arg(m_search->text());
    return tr("Todavía no tiene conversaciones guardadas.");
}

void ConversationSwitcher::rebuildList()
{
    QLayout *layout = m_listBox->layout();
    // The position has to be read before the layout is cleared. When a message stood here the cast
    // gives null, and the new list starts at the top.
    auto *before = layout->count() ? qobject_cast<QScrollArea *>(layout->itemAt(0)->widget()) : nullptr;
    const int scrolled = before ? before->verticalScrollBar()->value() : 0;
    clearLayout(layout);
    if (const std::optional<QString> text = message()) {
        auto *label = new ToneLabel(*text, TextSize::body, QFont::Normal, BUI::text2);
        label->setContentsMargins(Space::md, Space::md, Space::md, Space::md);
        label->setWordWrap(true);
        layout->addWidget(label);
        // A change of size reaches resizeEvent(), which places the panel again.
        adjustSize();
        return;
    }
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    // Never empty here, because message() returns a text whenever shown() has no rows.
    const QList<AgentSession> list = shown();
    // One reading of the clock for all the rows, in seconds as updatedAt is.
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    SwitcherRow *lit = nullptr;
    for (int i = 0; i < list.size(); ++i) {
        const AgentSession &session = list[i];
        const bool current = session.id == m_current;
        // The lit row and the current one share the same fill; the checkmark and heavier title
        // still tell the current one apart.
        const bool filled = current || i == m_lit;
        auto *row = new SwitcherRow(
            current ? SwitcherRow::Symbol{QStringLiteral("checkmark"), 11, std::nullopt}
                    : SwitcherRow::Symbol{QStringLiteral("bubble.left"), TextSize::small, BUI::text2},
            session.title.isEmpty() ? tr("Conversación sin título") : session.title, 32, current, filled);
        row->setToolTip(Labels::plainTip(session.title));
        // The current conversation reads as the selected one.
        row->setCheckable(current);
        row->setChecked(current);
        row->trail(new TimeChip(AgentSessions::ago(session.updatedAt, now), filled));
        // Copies the id, as the row outlives the local list it comes from.
        connect(row, &QPushButton::clicked, this, [this, id = session.id] { pickThen(id); });
        column->addWidget(row);
        if (i == m_lit)
            lit = row;
    }
    // As tall as its rows up to 300: one row gives 32, nine give 296, and ten would need 329, so
    // they scroll.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(rows);
    // The panel's ground shows through.
    scroll->viewport()->setAutoFillBackground(false);
    rows->setAutoFillBackground(false);
    // Rows are 32 high with 1 between them; a short list makes a short panel.
    scroll->setFixedHeight(std::min(300, int(list.size()) * 33 - 1));
    layout->addWidget(scroll);
    adjustSize();
    // Once laid out, the list is where it was scrolled, moved as little as shows the lit row.
    QMetaObject::invokeMethod(
        scroll,
        [scroll, scrolled, lit] {
            // The call is queued on the scroll area itself, so deleting that area first drops the
            // call, and `lit`, a widget inside it, is still there whenever this runs. The old
            // position goes first; the lit row then corrects it only if it is out of view.
            scroll->verticalScrollBar()->setValue(scrolled);
            if (lit)
                scroll->ensureWidgetVisible(lit, 0, 0);
        },
        Qt::QueuedConnection);
}

void ConversationSwitcher::pickLit()
{
    const QList<AgentSession> list = shown();
    // Before the read ends, or with no match, the list is empty and Enter does nothing.
    if (m_lit < list.size())
        pickThen(list[m_lit].id);
}

void ConversationSwitcher::pickThen(const QString &id)
{
    // Copies both the callback and the id into the action, so neither depends on the panel or the
    // row once it closes. Without a callback a pick only closes the panel.
    if (const std::function<void(const QString &)> pick = m_request.pick)
        closeThen([pick, id] { pick(id); });
    else
        close();
}

void ConversationSwitcher::closeThen(std::function<void()> action)
{
    // The panel goes first, so what the action opens or focuses is not taken back by it.
    close();
    // Calling an empty std::function throws, so a request without an action just closes the panel.
    if (action)
        action();
}

void ConversationSwitcher::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // After the constructor this is the only way to place(), so each change of height is followed
    // by a fresh fit to the screen.
    place();
}

void ConversationSwitcher::place()
{
    // Where the card asked, moved as little as keeps all of it on the screen as its list grows.
    const QScreen *screen = QGuiApplication::screenAt(m_request.anchor);
    // The anchor may lie on no screen; the panel's own is used then, and with none at all the
    // anchor is taken as it is.
    if (!screen)
        screen = this->screen();
    move(screen ? atWithin(m_request.anchor, frameGeometry().size(), screen->availableGeometry()) : m_request.anchor);
}

void ConversationSwitcher::paintEvent(QPaintEvent *)
{
    // A ground of its own, a shade off the grey of its wells, fills and chips so they show.
    QPainter painter(this);
    painter.fillRect(rect(), BUI::raised.resolve(this));
    painter.fillRect(QRect(0, 0, width(), 1), BUI::line.resolve(this));
    painter.fillRect(QRect(0, height() - 1, width(), 1), BUI::line.resolve(this));
    painter.fillRect(QRect(0, 0, 1, height()), BUI::line.resolve(this));
    painter.fillRect(QRect(width() - 1, 0, 1, height()), BUI::line.resolve(this));
}

bool ConversationSwitcher::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const qsizetype count = shown().size();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && count > 0) {
            // Wraps at both ends. With 5 rows, Up from 0 gives (0 + 4) % 5 = 4 and Down from 4
            // gives 0. Up adds count - 1 because the remainder of a negative number is negative in
            // C++. The test for rows above keeps the divisor from being 0.
            m_lit = int((m_lit + (key == Qt::Key_Down ? 1 : count - 1)) % count);
            rebuildList();
            // Handled here, so the key does not reach the search field.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

SwitcherHost::SwitcherHost(Store &store, QWidget *window) : QObject(window), m_store(store), m_window(window)
{
    m_tracker.setUpdate([this] { follow(); });
    m_tracker.track();
}

// Brings the open panel in line with the store's request: no request closes it, a visible panel is
// left as it is, and otherwise a new one is made.
void SwitcherHost::follow()
{
    const std::optional<SwitcherRequest> &request = m_store.switcher.get();
    if (!request) {
        if (m_open)
            m_open->close();
        return;
    }
    if (m_open && m_open->isVisible())
        return;
    m_open = new ConversationSwitcher(m_store, *request, m_window);
    // Copies the callback out of the request, because `request` refers to the store's own value,
    // which may be gone or replaced by the time the panel is destroyed.
    connect(m_open, &QObject::destroyed, this, [this, closed = request->closed] {
        if (closed)
            closed();
        // The request may already be empty, when clearing it is what closed the panel; the store
        // is then not written again.
        if (m_store.switcher.peek())
            m_store.setSwitcher(std::nullopt);
    });
    m_open->show();
}

} // namespace corvane
