/*
 * Draws the conversations page and keeps it in step with the store. What the list shows is derived
 * on demand by shown() from the sessions read by m_list, the query in m_query and the snapshot's
 * projects; nothing caches the result. Search, filter and project changes edit m_query and go
 * through restartList(), while a pick only re-marks rows and redraws the preview. Changes in the
 * store arrive through m_tracker, whose update compares them with m_built to choose between a full
 * rebuild and the preview alone. rebuildList() ends in rebuildPreview(), so the right column
 * follows the list.
 */
#include "sessions/SessionsPage.h"

#include "link/Names.h"

#include "mascot/ZozevView.h"
#include "sessions/Fact.h"
#include "sessions/ProjectChip.h"
#include "sessions/SessionRow.h"
#include "store/Store.h"
#include "ui/ChipRow.h"
#include "ui/ClearLayout.h"
#include "ui/Icons.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/PillPicker.h"
#include "ui/ProviderLogo.h"
#include "ui/SearchField.h"
#include "ui/StatusChip.h"
#include "ui/Theme.h"
#include "ui/TimeAgo.h"
#include "ui/ToneLabel.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimeZone>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace corvane {

namespace {

// Fixed, so the page's minimum width of 820 leaves the list at least 820 - 340 = 480 pixels.
constexpr int kPreviewWidth = 340;
// Rows built at a time: the list builds more as it is scrolled to its end.
constexpr int kRowsAtOnce = 100;
// Shared by the preview's header and its actions, so their texts line up on both sides of the rule
// between them.
constexpr int kPreviewInset = 18;

// A plain area on one of the page's greys, with a hairline along one edge; both are
// resolved at each paint, so they follow the appearance.
class Ground : public QWidget {
public:
    // The edge that gets the hairline: left for the preview pane, top for its actions.
    enum class Rule { none, left, top };
    Ground(std::optional<AdaptiveColor> fill, Rule rule) : m_fill(std::move(fill)), m_rule(rule) {}

protected:
    // The fill goes first and the hairline over it; the other way round the fill would cover the
    // line.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (m_fill)
            painter.fillRect(rect(), m_fill->resolve(this));
        const QColor line = BUI::line.resolve(this);
        if (m_rule == Rule::left)
            painter.fillRect(QRect(0, 0, 1, height()), line);
        else if (m_rule == Rule::top)
            painter.fillRect(QRect(0, 0, width(), 1), line);
    }

private:
    // With no value nothing is filled, and the parent's colour stays visible behind the hairline.
    std::optional<AdaptiveColor> m_fill;
    Rule m_rule;
};

// A scroll area that shows the page's ground through it.
QScrollArea *clearScroll(Qt::ScrollBarPolicy across, Qt::ScrollBarPolicy down)
{
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so with the horizontal bar off the rows have to fit
    // or wrap.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(across);
    area->setVerticalScrollBarPolicy(down);
    area->setAutoFillBackground(false);
    // The viewport is a widget of its own with its own background, so turning off the area's alone
    // would not let the page show through.
    area->viewport()->setAutoFillBackground(false);
    return area;
}

