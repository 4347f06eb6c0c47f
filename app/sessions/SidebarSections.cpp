/*
 * Builds the sidebar's two folding sections, the scheduled routines and the archived agents. Their
 * shared base holds the fold state, saved under a key of each section's own, the column of widgets
 * and the tracker. Each section's constructor lays out its fixed widgets and calls follow() last,
 * with a refresh that reads the store and brings texts, visibility and rows up to date. Folding
 * goes through setUnfolded(), which saves the state and tracks again so the same refresh applies
 * it. Rows are matched to their items by id and updated in place.
 */
#include "sessions/SidebarSections.h"

#include "link/Names.h"

#include "platform/Defaults.h"
#include "sessions/RoutineRow.h"
#include "sessions/RoutineRules.h"
#include "sessions/RoutinesPage.h"
#include "store/Held.h"
#include "store/Store.h"
#include "ui/ClosesWithSubject.h"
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
    // The row has no parent until the caller adds it to its column. The button is handed back
    // through the reference, so the section can connect it and change it later.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(Space::md, Space::md, Space::xs, Space::xs);
    layout->addWidget(new ToneLabel(title, TextSize::small, QFont::DemiBold, BUI::text2));
    layout->addStretch(1);
    button = new QToolButton;
    toneIcon(button, symbol, BUI::text2);
    button->setToolTip(tip);
    // The button shows only a symbol, so the tip is also the name that assistive tools read.
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    HandCursor::install(button);
    layout->addWidget(button);
    return row;
}

} // namespace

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
        // The width of the whole text on one line, which makes the line as wide as it would like
        // to be; the height is that of the unwrapped text.
        return {int(lead()) + metrics.horizontalAdvance(text()) + pad, heightForWidth(-1)};
    }
    // Leaves the text out of the width, so a narrow sidebar can squeeze the line and make it wrap
    // and not push the sidebar wider.
    QSize minimumSizeHint() const override { return {int(lead()) + pad, heightForWidth(-1)}; }
    bool hasHeightForWidth() const override { return true; }

    void setLine(const QString &text, const QString &symbol)
    {
        m_symbol = symbol;
        setText(text);
        // The symbol changes the room left for the text even when the text is the same, so the
        // layout has to ask for the sizes again.
        updateGeometry();
        update();
    }
    int heightForWidth(int width) const override
    {
        // A negative width means no limit, as the size hints use it. Otherwise the room is what
        // paintEvent() leaves for the text: the width less both side insets and the symbol's lead,
        // and at least 1. The two have to change together, or the measured height no longer fits
        // the drawn lines.
        const int room = width < 0 ? QWIDGETSIZE_MAX : std::max(1, width - int(lead()) - pad);
        return QFontMetrics(font()).boundingRect(0, 0, room, QWIDGETSIZE_MAX, Qt::TextWordWrap, text()).height()
            + 2 * Space::xs;
    }

protected:
    // Draws everything itself without calling the button's own painting, so no frame or background
    // of the style appears.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor color = m_tone.resolve(this);
        // Halves the tone's own alpha and doesn't set a fixed one, so a tone that is already
        // translucent also fades.
        if (!isEnabled())
            color.setAlphaF(color.alphaF() * 0.5);
        const QRect line = rect().adjusted(Space::md, Space::xs, -Space::md, -Space::xs);
        if (!m_symbol.isEmpty()) {
            const QPixmap mark = Icons::pixmap(m_symbol, 9, color, devicePixelRatioF());
            // The pixmap is larger than its shown size on a dense screen, so it is centred by its
            // size in device-independent pixels.
            const QSizeF shown = mark.deviceIndependentSize();
            // The middle of the first line, not of the whole text, so the symbol stays beside the
            // first words when the line wraps. With a font height of 16 and a mark 9 high, it
            // starts 3.5 below the top.
            const qreal middle = line.top() + QFontMetricsF(font()).height() / 2;
            painter.drawPixmap(QPointF(line.left(), middle - shown.height() / 2), mark);
        }
        painter.setFont(font());
        painter.setPen(color);
        painter.drawText(line.adjusted(int(lead()), 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());
    }

private:
    // The insets of both sides together, matching the Space::md that paintEvent() takes off left
    // and right.
    static constexpr int pad = 2 * Space::md;
    // The symbol and the space after it.
    qreal lead() const { return m_symbol.isEmpty() ? 0 : 9 + Space::sm; }

    AdaptiveColor m_tone;
    QString m_symbol;
};

