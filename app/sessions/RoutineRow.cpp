#include "sessions/RoutineRow.h"

#include "link/Names.h"

#include "sessions/RoutineRules.h"
#include "store/Held.h"
#include "store/Store.h"
#include "ui/Accent.h"
#include "ui/AccentState.h"
#include "ui/ClosesWithSubject.h"
#include "ui/HandCursor.h"
#include "ui/Icons.h"
#include "ui/Labels.h"
#include "ui/Look.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace corvane {

namespace {

// The one half-minute clock of all shown rows whose time changes; it runs only while there is one.
class NextRunClock : public QObject {
public:
    static NextRunClock &shared()
    {
        static QPointer<NextRunClock> clock;
        if (!clock)
            clock = new NextRunClock(QCoreApplication::instance());
        return *clock;
    }

    void add(RoutineRow *row)
    {
        m_rows.insert(row);
        if (!m_timer.isActive())
            m_timer.start(std::chrono::seconds(30));
    }

    void remove(RoutineRow *row)
    {
        m_rows.remove(row);
        if (m_rows.isEmpty())
            m_timer.stop();
    }

    bool isRunning() const { return m_timer.isActive(); }

private:
    explicit NextRunClock(QObject *parent) : QObject(parent)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (RoutineRow *row : std::as_const(m_rows))
                row->update();
        });
    }

    QSet<RoutineRow *> m_rows;
    QTimer m_timer;
};

} // namespace

RoutineRow::RoutineRow(Store &store, Routine routine, bool roomy, QWidget *parent)
    : HoverButton(parent), m_store(store), m_roomy(roomy)
{
    HandCursor::install(this);
    setRoutine(std::move(routine));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The editor starts from the routine as the runner holds it now.
        const Held<Routine> routine(m_store, m_routine.id);
        if (!routine)
            return;
        RoutineRequest request;
        request.routine = *routine.get();
        m_store.setRoutineDraft(request);
    });
}

void RoutineRow::setRoutine(Routine routine)
{
    if (routine == m_routine)
        return;
    m_routine = std::move(routine);
    // The prompt and the runner's error are shown as they are, wrapped like running text.
    setToolTip(Labels::plainTip(m_routine.lastError ? tr("La última vez falló: %1").arg(*m_routine.lastError)
                                                    : m_routine.prompt));
    setAccessibleName(m_routine.name);
    if (isVisible())
        followClock();
    update();
}

QString RoutineRow::trailing() const
{
    return RoutineRules::nextRun(m_routine, QDateTime::currentDateTime());
}

RoutineRow::~RoutineRow()
{
    NextRunClock::shared().remove(this);
}

bool RoutineRow::keepsTime()
{
    return NextRunClock::shared().isRunning();
}

void RoutineRow::showEvent(QShowEvent *event)
{
    HoverButton::showEvent(event);
    followClock();
}

void RoutineRow::followClock()
{
    // A paused routine, or one without a next run, says the same at any time.
    if (RoutineRules::hasNextRun(m_routine))
        NextRunClock::shared().add(this);
    else
        NextRunClock::shared().remove(this);
}

void RoutineRow::hideEvent(QHideEvent *event)
{
    NextRunClock::shared().remove(this);
    HoverButton::hideEvent(event);
}

QString RoutineRow::detail() const
{
    if (!m_roomy)
        return trailing() + QStringLiteral(" · ") + m_routine.cadence();
    QStringList parts;
    if (const Project *project = m_store.snapshot.peek().findProject(m_routine.projectId))
        parts << Names::inLine(project->name);
    parts << m_routine.cadence() << Names::inLine(m_routine.prompt);
    return parts.join(QStringLiteral(" · "));
}

QSize RoutineRow::sizeHint() const
{
    return {240, m_roomy ? 48 : 40};
}

void RoutineRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Rows lie on the page's tile and on the sidebar, both of the group's grey: the soft fill is
    // what shows on them.
    if (hovering() || isDown())
        painter.fillPath(Painting::rounded(box, Radius::control), BUI::soft.resolve(this));

    const QColor iconColor = m_routine.lastError ? Theme::danger.resolve(this)
        : !m_routine.enabled                     ? BUI::text2.resolve(this)
                                                 : tones(AccentState::shared().accent()).ink.resolve(this);
    const QString symbol = m_routine.enabled ? QStringLiteral("clock.fill") : QStringLiteral("clock");
    const QPixmap icon = Icons::pixmap(symbol, 12, iconColor, devicePixelRatioF());
    const qreal iconLeft = Space::md;
    const QSizeF iconSize = QSizeF(icon.size()) / icon.devicePixelRatio();
    painter.drawPixmap(QPointF(iconLeft + (20 - iconSize.width()) / 2, (height() - iconSize.height()) / 2), icon);

    const qreal textLeft = iconLeft + 20 + Space::md;
    qreal textRight = width() - Space::md;
    if (m_roomy) {
        painter.setFont(Painting::font(TextSize::small));
        const QString next = trailing();
        const qreal nextWidth = painter.fontMetrics().horizontalAdvance(next);
        painter.setPen(BUI::text3.resolve(this));
        painter.drawText(QRectF(textRight - nextWidth, 0, nextWidth, height()), Qt::AlignVCenter | Qt::AlignRight,
                         next);
        textRight -= nextWidth + Space::xs;
    }
    const qreal textWidth = std::max<qreal>(0, textRight - textLeft);
    const QFont nameFont = Painting::font(TextSize::body);
    const QFont detailFont = Painting::font(m_roomy ? TextSize::small : TextSize::micro);
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    const qreal detailHeight = QFontMetricsF(detailFont).height();
    const qreal top = (height() - nameHeight - 1 - detailHeight) / 2;

    Painting::text(painter, Names::inLine(m_routine.name), nameFont, palette().color(QPalette::WindowText), textLeft,
                   top + nameHeight / 2, textWidth);
    // In the sidebar's narrow row the cadence gives way, so that when it runs next reads whole.
    QString shownDetail = detail();
    if (!m_roomy && QFontMetricsF(detailFont).horizontalAdvance(shownDetail) > textWidth)
        shownDetail = trailing();
    Painting::text(painter, shownDetail, detailFont, BUI::text2.resolve(this), textLeft,
                   top + nameHeight + 1 + detailHeight / 2, textWidth);
}

void RoutineRow::contextMenuEvent(QContextMenuEvent *event)
{
    // A menu of its own loop would run inside this row, which the runner's next change may
    // replace: it pops up and returns, and lives as long as the row, or less.
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const Held<Routine> routine(m_store, m_routine.id);
    // It offers to pause or resume the routine as it was: once the runner did either, it closes.
    const bool enabled = m_routine.enabled;
    ClosesWithSubject::install(menu, [routine, enabled] { return routine && routine->enabled == enabled; });
    Store *store = &m_store;
    menu->addAction(tr("Correr ahora"), menu, [store, routine] {
        if (routine)
            store->runRoutine(*routine.get());
    });
    menu->addAction(enabled ? tr("Pausar") : tr("Activar"), menu, [store, routine, enabled] {
        if (routine && routine->enabled == enabled)
            store->toggleRoutine(*routine.get());
    });
    menu->addSeparator();
    menu->addAction(tr("Eliminar…"), menu, [store, routine] {
        if (routine)
            store->deleteRoutine(*routine.get());
    });
    menu->popup(event->globalPos());
}

} // namespace corvane
