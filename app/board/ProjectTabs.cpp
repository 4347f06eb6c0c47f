/*
 * Shows a scrolling row of tabs, one for all agents and one per project, and fills it from the
 * store. Clicks change nothing here directly: they set the store's selection or ask it for a
 * project. refresh(), the update given to the tracker, reads the snapshot and the filter, remakes
 * the row if the projects differ, hands each tab its counts, refits the fade at the right edge and
 * centres the chosen tab when the filter has changed. The tabs follow the order of the remembered
 * project list, one place later, and the counting relies on that.
 */
#include "board/ProjectTabs.h"

#include "link/Plural.h"
#include "store/SidebarItem.h"
#include "store/Store.h"
#include "ui/Accent.h"
#include "ui/AccentState.h"
#include "ui/HandCursor.h"
#include "ui/Icons.h"
#include "ui/Keys.h"
#include "ui/Motion.h"
#include "ui/Painting.h"
#include "ui/ProjectBadge.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>

namespace corvane {

namespace {

// With the row's margins of 4 above and below, this fills the strip: 34 + 4 + 4 = 42.
constexpr double kHeight = 34;

// The round button that adds a project.
class AddProjectButton : public QAbstractButton {
public:
    explicit AddProjectButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(34, 34);
        setToolTip(withShortcut(tr("Agregar proyecto"), QKeySequence(Qt::CTRL | Qt::Key_O)));
        setAccessibleName(tr("Agregar proyecto"));
        HandCursor::install(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(BUI::line.resolve(this), 1));
        painter.setBrush(BUI::raised.resolve(this));
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        const QPixmap symbol = Icons::pixmap(QStringLiteral("folder.badge.plus"), 12, BUI::text2.resolve(this));
        // The pixmap's size is in device pixels. Divided by its ratio it gives the size to draw:
        // 24 pixels at ratio 2 take 12 points.
        const QSizeF size = QSizeF(symbol.size()) / symbol.devicePixelRatio();
        painter.drawPixmap(QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size), symbol,
                           symbol.rect());
    }
};

} // namespace

QString ProjectTab::waitingText(int waiting)
{
    return Plural::waiting(waiting);
}

// The tab keeps its own project value, so its title and badge stay as they were when it was made.
// A renamed project shows because refresh() then makes new tabs.
ProjectTab::ProjectTab(Store &store, std::optional<Project> project, QWidget *parent)
    : QAbstractButton(parent), m_store(store), m_project(std::move(project))
{
    setFixedHeight(int(kHeight));
    HandCursor::install(this);
    setAccessibleName(title());
}

QString ProjectTab::title() const
{
    return m_project ? m_project->name : tr("Todos");
}

// Equal values return early, so a refresh that leaves this tab's numbers alone costs neither a
// layout nor a repaint. Otherwise updateGeometry() is needed besides update(), since a longer
// count or a new badge changes the size hint.
void ProjectTab::setCounts(bool chosen, int count, int waiting)
{
    if (chosen == m_chosen && count == m_count && waiting == m_waiting)
        return;
    m_chosen = chosen;
    m_count = count;
    m_waiting = waiting;
    setToolTip(waiting > 0 ? waitingText(waiting) : QString());
    updateGeometry();
    update();
}

QSize ProjectTab::sizeHint() const
{
    const double mark = m_project ? 18 : QFontMetricsF(Painting::font(11, QFont::DemiBold)).height();
    double width = 10 + mark + 7 + QFontMetricsF(Painting::font(13, QFont::Medium)).horizontalAdvance(title()) + 7
        + QFontMetricsF(Painting::font(12, QFont::Medium)).horizontalAdvance(QString::number(m_count)) + 12;
    if (m_waiting > 0)
        width += 7
            + std::max(18.0,
                       QFontMetricsF(Painting::font(11, QFont::Bold)).horizontalAdvance(QString::number(m_waiting))
                           + 10);
    // Rounded up, as cutting off the fraction would leave the text slightly short of room.
    return QSize(int(std::ceil(width)), int(kHeight));
}