// Puts `content` in `area`; the old content goes later, since a press on one of its rows or
// chips may be what is rebuilding it.
void replaceContent(QScrollArea *area, QWidget *content)
{
    // takeWidget() hands the old content over to this function, which then has to delete it.
    // Calling setWidget() straight away would make the area delete it at once, in the middle of
    // the click being handled.
    if (QWidget *old = area->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    area->setWidget(content);
    // Has to come after setWidget(), which turns the content's background filling on.
    content->setAutoFillBackground(false);
}

// Lets a button stretch across its column or share a line evenly; returns the button so that the
// call can wrap its construction.
PillButton *wide(PillButton *button)
{
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace

// Builds the tools, the list area and the preview pane, and only then starts the tracker: its
// update rebuilds chips, rows and preview, and needs the widgets that hold them.
SessionsPage::SessionsPage(Store &store, QWidget *parent) : QWidget(parent), m_store(store), m_rowLimit(kRowsAtOnce)
{
    setAccessibleName(tr("Conversaciones"));
    setMinimumSize(820, 560);
    auto *frame = new QHBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addLayout(buildTools());
    m_listArea = clearScroll(Qt::ScrollBarAlwaysOff, Qt::ScrollBarAsNeeded);
    // Asks for more rows once the view is within one page of the end. With a maximum of 3000 and a
    // page step of 600, that is from 2400 on.
    connect(m_listArea->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        const QScrollBar *bar = m_listArea->verticalScrollBar();
        if (!m_moreRows || value < bar->maximum() - bar->pageStep())
            return;
        // Cleared at once, so the further scroll steps that come before the queued rebuild don't
        // raise the limit again. rebuildList() sets it anew if conversations still wait beyond the
        // new limit.
        m_moreRows = false;
        m_rowLimit += kRowsAtOnce;
        // After the scroll that asked for them, not inside it.
        QMetaObject::invokeMethod(
            this, [this] { rebuildList(); }, Qt::QueuedConnection);
    });
    left->addWidget(m_listArea, 1);
    frame->addLayout(left, 1);

    m_previewPane = new Ground(BUI::rail, Ground::Rule::left);
    m_previewPane->setFixedWidth(kPreviewWidth);
    m_preview = new QVBoxLayout(m_previewPane);
    m_preview->setContentsMargins(1, 0, 0, 0); // the rule stays clear
    m_preview->setSpacing(0);
    frame->addWidget(m_previewPane);

    m_tracker.setUpdate([this] {
        // The list is read again whenever the runner changes.
        const std::optional<Endpoint> endpoint = m_store.endpoint.get();
        // The endpoint is noted even while the page is hidden, but the list is then not read:
        // showEvent() reads it when the page appears. Comparing with m_readFrom keeps other store
        // changes from reading the list again.
        if (endpoint != m_readFrom) {
            m_readFrom = endpoint;
            if (endpoint && isVisible())
                m_list.load(*endpoint);
        }
        // Rows are rebuilt only when what they show changes: a snapshot that leaves the projects
        // as they were (most of them: an agent's step, a status) redraws the preview alone, so
        // a long list costs nothing and the row under the pointer keeps its fill.
        const Built now{m_list.sessions.get(), m_list.problem.get(), m_store.snapshot.get().projects};
        // Has to be compared before rebuildList(), which replaces m_built with the new state and
        // would hide the change of projects from this test.
        if (!m_built || now.projects != m_built->projects)
            rebuildChips();
        // An empty m_built differs from any value, so the first update takes this branch. Both
        // branches leave a fresh preview, since rebuildList() redraws it as its last step.
        if (now != m_built)
            rebuildList();
        else
            rebuildPreview();
    });
    // Starts last, when everything the update touches has been made.
    m_tracker.track();
}

// Creates the search field, the filter and an empty chip area; the chips themselves come from
// rebuildChips(). The layout is returned without a parent, for the constructor to place.
QLayout *SessionsPage::buildTools()
{
    auto *tools = new QVBoxLayout;
    tools->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::md);
    tools->setSpacing(Space::mdPlus);
    auto *first = new QHBoxLayout;
    first->setSpacing(Space::md);
    m_search = new SearchField(tr("Busca en tus conversaciones"), {});
    // textChanged also fires for changes made in code, so the clear() in hideEvent() empties
    // m_query.text through here as well.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query.text = text;
        restartList();
    });
    first->addWidget(m_search, 1);
    // Each option carries its SessionFilter as an int, which is cast back when it is activated;
    // the two casts have to stay a pair.
    m_filter = new PillPicker({{int(SessionFilter::all), tr("Todas")},
                               {int(SessionFilter::open), tr("Abiertas")},
                               {int(SessionFilter::claude), tr("Claude")},
                               {int(SessionFilter::codex), tr("Codex")}});
    m_filter->setSelection(int(SessionFilter::all));
    // Goes through setFilter(), as a caller from outside does, so the query and the highlighted
    // option can't drift apart.
    connect(m_filter, &PillPicker::activated, this,
            [this](const QVariant &value) { setFilter(SessionFilter(value.toInt())); });
    first->addWidget(m_filter);
    auto *refresh = new PillButton({}, PillButton::Kind::soft);
    refresh->setSymbol(QStringLiteral("arrow.clockwise"));
    refresh->setToolTip(tr("Volver a leer las conversaciones"));
    refresh->setAccessibleName(tr("Volver a leer las conversaciones"));
    connect(refresh, &QPushButton::clicked, this, &SessionsPage::reload);
    first->addWidget(refresh);
    tools->addLayout(first);

    // The project chips take as many lines as they need, so every project is in reach: a row
    // that scrolled sideways would hide some without a way to them but a trackpad's.
    m_chipArea = new QWidget;
    // Holds one content widget at a time, which rebuildChips() swaps for a new one.
    auto *chipLines = new QVBoxLayout(m_chipArea);
    chipLines->setContentsMargins(0, 0, 0, 0);
    tools->addWidget(m_chipArea);
    return tools;
}

