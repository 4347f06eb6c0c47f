/*
 * Builds the page once and then only changes what it shows. The constructor lays out header, tile
 * and empty state, then starts a tracker whose update is refresh(). That method reads the store,
 * sets the schedule button, matches rows to routines by id and swaps the tile with the mascot. A
 * click on the button only puts a request into the store; the page opens nothing itself.
 */
#include "sessions/RoutinesPage.h"

#include "mascot/ZozevView.h"
#include "sessions/RoutineRow.h"
#include "store/Store.h"
#include "ui/Look.h"
#include "ui/PageColumn.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/Theme.h"
#include "ui/ToneLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The rounded tile that holds the rows.
class RowTile : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel comes off each side, so a 200 by 100 tile is filled as 199 by 99, while the
        // border below is given the full rectangle.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillPath(Painting::rounded(box, Radius::xl), Theme::tile.resolve(this));
        // The border is the palette's text colour at 8% opacity, so it follows the palette.
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(0.08);
        Painting::strokeInside(painter, QRectF(rect()), Radius::xl, line, 1);
    }
};

} // namespace

bool canSchedule(const Store &store)
{
    return store.phase.get() == Phase::ready() && !store.snapshot.get().projects.isEmpty();
}

RoutinesPage::RoutinesPage(Store &store, QWidget *parent) : QScrollArea(parent), m_store(store)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(tr("Programadas"));

    QVBoxLayout *column = nullptr;
    QWidget *page = centredColumn(column);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(Space::xs);
    titles->addWidget(new ToneLabel(tr("Programadas"), TextSize::display, QFont::DemiBold));
    auto *hint = new ToneLabel(
        tr("Agentes que corren solos a la hora que digas, con las mismas instrucciones cada vez."), TextSize::body,
        QFont::Normal, BUI::text2);
    hint->setWordWrap(true);
    titles->addWidget(hint);
    header->addLayout(titles, 1);
    auto *schedule = new PillButton(tr("Programar una tarea"), PillButton::Kind::primary);
    schedule->setSymbol(QStringLiteral("calendar.badge.plus"));
    m_schedule = schedule;
    // A default request carries nothing from this page.
    connect(m_schedule, &QPushButton::clicked, this, [this] { m_store.setRoutineDraft(RoutineRequest{}); });
    header->addWidget(m_schedule, 0, Qt::AlignTop);
    column->addLayout(header);

    m_tile = new RowTile;
    auto *rows = new QVBoxLayout(m_tile);
    rows->setContentsMargins(Space::sm, Space::sm, Space::sm, Space::sm);
    rows->setSpacing(Space::xxs);
    m_rows = std::make_unique<KeyedRows<RoutineRow>>(rows);
    column->addWidget(m_tile);

    m_empty = new QWidget;
    auto *empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, Space::hero, 0, 0);
    empty->setSpacing(Space::lg);
    empty->addWidget(new ZozevView(96, ZozevMood::ready), 0, Qt::AlignHCenter);
    empty->addWidget(new ToneLabel(tr("Todavía no hay tareas programadas"), TextSize::body, QFont::Medium, BUI::text2),
                     0, Qt::AlignHCenter);
    column->addWidget(m_empty);
    column->addStretch(1);
    setWidget(page);

    // This comes last because refresh() uses the button, the rows, the tile and the empty state,
    // and all of them must exist before the tracker can call it.
    m_tracker.setUpdate([this] { refresh(); });
    m_tracker.track();
}

QList<RoutineRow *> RoutinesPage::rows() const
{
    return m_rows->rows();
}

void RoutinesPage::refresh()
{
    // A snapshot without a routine list counts as an empty one, so the page then shows the mascot.
    const QList<Routine> routines = bySchedule(m_store.snapshot.get().routines.value_or(QList<Routine>()));
    m_schedule->setEnabled(canSchedule(m_store));
    // The first function gives the key, the second builds a row for a routine, and the third
    // passes new values to an existing row, which is how a row outlives a change to its routine.
    m_rows->show<Routine>(
        routines, [](const Routine &routine) { return routine.id; },
        [this](const Routine &routine) { return new RoutineRow(m_store, routine, true); },
        [](RoutineRow &row, const Routine &routine) { row.setRoutine(routine); });
    // Both conditions test the same list, so exactly one of the two is shown.
    m_tile->setVisible(!routines.isEmpty());
    m_empty->setVisible(routines.isEmpty());
}

} // namespace corvane
