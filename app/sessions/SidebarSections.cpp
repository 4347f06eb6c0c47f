#include "sessions/SidebarSections.h"

#include "platform/Defaults.h"
#include "sessions/RoutineRow.h"
#include "sessions/RoutineRules.h"
#include "sessions/RoutinesPage.h"
#include "store/Store.h"
#include "ui/HandCursor.h"
#include "ui/HoverButton.h"
#include "ui/Icons.h"
#include "ui/Look.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

// A section's title row with its one trailing symbol button.
QWidget *header(const QString &title, const QString &symbol, const QString &tip, QToolButton *&button)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(Space::md, Space::md, Space::xs, Space::xs);
    layout->addWidget(new ToneLabel(title, TextSize::small, QFont::DemiBold, BUI::text2));
    layout->addStretch(1);
    button = new QToolButton;
    button->setIcon(Icons::icon(symbol, BUI::text2.resolve(row)));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    HandCursor::install(button);
    layout->addWidget(button);
    return row;
}

// A plain, left-aligned text button.
QPushButton *textButton(const QString &text)
{
    auto *button = new QPushButton(text);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 8px;"));
    HandCursor::install(button);
    return button;
}

// The empty section's invitation: a quiet line that wraps to the sidebar's width rather than
// being cut, and schedules when clicked.
class InviteButton : public HoverButton {
public:
    explicit InviteButton(const QString &text)
    {
        setAccessibleName(text);
        HandCursor::install(this);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(Space::md, Space::xs, Space::md, Space::xs);
        auto *label = new ToneLabel(text, TextSize::small, QFont::Normal, BUI::text3);
        label->setWordWrap(true);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent *) override {}
};

// One archived card: its name and project; a click brings it back.
class ArchivedRow : public QPushButton {
public:
    ArchivedRow(ArchivedSection &section, Store &store, const Agent &agent, const QString &project)
        : m_section(section), m_store(store), m_agent(agent)
    {
        setFlat(true);
        setToolTip(tr("Traer de vuelta al tablero"));
        setFixedHeight(30);
        HandCursor::install(this);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(Space::md, 0, Space::md, 0);
        auto *icon = new QLabel;
        icon->setPixmap(Icons::pixmap(QStringLiteral("archivebox"), 12, BUI::text2.resolve(this), devicePixelRatioF()));
        icon->setFixedWidth(20);
        icon->setAlignment(Qt::AlignCenter);
        row->addWidget(icon);
        row->addWidget(new ToneLabel(agent.shownName(), TextSize::body), 1);
        row->addWidget(new ToneLabel(project, TextSize::micro, QFont::Normal, BUI::text3));
        connect(this, &QPushButton::clicked, this, [this] { m_section.bringBack(m_agent); });
    }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        QMenu menu(this);
        menu.addAction(tr("Traer de vuelta"), this, [this] { m_section.bringBack(m_agent); });
        menu.addSeparator();
        menu.addAction(tr("Eliminar"), this, [store = &m_store, agent = m_agent] { store->deleteAgent(agent); });
        menu.exec(event->globalPos());
    }

private:
    ArchivedSection &m_section;
    Store &m_store;
    Agent m_agent;
};

} // namespace

FoldingSection::FoldingSection(Store &store, QString foldKey, QWidget *parent)
    : QWidget(parent), m_store(store), m_foldKey(std::move(foldKey)), m_rows(new QVBoxLayout(this))
{
    m_unfolded = m_store.defaults().boolean(m_foldKey, false);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    m_rows->setAlignment(Qt::AlignTop);
}

void FoldingSection::setUnfolded(bool unfolded)
{
    if (unfolded == m_unfolded)
        return;
    m_unfolded = unfolded;
    m_store.defaults().setBoolean(m_foldKey, unfolded);
    m_built = false;
    m_tracker.track();
}

void FoldingSection::follow(std::function<void()> rebuild)
{
    m_tracker.setUpdate(std::move(rebuild));
    m_tracker.track();
}

void FoldingSection::clearRows()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