void SessionsPage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The list area fills no background of its own, so this colour is also what lies behind the
    // rows.
    painter.fillRect(rect(), BUI::window.resolve(this));
}

// The page keeps nothing between its appearances: each starts on the board's project with no
// search, every kind and nothing picked, and reads the list anew. A window that the desktop
// minimises and brings back (a spontaneous hide and show) has not left the page.
void SessionsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // Also brings the list back to its top and its first rows, through restartList(). The board's
    // filter is copied here once; a chip pressed later changes only this page's query.
    setProject(m_store.projectFilter.peek());
    reload();
}

void SessionsPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    m_list.forget();
    m_picked.reset();
    // The project is left alone here because showEvent() sets it on the next appearance.
    m_query.filter = SessionFilter::all;
    // Set directly and not with setFilter(), which would rebuild the list of a page that is going
    // away.
    m_filter->setSelection(int(SessionFilter::all));
    // When there was text, this empties m_query.text through textChanged; when there was none, no
    // signal comes and there is nothing to reset.
    m_search->clear();
}

void SessionsPage::reload()
{
    // With no endpoint nothing is read; the tracker's update loads the list once one appears while
    // the page is visible.
    if (const std::optional<Endpoint> endpoint = m_store.endpoint.peek())
        m_list.load(*endpoint);
}

void SessionsPage::setFilter(SessionFilter filter)
{
    m_query.filter = filter;
    m_filter->setSelection(int(filter));
    restartList();
}

void SessionsPage::setProject(std::optional<QString> project)
{
    // No value stands for all projects. The parameter is taken by value, so it doesn't depend on
    // the chip whose click passed it and which the next line replaces.
    m_query.project = std::move(project);
    // A chip is told at construction whether it is the selected one, so a new project means new
    // chips.
    rebuildChips();
    restartList();
}

// For changes that make a different list, after which the old position and the extra rows mean
// nothing. The pick is kept: if the query hides it and later shows it again, it is chosen again.
void SessionsPage::restartList()
{
    m_rowLimit = kRowsAtOnce;
    // Has to come before rebuildList(), which reads the scroll position and restores it on the new
    // content.
    m_listArea->verticalScrollBar()->setValue(0);
    rebuildList();
}

// Doesn't rebuild the list, so the row being clicked stays alive and in place. The id isn't
// checked here; chosen() falls back to the first conversation shown if it isn't in the list.
void SessionsPage::pick(const QString &id)
{
    m_picked = id;
    markChosen();
    rebuildPreview();
}

void SessionsPage::markChosen()
{
    const QList<PastSession> list = shown();
    // The picked row while it is shown; with nothing picked, the first one.
    const std::optional<QString> chosenID = m_picked ? m_picked
        : list.isEmpty()                             ? std::nullopt
                                                     : std::optional(list.first().id);
    // Touches only the rows built so far; those added later get their mark in rebuildList(). With
    // an empty list chosenID has no value and equals no row's id.
    for (SessionRow *row : rows())
        row->setChosen(row->session().id == chosenID);
}

// Worked out anew at each call, so the marks, the preview and the rows agree on the query of the
// moment. Before the first read there are no sessions, and this gives an empty list.
QList<PastSession> SessionsPage::shown() const
{
    return shownSessions(m_list.sessions.peek().value_or(QList<PastSession>()), m_query,
                         m_store.snapshot.peek().projects);
}

// Returns a copy, so the caller may keep it across a rebuild. With a, b and c shown and b picked
// it gives b; if a filter then leaves a and c, it gives a, while m_picked still holds b.
std::optional<PastSession> SessionsPage::chosen() const
{
    const QList<PastSession> list = shown();
    if (m_picked) {
        for (const PastSession &session : list) {
            if (session.id == *m_picked)
                return session;
        }
    }
    return list.isEmpty() ? std::nullopt : std::optional(list.first());
}

// Looks only in the area's current content, so rows put away by replaceContent() and waiting for
// deletion are left out. It gives the rows built so far, which can be fewer than the conversations
// shown.
QList<SessionRow *> SessionsPage::rows() const
{
    QWidget *content = m_listArea->widget();
    return content ? content->findChildren<SessionRow *>() : QList<SessionRow *>();
}

