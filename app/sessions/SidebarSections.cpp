#include "sessions/SidebarSections.h"

#include "link/Names.h"

#include "platform/Defaults.h"
#include "sessions/RoutineRow.h"
#include "sessions/RoutineRules.h"
#include "sessions/RoutinesPage.h"
#include "store/Store.h"
#include "ui/ClearLayout.h"
#include "ui/CutLabel.h"
#include "ui/HandCursor.h"
#include "ui/Icons.h"
#include "ui/Look.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ToneIcon.h"
#include "ui/ToneLabel.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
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
    toneIcon(button, symbol, BUI::text2);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    HandCursor::install(button);
    layout->addWidget(button);
    return row;
}

// A line of text that acts as a button: aligned with the header's title, wrapped onto as
// many lines as it needs, never cut, with an optional symbol before it. Its tones are read
// as it paints, so it follows the light and dark look.
class TextLine : public QPushButton {
public:
    TextLine(const QString &text, QFont::Weight weight, AdaptiveColor tone, QString symbol = {})
        : QPushButton(text), m_tone(std::move(tone)), m_symbol(std::move(symbol))
    {
        setFlat(true);
        setFont(Painting::font(TextSize::small, weight));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        HandCursor::install(this);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {int(lead()) + metrics.horizontalAdvance(text()) + pad, heightForWidth(-1)};
    }
    QSize minimumSizeHint() const override { return {int(lead()) + pad, heightForWidth(-1)}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int room = width < 0 ? QWIDGETSIZE_MAX : std::max(1, width - int(lead()) - pad);
        return QFontMetrics(font()).boundingRect(0, 0, room, QWIDGETSIZE_MAX, Qt::TextWordWrap, text()).height()
            + 2 * Space::xs;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor color = m_tone.resolve(this);
        if (!isEnabled())
            color.setAlphaF(color.alphaF() * 0.5);
        const QRect line = rect().adjusted(Space::md, Space::xs, -Space::md, -Space::xs);
        if (!m_symbol.isEmpty()) {
            const QPixmap mark = Icons::pixmap(m_symbol, 9, color, devicePixelRatioF());
            const QSizeF shown = mark.deviceIndependentSize();
            const qreal middle = line.top() + QFontMetricsF(font()).height() / 2;
            painter.drawPixmap(QPointF(line.left(), middle - shown.height() / 2), mark);
        }
        painter.setFont(font());
        painter.setPen(color);
        painter.drawText(line.adjusted(int(lead()), 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());
    }

private:
    static constexpr int pad = 2 * Space::md;
    // The symbol and the space after it.
    qreal lead() const { return m_symbol.isEmpty() ? 0 : 9 + Space::sm; }

    AdaptiveColor m_tone;
    QString m_symbol;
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
        // Both names end in "…" where the row is too narrow; the project's takes no more than
        // its own width, and the agent's takes the rest.
        row->addWidget(new CutLabel(Names::inLine(agent.shownName()), TextSize::body), 1);
        auto *projectName = new CutLabel(project, TextSize::micro, QFont::Normal, BUI::text3);
        projectName->setMaximumWidth(projectName->fontMetrics().horizontalAdvance(project) + 1);
        row->addSpacing(Space::xs);
        row->addWidget(projectName, 1);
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
    // The fold button whose click rebuilds the rows is among them.
    clearLayout(m_rows);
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
        auto *explain = new TextLine(tr("Un agente que corre solo a la hora que digas."), QFont::Normal, BUI::text3);
        explain->setEnabled(hasProject);
        connect(explain, &QAbstractButton::clicked, this, schedule);
        rows()->addWidget(explain);
        return;
    }
    for (const Routine &routine : RoutineRules::sidebarRoutines(ordered, unfolded()))
        rows()->addWidget(new RoutineRow(m_store, routine, false));
    if (const std::optional<QString> toggle = RoutineRules::foldText(ordered, unfolded())) {
        auto *fold = new TextLine(*toggle, QFont::Medium, BUI::text2,
                                  unfolded() ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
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
