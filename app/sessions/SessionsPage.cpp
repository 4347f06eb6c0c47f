#include "sessions/SessionsPage.h"

#include "link/Plural.h"
#include "mascot/ZozevView.h"
#include "sessions/RoutineRules.h"
#include "store/Store.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/Look.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/PillPicker.h"
#include "ui/StatusChip.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

const Project *projectOf(const Snapshot &snapshot, const QString &id)
{
    for (const Project &project : snapshot.projects) {
        if (project.id == id)
            return &project;
    }
    return nullptr;
}

// One conversation in the list: title, project, origin and messages; filled when chosen.
class SessionRow : public HoverButton {
public:
    SessionRow(const PastSession &session, QString projectName, bool chosen, QWidget *parent = nullptr)
        : HoverButton(parent), m_session(session), m_project(std::move(projectName)), m_chosen(chosen)
    {
        setAccessibleName(session.title);
        setToolTip(session.title);
        setFixedHeight(44);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_chosen || hovering())
            painter.fillPath(Painting::rounded(QRectF(rect()), Radius::control),
                             (m_chosen ? BUI::selected : BUI::group).resolve(this));
        const qreal left = Space::mdPlus;
        const qreal width = this->width() - 2 * left;
        painter.setFont(Painting::font(TextSize::body, QFont::Medium));
        painter.setPen(palette().color(QPalette::WindowText));
        const QString title = m_session.title.isEmpty() ? tr("Conversación sin título") : m_session.title;
        painter.drawText(QRectF(left, 4, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                         painter.fontMetrics().elidedText(title, Qt::ElideRight, int(width)));
        QStringList facts{m_project};
        if (const auto origin = m_session.origin())
            facts << *origin;
        facts << Plural::of(m_session.prompts, tr("1 mensaje"), tr("%1 mensajes"));
        if (m_session.agentId)
            facts << tr("abierta");
        painter.setFont(Painting::font(TextSize::small));
        painter.setPen(BUI::text2.resolve(this));
        painter.drawText(
            QRectF(left, 24, width, 16), Qt::AlignLeft | Qt::AlignVCenter,
            painter.fontMetrics().elidedText(facts.join(QStringLiteral(" · ")), Qt::ElideRight, int(width)));
    }

private:
    PastSession m_session;
    QString m_project;
    bool m_chosen;
};

QString relative(double at)
{
    Routine moment;
    moment.enabled = true;
    moment.nextRun = at;
    return RoutineRules::nextRun(moment, QDateTime::currentDateTime());
}

} // namespace

SessionsPage::SessionsPage(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setAccessibleName(tr("Conversaciones"));
    setMinimumSize(820, 560);
    auto *frame = new QHBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    auto *left = new QVBoxLayout;
    left->setSpacing(0);
    auto *tools = new QVBoxLayout;
    tools->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::md);
    tools->setSpacing(Space::mdPlus);
    auto *first = new QHBoxLayout;
    first->setSpacing(Space::md);
    m_search = new QLineEdit;
    m_search->setPlaceholderText(tr("Busca en tus conversaciones"));
    m_search->addAction(Icons::icon(QStringLiteral("magnifyingglass"), BUI::text2.resolve(this)),
                        QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(ControlHeight::large);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_query.text = text;
        rebuildList();
    });
    first->addWidget(m_search, 1);
    m_filter = new PillPicker({{int(SessionFilter::all), tr("Todas")},
                               {int(SessionFilter::open), tr("Abiertas")},
                               {int(SessionFilter::claude), tr("Claude")},
                               {int(SessionFilter::codex), tr("Codex")}});
    m_filter->setSelection(int(SessionFilter::all));
    connect(m_filter, &PillPicker::activated, this,
            [this](const QVariant &value) { setFilter(SessionFilter(value.toInt())); });
    first->addWidget(m_filter);
    auto *refresh = new QToolButton;
    refresh->setIcon(Icons::icon(QStringLiteral("arrow.clockwise"), BUI::text2.resolve(this)));
    refresh->setAutoRaise(true);
    refresh->setFixedSize(ControlHeight::large, ControlHeight::large);
    refresh->setToolTip(tr("Volver a leer las conversaciones"));
    refresh->setAccessibleName(tr("Volver a leer las conversaciones"));
    connect(refresh, &QToolButton::clicked, this, &SessionsPage::reload);
    first->addWidget(refresh);
    tools->addLayout(first);
    m_chips = new QWidget;
    tools->addWidget(m_chips);
    left->addLayout(tools);
    m_listArea = new QScrollArea;
    m_listArea->setWidgetResizable(true);
    m_listArea->setFrameShape(QFrame::NoFrame);
    left->addWidget(m_listArea, 1);
    frame->addLayout(left, 1);

    m_previewPane = new QWidget;
    m_previewPane->setFixedWidth(340);
    m_previewPane->setAutoFillBackground(true);
    QPalette rail = m_previewPane->palette();
    rail.setColor(QPalette::Window, BUI::rail.resolve(this));
    m_previewPane->setPalette(rail);
    m_preview = new QVBoxLayout(m_previewPane);
    m_preview->setContentsMargins(Space::xlPlus, Space::xlPlus, Space::xlPlus, Space::xlPlus);
    m_preview->setSpacing(Space::lg);
    frame->addWidget(m_previewPane);

    m_tracker.setUpdate([this] {
        // The list is read again whenever the runner changes.
        const std::optional<Endpoint> endpoint = m_store.endpoint.get();
        if (endpoint != m_readFrom) {
            m_readFrom = endpoint;
            if (endpoint && isVisible())
                m_list.load(*endpoint);
        }
        (void)m_list.sessions.get();
        (void)m_list.problem.get();
        (void)m_store.snapshot.get();
        rebuildChips();
        rebuildList();
    });
    m_tracker.track();
}

void SessionsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_projectTaken) {
        m_projectTaken = true;
        if (!m_query.project)
            setProject(m_store.projectFilter.peek());
    }
    reload();
}

void SessionsPage::reload()
{
    if (const std::optional<Endpoint> endpoint = m_store.endpoint.peek())
        m_list.load(*endpoint);
}

void SessionsPage::setFilter(SessionFilter filter)
{
    m_query.filter = filter;
    m_filter->setSelection(int(filter));
    rebuildList();
}

void SessionsPage::setProject(std::optional<QString> project)
{
    m_query.project = std::move(project);
    rebuildChips();
    rebuildList();
}

void SessionsPage::pick(const QString &id)
{
    m_picked = id;
    rebuildList();
}

QList<PastSession> SessionsPage::shown() const
{
    return shownSessions(m_list.sessions.peek().value_or(QList<PastSession>()), m_query,
                         m_store.snapshot.peek().projects);
}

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

void SessionsPage::rebuildChips()
{
    delete m_chips->layout();
    qDeleteAll(m_chips->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    auto *row = new QHBoxLayout(m_chips);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::sm);
    const auto chip = [&](const QString &title, std::optional<QString> project) {
        auto *button = new PillButton(
            title, m_query.project == project ? PillButton::Kind::primary : PillButton::Kind::outline, true);
        connect(button, &QPushButton::clicked, this, [this, project] { setProject(project); });
        row->addWidget(button);
    };
    chip(tr("Todos"), std::nullopt);
    for (const Project &project : m_store.snapshot.peek().projects)
        chip(project.name, project.id);
    row->addStretch(1);
}

void SessionsPage::rebuildList()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(Space::md, 0, Space::md, Space::lg);
    column->setSpacing(1);
    const std::optional<QList<PastSession>> &sessions = m_list.sessions.peek();
    const QList<PastSession> list = shown();
    const auto emptyState = [&](ZozevMood mood, const QString &title, const QString &hint) {
        column->addStretch(1);
        column->addWidget(new ZozevView(72, mood), 0, Qt::AlignHCenter);
        column->addWidget(new ToneLabel(title, TextSize::emphasis, QFont::Medium), 0, Qt::AlignHCenter);
        if (!hint.isEmpty())
            column->addWidget(new ToneLabel(hint, TextSize::body, QFont::Normal, BUI::text2), 0, Qt::AlignHCenter);
        column->addStretch(2);
    };
    if (!sessions) {
        const std::optional<QString> &problem = m_list.problem.peek();
        emptyState(problem ? ZozevMood::stopped : ZozevMood::working,
                   problem.value_or(tr("Leyendo tus conversaciones…")), {});
    } else if (list.isEmpty()) {
        emptyState(ZozevMood::stopped,
                   sessions->isEmpty() ? tr("Todavía no hay conversaciones en tus proyectos.")
                                       : tr("Nada coincide con tu búsqueda."),
                   tr("Aquí aparecen las de Corvane, VS Code y la terminal, de Claude Code y de Codex."));
    } else {
        const Snapshot &snapshot = m_store.snapshot.peek();
        const std::optional<PastSession> current = chosen();
        for (const DayGroup &group : dayGroups(list, QDateTime::currentDateTime())) {
            auto *title = new ToneLabel(group.title.toUpper(), TextSize::micro, QFont::Medium, BUI::text3);
            title->setContentsMargins(Space::mdPlus, Space::lgPlus, Space::mdPlus, Space::sm);
            column->addWidget(title);
            for (const PastSession &session : group.sessions) {
                const Project *project = projectOf(snapshot, session.projectId);
                const bool isChosen = m_picked && current && current->id == session.id && *m_picked == session.id;
                auto *row = new SessionRow(session, project ? project->name : session.projectId, isChosen);
                connect(row, &QAbstractButton::clicked, this, [this, id = session.id] { pick(id); });
                column->addWidget(row);
            }
        }
        column->addStretch(1);
    }
    m_listArea->setWidget(content);
    rebuildPreview();
}