// One archived card: its name and project; a click brings it back. Kept while its card stays
// archived, showing the card as the runner holds it now.
class ArchivedRow : public QPushButton {
public:
    // Keeps the agent's id and no copy of the agent; the labels start empty and are filled by
    // showAgent().
    ArchivedRow(ArchivedSection &section, Store &store, QString agentID)
        : m_section(section), m_store(store), m_agentID(std::move(agentID))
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
        m_name = new CutLabel(QString(), TextSize::body);
        row->addWidget(m_name, 1);
        m_project = new CutLabel(QString(), TextSize::micro, QFont::Normal, BUI::text3);
        row->addSpacing(Space::xs);
        row->addWidget(m_project, 1);
        connect(this, &QPushButton::clicked, this, [this] {
            // The card is looked up at the moment of the click; if it is no longer held as
            // archived, the click does nothing.
            if (const Held<ArchivedAgent> agent(m_store, m_agentID); agent)
                m_section.bringBack(*agent.get());
        });
    }

    void showAgent(const Agent &agent, const QString &project)
    {
        m_name->setFullText(Names::inLine(agent.shownName()));
        m_project->setFullText(project);
        // Both labels have the same stretch, so without this cap a short project name would take
        // half the row. With 200 pixels to share and a project 60 wide, the project stops at 61
        // and the name gets 139; the extra pixel keeps the full text from being cut.
        m_project->setMaximumWidth(m_project->fontMetrics().horizontalAdvance(project) + 1);
    }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        // It pops up and returns: a menu of its own loop would run inside this row, which the
        // runner's next change may take away.
        auto *menu = new QMenu(this);
        // A new menu is made at each opening, so each one has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        const Held<ArchivedAgent> agent(m_store, m_agentID);
        // Closes the menu when the card stops being an archived one, so it doesn't stay open over
        // a card that has gone.
        ClosesWithSubject::install(menu, [agent] { return bool(agent); });
        // Captures the section and the held agent, not the row, and checks the agent again when
        // the action runs, since the card may have changed while the menu was open.
        menu->addAction(tr("Traer de vuelta"), menu, [section = &m_section, agent] {
            if (agent)
                section->bringBack(*agent.get());
        });
        menu->addSeparator();
        menu->addAction(tr("Eliminar"), menu, [store = &m_store, agent] {
            if (agent)
                store->deleteAgent(*agent.get());
        });
        menu->popup(event->globalPos());
    }

private:
    // Plain references: the section and the store have to outlive the row.
    ArchivedSection &m_section;
    Store &m_store;
    QString m_agentID;
    CutLabel *m_name;
    CutLabel *m_project;
};

FoldingSection::FoldingSection(Store &store, QString foldKey, QWidget *parent)
    : QWidget(parent), m_store(store), m_foldKey(std::move(foldKey)), m_column(new QVBoxLayout(this))
{
    // Folded when nothing has been saved under the key yet.
    m_unfolded = m_store.defaults().boolean(m_foldKey, false);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
}

// The one way to change the fold state. An unchanged value returns early, without a write or a
// refresh; otherwise the state is stored before tracking again, as refresh() reads it through
// unfolded().
void FoldingSection::setUnfolded(bool unfolded)
{
    if (unfolded == m_unfolded)
        return;
    m_unfolded = unfolded;
    m_store.defaults().setBoolean(m_foldKey, unfolded);
    m_tracker.track();
}

// To be called at the end of a subclass's constructor, because the refresh uses the widgets made
// there.
void FoldingSection::follow(std::function<void()> refresh)
{
    m_tracker.setUpdate(std::move(refresh));
    m_tracker.track();
}

// Adds the rows' layout at the column's current end, so the moment of the call fixes where the
// rows appear: between the explanation and the fold line for routines, under the count for
// archived cards.
QVBoxLayout *FoldingSection::addRowColumn()
{
    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    m_column->addLayout(rows);
    return rows;
}

RoutinesSection::RoutinesSection(Store &store, QWidget *parent)
    : FoldingSection(store, QStringLiteral("routinesUnfolded"), parent)
{
    column()->addWidget(
        header(tr("Programadas"), QStringLiteral("calendar.badge.plus"), tr("Programar una tarea"), m_schedule));
    // Shared by the header's button and the explanation line; both open an empty draft.
    const auto schedule = [this] { m_store.setRoutineDraft(RoutineRequest{}); };
    connect(m_schedule, &QToolButton::clicked, this, schedule);
    m_explain = new TextLine(tr("Un agente que corre solo a la hora que digas."), QFont::Normal, BUI::text3);
    connect(m_explain, &QAbstractButton::clicked, this, schedule);
    column()->addWidget(m_explain);
    m_rows = std::make_unique<KeyedRows<RoutineRow>>(addRowColumn());
    m_fold = new TextLine(QString(), QFont::Medium, BUI::text2);
    connect(m_fold, &QPushButton::clicked, this, [this] { setUnfolded(!unfolded()); });
    column()->addWidget(m_fold);
    follow([this] { refresh(); });
}