RoutinesSection::RoutinesSection(Store &store, QWidget *parent)
    : FoldingSection(store, QStringLiteral("routinesUnfolded"), parent)
{
    follow([this] { rebuild(); });
}

void RoutinesSection::rebuild()
{
    QList<Routine> ordered = bySchedule(m_store.snapshot.get().routines.value_or(QList<Routine>()));
    const bool schedulable = canSchedule(m_store);
    const bool hasProject = !m_store.snapshot.get().projects.isEmpty();
    // Routines run in a project: with none, there is nothing to show or schedule.
    setVisible(hasProject);
    if (m_built && ordered == m_shownRoutines && schedulable == m_shownSchedulable)
        return;
    m_built = true;
    m_shownRoutines = ordered;
    m_shownSchedulable = schedulable;
    clearRows();

    QToolButton *add = nullptr;
    rows()->addWidget(header(tr("Programadas"), QStringLiteral("calendar.badge.plus"), tr("Programar una tarea"), add));
    add->setEnabled(schedulable);
    const auto schedule = [this] { m_store.setRoutineDraft(RoutineRequest{}); };
    connect(add, &QToolButton::clicked, this, schedule);
    if (ordered.isEmpty()) {
        auto *explain = new InviteButton(tr("Un agente que corre solo a la hora que digas."));
        explain->setEnabled(hasProject);
        connect(explain, &QAbstractButton::clicked, this, schedule);
        rows()->addWidget(explain);
        return;
    }
    for (const Routine &routine : RoutineRules::sidebarRoutines(ordered, unfolded()))
        rows()->addWidget(new RoutineRow(m_store, routine, false));
    if (const std::optional<QString> toggle = RoutineRules::foldText(ordered, unfolded())) {
        QPushButton *fold = textButton(*toggle);
        fold->setIcon(Icons::icon(unfolded() ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"),
                                  BUI::text2.resolve(this)));
        fold->setIconSize({9, 9});
        connect(fold, &QPushButton::clicked, this, [this] { setUnfolded(!unfolded()); });
        rows()->addWidget(fold);
    }
}

ArchivedSection::ArchivedSection(Store &store, QWidget *parent)
    : FoldingSection(store, QStringLiteral("sidebarArchivedOpen"), parent)
{
    follow([this] { rebuild(); });
}

void ArchivedSection::bringBack(const Agent &agent)
{
    m_store.archive(agent, false);
    m_store.setPendingFocus(agent.id);
}

void ArchivedSection::mousePressEvent(QMouseEvent *event)
{
    // The whole header row folds and unfolds the section.
    if (rows()->count() > 0 && rows()->itemAt(0)->geometry().contains(event->pos()))
        setUnfolded(!unfolded());
    QWidget::mousePressEvent(event);
}

void ArchivedSection::rebuild()
{
    const QList<Agent> archived = m_store.archived.get();
    (void)m_store.snapshot.get();
    setVisible(!archived.isEmpty());
    if (m_built && archived == m_shownAgents)
        return;
    m_built = true;
    m_shownAgents = archived;
    clearRows();

    QToolButton *fold = nullptr;
    const QString tip = unfolded() ? tr("Plegar") : tr("Desplegar");
    rows()->addWidget(header(tr("Archivados"),
                             unfolded() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), tip, fold));
    connect(fold, &QToolButton::clicked, this, [this] { setUnfolded(!unfolded()); });
    if (!unfolded()) {
        auto *count = new ToneLabel(RoutineRules::archivedCount(archived.size()), TextSize::small, QFont::Normal,
                                    BUI::text3);
        count->setContentsMargins(Space::md, 0, Space::md, 0);
        rows()->addWidget(count);
        return;
    }
    const QList<Project> &projects = m_store.snapshot.peek().projects;
    for (const Agent &agent : archived) {
        QString project;
        for (const Project &candidate : projects) {
            if (candidate.id == agent.projectId)
                project = candidate.name;
        }
        rows()->addWidget(new ArchivedRow(*this, m_store, agent, project));
    }
}

} // namespace corvane