QList<ProjectChip *> SessionsPage::chips() const
{
    // Not those of the row a rebuild put away.
    QList<ProjectChip *> shown;
    // A replaced row stays among the children until the event loop deletes it; rebuildChips() has
    // hidden it, and that tells its chips from the current ones.
    for (ProjectChip *chip : m_chipArea->findChildren<ProjectChip *>())
        if (!chip->parentWidget()->isHidden())
            shown << chip;
    return shown;
}

void SessionsPage::rebuildChips()
{
    auto *content = new QWidget;
    auto *row = new ChipRowLayout(content, Space::sm);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::sm);
    const auto chip = [&](const QString &title, const std::optional<Project> &project) {
        const std::optional<QString> id = project ? std::optional(project->id) : std::nullopt;
        auto *button = new ProjectChip(m_store, title, project, m_query.project == id);
        // The id is captured by value, since the click comes long after this function's locals are
        // gone.
        connect(button, &QAbstractButton::clicked, this, [this, id] { setProject(id); });
        row->addLeading(button);
    };
    chip(tr("Todos"), std::nullopt);
    for (const Project &project : m_store.snapshot.peek().projects)
        chip(project.name, project);
    // The old row goes later, since a press on one of its chips may be what is rebuilding it.
    for (QWidget *old : m_chipArea->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
    }
    // Added only after the loop, which hides and deletes each direct child of the area and would
    // take the new content with it.
    m_chipArea->layout()->addWidget(content);
}

// Fills a new content widget apart from the visible one and swaps it in at the end, then redraws
// the preview.
void SessionsPage::rebuildList()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(Space::md, 0, Space::md, Space::lg);
    column->setSpacing(1);
    const std::optional<QList<PastSession>> &sessions = m_list.sessions.peek();
    // Recorded here and not in the tracker's update, so rebuilds that come from a search or a
    // filter count too, and an update that brings the same data redraws the preview alone.
    m_built = Built{sessions, m_list.problem.peek(), m_store.snapshot.peek().projects};
    m_moreRows = false;
    const QList<PastSession> list = shown();
    // Centres a mascot and a text across the column, a third of the way down the spare height:
    // stretches of 1 above and 2 below split 300 spare pixels into 100 and 200. A title without a
    // hint takes the softer tone itself; with one, the hint takes it and the title stands out.
    const auto emptyState = [&](ZozevMood mood, const QString &title, qreal titleSize, QFont::Weight weight,
                                const QString &hint) {
        column->addStretch(1);
        auto *mascot = new ZozevView(72, mood);
        mascot->setQuiet(true);
        column->addWidget(mascot, 0, Qt::AlignHCenter);
        column->addSpacing(Space::mdPlus - 1);
        auto *words = new ToneLabel(title, titleSize, weight,
                                    hint.isEmpty() ? BUI::text2 : std::optional<AdaptiveColor>());
        words->setWordWrap(true);
        words->setAlignment(Qt::AlignHCenter);
        column->addWidget(words);
        if (!hint.isEmpty()) {
            column->addSpacing(Space::mdPlus - 1);
            auto *more = new ToneLabel(hint, TextSize::body, QFont::Normal, BUI::text2);
            more->setWordWrap(true);
            more->setAlignment(Qt::AlignHCenter);
            column->addWidget(more);
        }
        column->addStretch(2);
    };
    // No sessions means that nothing has been read yet or that reading failed, and the problem
    // tells which. Once there are sessions a problem isn't shown here, and the rows stay.
    if (!sessions) {
        const std::optional<QString> &problem = m_list.problem.peek();
        emptyState(problem ? ZozevMood::stopped : ZozevMood::working,
                   problem.value_or(tr("Leyendo tus conversaciones…")), TextSize::body, QFont::Normal, {});
    } else if (list.isEmpty()) {
        // The list after the query is empty; whether the unfiltered one is empty too decides
        // between "no conversations yet" and "no match".
        emptyState(ZozevMood::stopped,
                   sessions->isEmpty() ? tr("Todavía no hay conversaciones en tus proyectos.")
                                       : tr("Nada coincide con tu búsqueda."),
                   TextSize::emphasis, QFont::Medium,
                   tr("Aquí aparecen las de Corvane, VS Code y la terminal, de Claude Code y de Codex."));
    } else {
        const Snapshot &snapshot = m_store.snapshot.peek();
        // One moment for the grouping and for each row, so a rebuild around midnight can't put a
        // row under one day and time it by another.
        const QDateTime now = QDateTime::currentDateTime();
        // The picked row while it is shown; with nothing picked, the first one.
        const QString chosenID = m_picked.value_or(list.first().id);
        // Rows are built as they are scrolled to: a list of thousands stays quick to draw again.
        int left = m_rowLimit;
        // `left` counts rows, not day titles. With a limit of 100 and days of 60, 50 and 10
        // conversations, the first day is whole, the second stops after 40 and the third gets no
        // title. With days of 60 and 40 the loop ends by itself and m_moreRows stays false, so
        // scrolling asks for nothing more.
        for (const DayGroup &group : dayGroups(list, now)) {
            // Tested before the title is made, so no day heading is left without rows under it.
            if (left == 0) {
                m_moreRows = true;
                break;
            }
            auto *title = new ToneLabel(group.title.toUpper(), TextSize::micro, QFont::Medium, BUI::text3);
            QFont spaced = title->font();
            spaced.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
            title->setFont(spaced);
            title->setContentsMargins(Space::mdPlus, Space::lgPlus, Space::mdPlus, Space::sm);
            column->addWidget(title);
            for (const PastSession &session : group.sessions) {
                if (left == 0) {
                    m_moreRows = true;
                    break;
                }
                --left;
                auto *row = new SessionRow(m_store, session, snapshot.findProject(session.projectId),
                                           session.id == chosenID, now);
                // Captures a copy of the id, because the session belongs to the groups made for
                // this loop.
                connect(row, &QAbstractButton::clicked, this, [this, id = session.id] { pick(id); });
                column->addWidget(row);
            }
        }
        // Takes the spare height, so a short list stays packed at the top.
        column->addStretch(1);
    }
    // The list is drawn again on every pick and every snapshot: it stays where it was scrolled.
    const int scrolled = m_listArea->verticalScrollBar()->value();
    replaceContent(m_listArea, content);
    // The scroll bar clamps the value to its range, so after a shorter list the old position can't
    // point beyond the end.
    m_listArea->verticalScrollBar()->setValue(scrolled);
    rebuildPreview();
}