void SessionsPage::rebuildPreview()
{
    while (QLayoutItem *item = m_preview->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::optional<PastSession> session = chosen();
    if (!session)
        return;
    const Snapshot &snapshot = m_store.snapshot.peek();
    const Agent *holder = session->agentId ? snapshot.findAgent(*session->agentId) : nullptr;
    const Project *project = projectOf(snapshot, session->projectId);

    m_preview->addWidget(new StatusChip(holder ? tr("Abierta ahora") : tr("Guardada"),
                                        holder ? StatusChip::Tone::ok : StatusChip::Tone::plain),
                         0, Qt::AlignLeft);
    auto *title = new ToneLabel(session->title, TextSize::title, QFont::DemiBold);
    title->setWordWrap(true);
    m_preview->addWidget(title);

    auto *facts = new QGridLayout;
    facts->setSpacing(Space::sm);
    QString account = tr("Predeterminada");
    for (const Account &candidate : snapshot.accounts) {
        if (session->accountId == candidate.id)
            account = candidate.label;
    }
    const QList<std::pair<QString, QString>> entries{
        {tr("Proyecto"), project ? project->name : session->projectId},
        {tr("CLI"), session->kind == Agent::Kind::codex ? tr("Codex") : tr("Claude Code")},
        {tr("Mensajes"), QString::number(session->prompts)},
        {tr("Última vez"), relative(session->updatedAt)},
        {tr("Cuenta"), account},
        {tr("Abierta en"), holder ? holder->shownName() : tr("Ningún agente")},
    };
    for (qsizetype i = 0; i < entries.size(); ++i) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(2);
        cell->addWidget(new ToneLabel(entries[i].first, TextSize::micro, QFont::Medium, BUI::text3));
        auto *value = new ToneLabel(entries[i].second, TextSize::body, QFont::Medium);
        value->setWordWrap(true);
        cell->addWidget(value);
        facts->addLayout(cell, int(i / 2), int(i % 2));
    }
    auto *factBox = new QWidget;
    factBox->setLayout(facts);
    m_preview->addWidget(factBox);
    if (const auto origin = session->origin())
        m_preview->addWidget(
            new ToneLabel(tr("Empezada en %1").arg(*origin), TextSize::small, QFont::Normal, BUI::text2));
    m_preview->addStretch(1);

    auto *note = new ToneLabel(holder ? tr("Ya está abierta en una tarjeta. Ve a ella para seguir.")
                                      : tr("Al reanudarla, un agente nuevo la retoma con toda su conversación."),
                               TextSize::small, QFont::Normal, BUI::text2);
    note->setWordWrap(true);
    m_preview->addWidget(note);
    if (holder) {
        auto *go = new PillButton(tr("Ir a la tarjeta de %1").arg(holder->name), PillButton::Kind::primary);
        go->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(go, &QPushButton::clicked, this, [this, id = holder->id] {
            m_store.bringUpMainWindow();
            m_store.setPage(Page::board);
            m_store.focus(id);
        });
        m_preview->addWidget(go);
        return;
    }
    auto *here = new PillButton(tr("Retomar aquí"), PillButton::Kind::primary);
    here->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(here, &QPushButton::clicked, this, [this, s = *session] { resume(s, false); });
    m_preview->addWidget(here);
    auto *more = new QHBoxLayout;
    more->setSpacing(Space::sm);
    auto *isolated = new PillButton(tr("En copia aislada"), PillButton::Kind::outline);
    isolated->setEnabled(project && project->isGit);
    connect(isolated, &QPushButton::clicked, this, [this, s = *session] { resume(s, true); });
    auto *copy = new PillButton(tr("Copiar ID"), PillButton::Kind::outline);
    connect(copy, &QPushButton::clicked, this, [id = session->id] { QGuiApplication::clipboard()->setText(id); });
    for (PillButton *button : {isolated, copy}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        more->addWidget(button, 1);
    }
    more->setContentsMargins(0, 0, 0, 0);
    auto *moreBox = new QWidget;
    moreBox->setLayout(more);
    m_preview->addWidget(moreBox);
}

void SessionsPage::resume(const PastSession &session, bool isolated)
{
    m_store.create(resumeBody(session, isolated));
    m_store.bringUpMainWindow();
    m_store.setPage(Page::board);
    QTimer::singleShot(2000, this, &SessionsPage::reload);
}

} // namespace corvane