// Runs at the start, when the store data it reads changes and after each fold.
void RoutinesSection::refresh()
{
    // Routines the snapshot doesn't have yet are treated as an empty list.
    const QList<Routine> ordered = bySchedule(m_store.snapshot.get().routines.value_or(QList<Routine>()));
    const bool hasProject = !m_store.snapshot.get().projects.isEmpty();
    // Routines run in a project: with none, there is nothing to show or schedule.
    setVisible(hasProject);
    m_schedule->setEnabled(canSchedule(m_store));
    // The explanation stands in for the rows while there are none, and can be clicked to schedule
    // the first.
    m_explain->setVisible(ordered.isEmpty());
    m_explain->setEnabled(hasProject);
    // The first function gives a routine's key, the second makes a row for a new key, and the
    // third updates a row that is kept. The fold state decides which routines are passed in.
    m_rows->show<Routine>(
        RoutineRules::sidebarRoutines(ordered, unfolded()), [](const Routine &routine) { return routine.id; },
        [this](const Routine &routine) { return new RoutineRow(m_store, routine, false); },
        [](RoutineRow &row, const Routine &routine) { row.setRoutine(routine); });
    // No value means there is nothing to fold, and the line is hidden; its old text is then left
    // as it is.
    const std::optional<QString> toggle = ordered.isEmpty() ? std::nullopt
                                                            : RoutineRules::foldText(ordered, unfolded());
    if (toggle)
        m_fold->setLine(*toggle, unfolded() ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"));
    m_fold->setVisible(toggle.has_value());
}

ArchivedSection::ArchivedSection(Store &store, QWidget *parent)
    : FoldingSection(store, QStringLiteral("sidebarArchivedOpen"), parent)
{
    // The symbol and the tip are only a start for the folded state; refresh() replaces them with
    // those of the saved one.
    m_header = header(tr("Archivados"), QStringLiteral("chevron.right"), tr("Desplegar"), m_fold);
    column()->addWidget(m_header);
    connect(m_fold, &QToolButton::clicked, this, [this] { setUnfolded(!unfolded()); });
    m_count = new ToneLabel(QString(), TextSize::small, QFont::Normal, BUI::text3);
    m_count->setContentsMargins(Space::md, 0, Space::md, 0);
    column()->addWidget(m_count);
    m_rows = std::make_unique<KeyedRows<ArchivedRow>>(addRowColumn());
    follow([this] { refresh(); });
}

// Used by a row's click and by its menu. The focus is left pending by id, after the card has been
// taken out of the archive.
void ArchivedSection::bringBack(const Agent &agent)
{
    m_store.archive(agent, false);
    m_store.setPendingFocus(agent.id);
}

void ArchivedSection::mousePressEvent(QMouseEvent *event)
{
    // The whole header row folds and unfolds the section.
    if (m_header->geometry().contains(event->pos()))
        setUnfolded(!unfolded());
    QWidget::mousePressEvent(event);
}

void ArchivedSection::refresh()
{
    const QList<Agent> &archived = m_store.archived.get();
    const Snapshot &snapshot = m_store.snapshot.get();
    // With nothing archived the whole section disappears, header included.
    setVisible(!archived.isEmpty());
    const QString tip = unfolded() ? tr("Plegar") : tr("Desplegar");
    toneIcon(m_fold, unfolded() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), BUI::text2);
    m_fold->setToolTip(tip);
    m_fold->setAccessibleName(tip);
    m_count->setText(RoutineRules::archivedCount(archived.size()));
    // The count stands in for the rows while they are folded away.
    m_count->setVisible(!unfolded());
    // Folding passes an empty list, which takes the rows away; unfolding makes them again from the
    // archived agents.
    m_rows->show<Agent>(
        unfolded() ? archived : QList<Agent>(), [](const Agent &agent) { return agent.id; },
        [this](const Agent &agent) { return new ArchivedRow(*this, m_store, agent.id); },
        [&snapshot](ArchivedRow &row, const Agent &agent) {
            const Project *project = snapshot.findProject(agent.projectId);
            // A card whose project the snapshot doesn't know shows its name with an empty project.
            row.showAgent(agent, project ? project->name : QString());
        });
}

} // namespace corvane