// Empties the pane and builds it again for the conversation chosen() gives. With none, the pane
// keeps its place and width but stays blank.
void SessionsPage::rebuildPreview()
{
    clearLayout(m_preview);
    const std::optional<PastSession> session = chosen();
    if (!session)
        return;
    const Snapshot &snapshot = m_store.snapshot.peek();
    // The agent that has the conversation open, or null. An agentId that the snapshot doesn't know
    // counts as not open. This one pointer decides the status chip, the last fact, the note and
    // which buttons appear.
    const Agent *holder = session->agentId ? snapshot.findAgent(*session->agentId) : nullptr;
    const Project *project = snapshot.findProject(session->projectId);

    auto *header = new QWidget;
    auto *top = new QVBoxLayout(header);
    top->setContentsMargins(kPreviewInset, kPreviewInset, kPreviewInset, kPreviewInset);
    top->setSpacing(Space::lg);
    auto *marks = new QHBoxLayout;
    marks->setSpacing(Space::md);
    marks->addWidget(new KindMark(session->kind, 26));
    marks->addWidget(new StatusChip(holder ? tr("Abierta ahora") : tr("Guardada"),
                                    holder ? StatusChip::Tone::ok : StatusChip::Tone::plain));
    marks->addStretch(1);
    top->addLayout(marks);
    auto *title = new ToneLabel(Names::inLine(session->title), TextSize::title, QFont::DemiBold);
    title->setWordWrap(true);
    top->addWidget(title);

    // Stays when the conversation's account matches none in the snapshot.
    QString account = tr("Predeterminada");
    for (const Account &candidate : snapshot.accounts) {
        if (session->accountId == candidate.id)
            account = Names::inLine(candidate.label);
    }
    // updatedAt is in seconds and may carry a fraction, so it is multiplied before the cast:
    // 1700000000.25 becomes 1700000000250 ms, where casting first would drop the quarter second.
    const QDateTime lastTime = QDateTime::fromMSecsSinceEpoch(qint64(session->updatedAt * 1000));
    // Captures the time by value, since the fact keeps calling this function after
    // rebuildPreview() has returned.
    const auto ago = [lastTime] { return spanishAgo(lastTime, QDateTime::currentDateTime()); };
    struct Shown {
        QString label, value;
        std::function<QString()> moving; // a value that moves with the time
    };
    // A project that the snapshot doesn't know is shown by its id. Only "Última vez" has a moving
    // function; its first text comes from the same function, so the two can't differ in wording.
    const QList<Shown> facts{
        {tr("Proyecto"), Names::inLine(project ? project->name : session->projectId), {}},
        {tr("CLI"), session->kind == Agent::Kind::codex ? tr("Codex") : tr("Claude Code"), {}},
        {tr("Mensajes"), QString::number(session->prompts), {}},
        {tr("Última vez"), ago(), ago},
        {tr("Cuenta"), account, {}},
        {tr("Abierta en"), holder ? Names::inLine(holder->name) : tr("Ningún agente"), {}},
    };
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(Space::sm);
    grid->setVerticalSpacing(Space::sm);
    for (qsizetype i = 0; i < facts.size(); ++i) {
        auto *fact = new Fact(facts[i].label, facts[i].value);
        if (facts[i].moving)
            fact->follow(facts[i].moving);
        // Fills two columns row by row: the fact at index 3 goes to row 1, column 1, and six facts
        // take three rows.
        grid->addWidget(fact, int(i / 2), int(i % 2));
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    top->addLayout(grid);
    if (const std::optional<QString> origin = session->origin()) {
        auto *started = new QHBoxLayout;
        started->setSpacing(Space::sm);
        auto *symbol = new QLabel;
        // A pixmap has its colour baked in, so the tone is resolved here. It is resolved against
        // the pane because the label has no parent yet.
        symbol->setPixmap(Icons::pixmap(QStringLiteral("arrow.down.left.circle"), TextSize::small,
                                        BUI::text2.resolve(m_previewPane), devicePixelRatioF()));
        started->addWidget(symbol);
        started->addWidget(
            new ToneLabel(tr("Empezada en %1").arg(*origin), TextSize::small, QFont::Normal, BUI::text2));
        started->addStretch(1);
        top->addLayout(started);
    }
    m_preview->addWidget(header);
    // Pushes the actions to the bottom of the pane.
    m_preview->addStretch(1);

    auto *actions = new Ground(std::nullopt, Ground::Rule::top);
    auto *column = new QVBoxLayout(actions);
    column->setContentsMargins(kPreviewInset, kPreviewInset, kPreviewInset, kPreviewInset);
    column->setSpacing(Space::md);
    auto *note = new ToneLabel(holder ? tr("Ya está abierta en una tarjeta. Ve a ella para seguir.")
                                      : tr("Al reanudarla, un agente nuevo la retoma con toda su conversación."),
                               TextSize::small, QFont::Normal, BUI::text2);
    note->setWordWrap(true);
    column->addWidget(note);
    // Placed before its buttons are made, so the early return for an open conversation leaves a
    // complete column.
    m_preview->addWidget(actions);
    if (holder) {
        auto *go = wide(
            new PillButton(tr("Ir a la tarjeta de %1").arg(Names::inLine(holder->name)), PillButton::Kind::primary));
        // Copies the agent's id: `holder` points into the snapshot, which may have been replaced
        // by the time of the click.
        connect(go, &QPushButton::clicked, this, [this, id = holder->id] {
            m_store.bringUpMainWindow();
            m_store.setPage(Page::board);
            m_store.focus(id);
        });
        column->addWidget(go);
        return;
    }
    auto *here = wide(new PillButton(tr("Retomar aquí"), PillButton::Kind::primary));
    // Captures a copy of the whole conversation, so the button resumes the one it was drawn for,
    // whatever is chosen later.
    connect(here, &QPushButton::clicked, this, [this, s = *session] { resume(s, false); });
    column->addWidget(here);
    auto *more = new QHBoxLayout;
    more->setSpacing(Space::sm);
    auto *isolated = wide(new PillButton(tr("En copia aislada"), PillButton::Kind::outline));
    // Offered only for a project that uses git; a project missing from the snapshot disables it
    // too.
    isolated->setEnabled(project && project->isGit);
    connect(isolated, &QPushButton::clicked, this, [this, s = *session] { resume(s, true); });
    auto *copy = wide(new PillButton(tr("Copiar ID"), PillButton::Kind::outline));
    connect(copy, &QPushButton::clicked, this, [id = session->id] { QGuiApplication::clipboard()->setText(id); });
    more->addWidget(isolated, 1);
    more->addWidget(copy, 1);
    column->addLayout(more);
}

void SessionsPage::resume(const PastSession &session, bool isolated)
{
    m_store.create(resumeBody(session, isolated));
    m_store.bringUpMainWindow();
    m_store.setPage(Page::board);
    // The timer is tied to the page, so it doesn't fire if the page is destroyed within the two
    // seconds.
    QTimer::singleShot(2000, this, &SessionsPage::reload);
}

} // namespace corvane