void ProjectTab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The capsule leaves the bottom row free for its shadow, the same shape moved down by 1.
    // Everything inside is centred on the capsule, not on the widget.
    const QRectF capsule = QRectF(rect()).adjusted(0, 0, 0, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 15));
    painter.drawRoundedRect(capsule.translated(0, 1), capsule.height() / 2, capsule.height() / 2);
    painter.setBrush(BUI::raised.resolve(this));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    const QColor border = m_chosen ? tones(AccentState::shared().accent()).c500 : BUI::line.resolve(this);
    Painting::strokeInside(painter, capsule, capsule.height() / 2, border, m_chosen ? 1.5 : 1);

    const QColor ink = m_chosen ? palette().color(QPalette::WindowText) : BUI::text2.resolve(this);
    double x = 10;
    const double mid = capsule.center().y();
    if (m_project) {
        ProjectBadge::paint(painter, QRectF(x, mid - 9, 18, 18), *m_project, m_store.logos.get());
        x += 18 + 7;
    } else {
        const QPixmap symbol = Icons::pixmap(QStringLiteral("square.grid.2x2"), 11, ink);
        const QSizeF size = QSizeF(symbol.size()) / symbol.devicePixelRatio();
        painter.drawPixmap(QRectF(QPointF(x, mid - size.height() / 2), size), symbol, symbol.rect());
        x += size.width() + 7;
    }
    painter.setFont(Painting::font(13, QFont::Medium));
    painter.setPen(ink);
    const double titleWidth = QFontMetricsF(painter.font()).horizontalAdvance(title());
    // The extra point keeps rounding from clipping the last letter; `x` moves on by the measured
    // width alone.
    painter.drawText(QRectF(x, 0, titleWidth + 1, capsule.height()), Qt::AlignVCenter | Qt::AlignLeft, title());
    x += titleWidth + 7;
    painter.setFont(Painting::font(12, QFont::Medium));
    painter.setPen(BUI::text3.resolve(this));
    const QString count = QString::number(m_count);
    const double countWidth = QFontMetricsF(painter.font()).horizontalAdvance(count);
    painter.drawText(QRectF(x, 0, countWidth + 1, capsule.height()), Qt::AlignVCenter | Qt::AlignLeft, count);
    x += countWidth + 7;
    if (m_waiting > 0) {
        painter.setFont(Painting::font(11, QFont::Bold));
        const QString number = QString::number(m_waiting);
        // Never narrower than it is high, so a single digit sits in a circle of radius 9. A number
        // 14 wide stretches it to 24.
        const double w = std::max(18.0, QFontMetricsF(painter.font()).horizontalAdvance(number) + 10);
        const QRectF badge(x, mid - 9, w, 18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::goldFill.resolve(this));
        painter.drawRoundedRect(badge, 9, 9);
        painter.setPen(QColor(0, 0, 0, int(0.8 * 255)));
        painter.drawText(badge, Qt::AlignCenter, number);
    }
}

ProjectTabs::ProjectTabs(Store &store, QWidget *parent) : QScrollArea(parent), m_store(store)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setFixedHeight(kStripHeight);
    // Animating the bar's own value moves the row just as scrolling does. The policy above only
    // hides the bar; its range and value still work.
    m_scroll.setTargetObject(horizontalScrollBar());
    m_scroll.setPropertyName("value");
    // Tracking starts last, when the animation that refresh() may start already has its target.
    m_tracker.setUpdate([this] { refresh(); });
    m_tracker.track();
}

void ProjectTabs::refresh()
{
    const Snapshot &snapshot = m_store.snapshot.get();
    const std::optional<QString> filter = m_store.projectFilter.get();
    // The null check makes the first call build the row even when there are no projects, so the
    // first tab exists for the code below.
    if (!m_row || snapshot.projects != m_shownProjects) {
        // The tabs are made again only when the projects change.
        m_shownProjects = snapshot.projects;
        m_row = new QWidget;
        m_row->setAttribute(Qt::WA_TranslucentBackground);
        auto *layout = new QHBoxLayout(m_row);
        layout->setContentsMargins(14, 4, 14, 4);
        layout->setSpacing(6);
        // The row is always as wide as its tabs want: left to the scroll area, a row laid out
        // while hidden kept the squeezed tabs of counts that grew meanwhile.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        m_tabs.clear();
        m_tabs.append(new ProjectTab(m_store, std::nullopt, m_row));
        connect(m_tabs.last(), &QAbstractButton::clicked, this,
                [this] { m_store.setSidebarSelection(SidebarItem::all()); });
        for (const Project &project : snapshot.projects) {
            m_tabs.append(new ProjectTab(m_store, project, m_row));
            // The id is captured by value, because `project` is a reference that ends with the
            // loop.
            connect(m_tabs.last(), &QAbstractButton::clicked, this,
                    [this, id = project.id] { m_store.setSidebarSelection(SidebarItem::project(id)); });
        }
        for (ProjectTab *tab : std::as_const(m_tabs))
            layout->addWidget(tab);
        m_add = new AddProjectButton(m_row);
        connect(m_add, &QAbstractButton::clicked, this, [this] { m_store.pickProject(); });
        layout->addWidget(m_add);
        // The scroll area takes ownership and deletes the row it held, along with its tabs and
        // button. By now m_tabs and m_add point into the new row. The call comes after the layout
        // is filled, as QScrollArea requires the layout to be in place first.
        setWidget(m_row);
    }

    // Without a project it counts all agents, including any whose project isn't in the list, so
    // the first tab can show more than the others add up to.
    const auto counts = [&](const std::optional<QString> &project) {
        int count = 0;
        int waiting = 0;
        for (const Agent &agent : snapshot.agents) {
            if (project && agent.projectId != *project)
                continue;
            ++count;
            waiting += agent.status == Status::needsYou;
        }
        return std::pair{count, waiting};
    };
    const auto [all, allWaiting] = counts(std::nullopt);
    m_tabs.first()->setCounts(!filter, all, allWaiting);
    for (int i = 1; i < m_tabs.size(); ++i) {
        const QString &id = m_shownProjects[i - 1].id;
        const auto [count, waiting] = counts(id);
        // An empty filter equals no id, which leaves the first tab as the chosen one. A filter for
        // a project that isn't listed chooses no tab.
        m_tabs[i]->setCounts(filter == id, count, waiting);
    }
    fadeWhenOverflowing();
    // The outer optional is empty until the first refresh and so differs even from "no filter":
    // the first call centres too. Later on, changed counts alone don't pull the strip away from
    // where the user scrolled it.
    if (filter != m_shownFilter) {
        m_shownFilter = filter;
        centreChosen();
    }
}

void ProjectTabs::centreChosen()
{
    const auto chosen = std::find_if(m_tabs.begin(), m_tabs.end(), [](const ProjectTab *tab) { return tab->chosen(); });
    if (chosen == m_tabs.end())
        return;
    QScrollBar *bar = horizontalScrollBar();
    // Puts the tab's centre at half the viewport, within the bar's range. A centre at 500 in a
    // viewport 400 wide asks for 300; if the bar ends at 250, it stops there and the tab stands
    // right of the middle.
    const int target = std::clamp((*chosen)->geometry().center().x() - viewport()->width() / 2, bar->minimum(),
                                  bar->maximum());
    const Motion::Timing timing = Motion::timing(Motion::easeOut(), Motion::arriveMs);
    // Stopped first, then started from the bar's present value, so a choice made during a scroll
    // continues from where the strip is.
    m_scroll.stop();
    m_scroll.setStartValue(bar->value());
    m_scroll.setEndValue(target);
    m_scroll.setDuration(timing.ms);
    m_scroll.setEasingCurve(timing.curve);
    m_scroll.start();
}

} // namespace corvane

namespace corvane {

// Both the overflow test and the fade's mask are measured in the viewport's width, so a new size
// needs them worked out again.
void ProjectTabs::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    fadeWhenOverflowing();
}

void ProjectTabs::fadeWhenOverflowing()
{
    const double width = viewport()->width();
    // There may be no row yet when the first resize arrives. The point of tolerance keeps rounding
    // from causing a fade: in 400, a row of 401 fits and one of 402 overflows.
    m_overflows = m_row && m_row->sizeHint().width() > width + 1;
    // At a width of 36 or less the stop at 1 - 36 / width would fall to 0 or below, so no fade is
    // drawn, though m_overflows stays true.
    if (!m_overflows || width <= 36) {
        viewport()->setGraphicsEffect(nullptr);
        return;
    }
    QLinearGradient fade(0, 0, width, 0);
    fade.setColorAt(0, Qt::black);
    // Only the mask's alpha counts. At a width of 360 this stop is 0.9: opaque up to 324, then
    // fading to nothing at the edge.
    fade.setColorAt(1 - 36 / width, Qt::black);
    fade.setColorAt(1, Qt::transparent);
    auto *effect = new QGraphicsOpacityEffect(viewport());
    effect->setOpacityMask(fade);
    // The viewport owns the effect and deletes the one it had, so repeated calls don't stack them;
    // passing null above removes it the same way.
    viewport()->setGraphicsEffect(effect);
}

} // namespace corvane
