/*
 * Shows the sidebar's tree as painted rows in a scroll area, with real widgets, the sections,
 * stacked below them. Store changes lead to rebuild(), which compares a Shape, builds new rows and
 * then either repaints the few that differ or calls relayout() for new positions. Positions in
 * m_tops and click areas in m_hits are in content coordinates, so the scroll bar's value is
 * subtracted or added at each crossing to the viewport. Painting records the click areas that
 * mouse input later looks up. Clicks and keys change the selection or the stored arrangement, and
 * a change of the arrangement comes back as a rebuild.
 */
#include "sidebar/TreeView.h"

#include "link/Plural.h"
#include "sidebar/AgentLine.h"
#include "sidebar/FolderList.h"
#include "sidebar/Follow.h"
#include "sidebar/ProjectLookEditor.h"
#include "sidebar/ProjectOrder.h"
#include "sidebar/RepoDetail.h"
#include "sidebar/RepoText.h"
#include "sidebar/SidebarText.h"
#include "sidebar/SidebarTree.h"
#include "sidebar/TreeAccessible.h"
#include "store/Held.h"
#include "store/Store.h"
#include "ui/ClosesWithSubject.h"
#include "ui/Motion.h"
#include "ui/Popover.h"
#include "ui/StatusDots.h"

#include "platform/Defaults.h"
#include "ui/Labels.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace corvane {

namespace {

// Margins around the content in logical pixels. `spacing` is added after each row and visible
// section, so relayout() takes the last one off again before it adds bottomPad.
constexpr int sidePad = 10;
constexpr int topPad = 4;
constexpr int bottomPad = 10;
constexpr int spacing = 2;
// A pressed row's content shrinks to this, about its centre.
constexpr qreal pressedScale = 0.985;
// About 60 frames a second.
constexpr int frameMs = 16;

} // namespace

TreeView::TreeView(Store &store, SidebarHooks hooks, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_store(store)
    , m_tree(store)
    , m_navigation(store, m_tree)
    , m_hooks(std::move(hooks))
    , m_follow(new Follow(this, [this] { rebuild(); }))
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // Rows are laid out to the viewport's width, so there is nothing to scroll to sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Drops land on the viewport, which hands them to the view's handlers.
    viewport()->setAcceptDrops(true);
    // Without tracking, Qt sends move events only while a button is held, and no row would light
    // up under a passing pointer.
    viewport()->setMouseTracking(true);
    TreeAccessible::install();
    m_frames.setInterval(frameMs);
    connect(&m_frames, &QTimer::timeout, this, &TreeView::animate);
    // From here on paintEvent() has to fill each exposed area itself, as Qt erases nothing beneath
    // it.
    viewport()->setAutoFillBackground(false);
    // The tree paints its own ground, so a row painted again does not repaint the sidebar, the
    // splitter and the window under it.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(20);
    // The arrangement lives in the preferences: any change of it, from here or
    // elsewhere, rebuilds the rows.
    connect(&m_store.defaults(), &platform::Defaults::changed, this, [this](const QString &key) {
        // Other preferences share the same signal; a change of one of those leaves the rows alone.
        static const QStringList keys{SidebarArrangement::foldedKey, SidebarArrangement::openedKey,
                                      SidebarArrangement::orderKey, SidebarArrangement::sortKey,
                                      SidebarArrangement::pinnedKey};
        if (keys.contains(key))
            rebuildAll();
    });
    m_follow->run();
    // Logos come one by one after the projects: every badge is painted again.
    auto *logos = new Follow(this, [this] {
        m_store.logos.get();
        viewport()->update();
    });
    logos->run();
}

// An index outside the rows, such as the -1 that rowAt() gives for a gap, only clears the hover.
void TreeView::setHover(int index)
{
    // The fill fades in under the pointer as the one it left fades out. The row is held by its
    // key: rows that move under the pointer must not leave the one it was on filled.
    if (!m_hover.isEmpty())
        m_fades.set(RowFades::Look::hover, m_hover, false);
    m_hover = index >= 0 && index < m_rows.size() ? TreeRows::key(m_rows[index]) : QString();
    if (!m_hover.isEmpty())
        m_fades.set(RowFades::Look::hover, m_hover, true);
    animate();
}

// Takes a negative index or that of an existing row. m_shrunk is the row that looks pressed, while
// m_pressed is the one a release would activate: a press on a chip sets only the latter.
void TreeView::setPressed(int index)
{
    if (!m_shrunk.isEmpty())
        m_fades.set(RowFades::Look::pressed, m_shrunk, false);
    m_shrunk = index >= 0 ? TreeRows::key(m_rows[index]) : QString();
    if (!m_shrunk.isEmpty())
        m_fades.set(RowFades::Look::pressed, m_shrunk, true);
    animate();
}

// Called at the start of a paint, before the rows read their fades. It asks for another paint
// through animate(), so the early return for an unchanged row and ring is what keeps a still tree
// from painting over and over.
void TreeView::followSelection()
{
    const int current = currentIndex();
    const QString selected = current >= 0 ? TreeRows::key(m_rows[current]) : QString();
    // The ring needs both keyboard focus and a selected row that is listed; without focus the
    // selection keeps only its fill.
    const bool ring = hasFocus() && current >= 0;
    if (m_selectedKey == selected && m_ringOn == ring)
        return;
    // What shows at the first paint is simply there.
    const bool animated = m_selectedKey.has_value();
    const QString before = m_selectedKey.value_or(QString());
    // When only the focus changed, `before` equals `selected` and this part is passed over, so the
    // fill stays and the ring alone fades.
    if (!before.isEmpty() && before != selected) {
        m_fades.set(RowFades::Look::selected, before, false, animated);
        m_fades.set(RowFades::Look::ring, before, false, animated);
    }
    if (!selected.isEmpty()) {
        m_fades.set(RowFades::Look::selected, selected, true, animated);
        m_fades.set(RowFades::Look::ring, selected, ring, animated);
    }
    // Assistive tools hear of moves only: neither the first paint nor a mere change of focus is
    // announced.
    if (animated && selected != before && !selected.isEmpty())
        TreeAccessible::selectionMoved(this, selected);
    m_selectedKey = selected;
    m_ringOn = ring;
    animate();
}

// Serves both as the timer's tick and as the start of a fade. The update comes before the check,
// so the tick that finds every fade finished still paints the final state before the timer rests.
void TreeView::animate()
{
    viewport()->update();
    // A still tree runs no timer.
    if (!m_fades.moving())
        m_frames.stop();
    else if (!m_frames.isActive())
        m_frames.start();
}

QSize TreeView::sizeHint() const
{
    return {260, leastHeight()};
}

QSize TreeView::minimumSizeHint() const
{
    return {QAbstractScrollArea::minimumSizeHint().width(), leastHeight()};
}

// With no projects and no sections the header ends at 160. Three assumed rows of 28 plus spacing
// would reach 250, or 260 with the padding, so the result is cut to the tree's own height of 170.
int TreeView::leastHeight() const
{
    // The page rows, the "Proyectos" header and a few rows under it, or the whole tree when it
    // is shorter.
    constexpr int rowsUnderHeader = 3;
    const auto header = std::ranges::find(m_rows, TreeRow::Kind::header, &TreeRow::kind);
    // Between taking new rows and laying them out, m_tops can have another length than m_rows. The
    // answer is then 0 instead of a height read from the wrong place.
    if (header == m_rows.end() || m_tops.size() != m_rows.size())
        return 0;
    const qsizetype at = header - m_rows.begin();
    int bottom = m_tops[at] + header->height;
    // Rows that do not exist count with the default row height, and std::min() below takes them
    // back when the tree really ends sooner.
    for (qsizetype i = at + 1; i <= at + rowsUnderHeader; ++i)
        bottom += spacing + (i < m_rows.size() ? m_rows[i].height : TreeRow{}.height);
    return std::min(bottom + bottomPad, m_height) + 2 * frameWidth();
}

// Gathers what rebuild() compares to decide whether there is work to do. An agent counts with its
// id, project, folder, status and kind only: other changes, such as to its text, are left to the
// tracking of that agent's own row.
TreeView::Shape TreeView::shape() const
{
    const Snapshot &snapshot = m_store.snapshot.get();
    Shape shape{snapshot.projects,
                {},
                m_store.projectFilter.get(),
                m_store.folderFilter.get(),
                m_store.unseen(),
                int(snapshot.routines.value_or(QList<Routine>()).size()),
                m_tree.canAddProject()};
    shape.agents.reserve(snapshot.agents.size());
    for (const Agent &agent : snapshot.agents)
        shape.agents.append({agent.id, agent.projectId, agent.folder, agent.status, agent.kind});
    return shape;
}

// Forgets the last Shape so that the next run cannot stop early. Needed for changes that Shape
// does not hold, such as the stored arrangement or whether the pointer is over the tree.
void TreeView::rebuildAll()
{
    m_shape.reset();
    m_follow->run();
}

// Has four ways out: nothing changed, the same rows with some to repaint, other rows of equal
// heights in the same places, or a new layout. The cheaper ways come first because snapshots are
// frequent.
void TreeView::rebuild()
{
    // Read first, so that the rebuild follows all it depends on also when it stops here.
    Shape now = shape();
    if (m_shape == now)
        return;
    m_shape = std::move(now);
    const Snapshot &snapshot = m_store.snapshot.get();
    const QList<Project> projects = m_tree.projects();
    m_agents = ProjectOrder::byProject(snapshot.agents);
    QList<TreeRow> rows = TreeRows::build(m_tree.input(projects, m_agents));
    // Has to come before the comparison with m_rows. Row equality includes the height, so an
    // unfitted show-more line that takes two lines would make every rebuild look like a change.
    fitToWidth(rows);
    m_store.setSidebarOrder(ProjectOrder::agentOrder(projects, m_agents));
    // Badges draw a project's picture once the Store has it; ask for each new one once.
    for (const Project &project : projects) {
        const std::optional<QString> key = project.logoKey();
        // The key is remembered when the request is made, not when the picture arrives, so a later
        // rebuild does not ask for it again.
        if (key && !m_logosAsked.contains(*key)) {
            m_logosAsked.insert(*key);
            m_store.loadLogo(project);
        }
    }
    // Filled by position: the values must follow the order of the fields in
    // TreeRowPainter::Totals. Most are plain ints, so two swapped counts would still compile.
    const Totals totals{int(snapshot.agents.size()),
                        m_store.working(),
                        m_store.waiting(),
                        m_store.fresh(),
                        int(snapshot.routines.value_or(QList<Routine>()).size()),
                        m_tree.canAddProject(),
                        !m_tree.foldable().isEmpty(),
                        m_tree.anyOpen(),
                        m_tree.sorts()};
    const QSet<QString> &unseen = m_store.unseen();
    // For each project, the project itself and its agents' status, folder and unseen mark. Kept
    // from one rebuild to the next so that repaintChangedRows() can tell which of the two parts
    // changed.
    QHash<QString, ProjectShown> shown;
    for (const Project &project : snapshot.projects) {
        ProjectShown &entry = shown[project.id];
        entry.first = project;
        for (const Agent &agent : m_agents.value(project.id))
            entry.second.append({agent.status, agent.folder, unseen.contains(agent.id)});
    }
    // Snapshots come at every change of any agent: while the rows stand as they are, an agent's
    // row repaints by itself when its agent changes, and the others when their part does.
    if (rows == m_rows) {
        repaintChangedRows(shown, totals, unseen);
        return;
    }
    // The old rows stay at hand: m_pressed still counts in them, and they are compared with the
    // new ones below.
    const QList<TreeRow> before = std::exchange(m_rows, std::move(rows));
    m_keys.clear();
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_keys.insert(TreeRows::key(m_rows[i]), int(i));
    // A press held while the rows change follows its row; a row that went away ends it.
    if (m_pressed >= 0) {
        m_pressed = m_keys.value(TreeRows::key(before[m_pressed]), -1);
        if (m_pressed < 0)
            m_pressAt.reset();
    }
    // Entries of rows that are gone leave with their pictures and the handles that follow what
    // they read.
    m_painted.removeIf([this](const auto &painted) { return !m_keys.contains(painted.key()); });
    TreeAccessible::rowsChanged(this);
    // An agent whose status changes moves among its own: the rows it passed show another item
    // in the same place, and the rest of the tree, the sections under it too, stays.
    const auto height = [](const TreeRow &row) { return row.height; };
    // Equal heights in equal order mean that every top stays right, so no layout is needed. Two
    // agents of 40 pixels changing places pass; a 28 pixel terminal changing places with one of
    // them does not.
    if (std::ranges::equal(before, m_rows, {}, height, height)) {
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i] != before[i]) {
                // The controls of the row that stood here may lie elsewhere than the new one's.
                // Until the next paint records them, a click here counts as one on the row itself.
                m_hits.remove(int(i));
                viewport()->update(rowRect(int(i)));
            }
        }
        dropPicturesOutOfSight();
        repaintChangedRows(shown, totals, unseen);
        return;
    }
    // Taken over without comparing, as the whole viewport is painted again on this path.
    m_totals = totals;
    m_projectsShown = std::move(shown);
    m_unseen = unseen;
    // Rows in other places: their hit areas go, and every row is painted again (from its
    // picture where it shows the same).
    m_hits.clear();
    viewport()->update();
    relayout();
}

// Works out where each row and section stands, in content coordinates, and then updates the size
// hints, scroll range and section widgets. The row heights must already be fitted to the current
// width.
void TreeView::relayout()
{
    QList<int> tops(m_rows.size());
    int y = topPad;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        tops[i] = y;
        y += m_rows[i].height + spacing;
    }
    // The sections follow the project groups, each as tall as it asks for this width.
    const int width = viewport()->width() - 2 * sidePad;
    m_sectionTops.resize(m_sections.size());
    for (qsizetype i = 0; i < m_sections.size(); ++i) {
        QWidget *section = m_sections[i];
        // A hidden section gets a top too, though it takes no room, so that m_sectionTops keeps
        // the same indexes as m_sections.
        m_sectionTops[i] = y;
        if (section->isHidden())
            continue;
        const int height = section->hasHeightForWidth() ? section->heightForWidth(width) : section->sizeHint().height();
        section->resize(width, height);
        y += height + spacing;
    }
    // The stack's spacing goes between its items, not after the last.
    const int least = leastHeight();
    m_height = y - spacing + bottomPad;
    // The tree only grew or shrank, or a section under the rows laid itself out anew: the rows
    // stand where they stood and keep their pictures and hit areas.
    const bool rowsStand = tops == m_tops && viewport()->width() == m_laidWidth;
    m_tops = std::move(tops);
    // The width belongs to the test for rows that stand still: a wider viewport leaves the tops
    // alone but changes how each row is drawn and where its controls lie.
    m_laidWidth = viewport()->width();
    if (leastHeight() != least)
        updateGeometry();
    // The order matters: a shorter range can pull the scroll value back, and the sections are
    // placed by that value.
    setScrollRange();
    placeSections();
    if (rowsStand) {
        dropPicturesOutOfSight();
        return;
    }
    m_hits.clear();
    m_painted.clear();
    viewport()->update();
}

// A tree 500 high in a viewport of 300 scrolls from 0 to 200; one that fits gets the range 0 to 0.
void TreeView::setScrollRange()
{
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, m_height - viewport()->height()));
}

// Rows are painted at an offset, but sections are child widgets and have to be moved at each
// scroll. The second bound covers the moment when a section has been added and relayout() has not
// yet given it a top.
void TreeView::placeSections()
{
    for (qsizetype i = 0; i < m_sections.size() && i < m_sectionTops.size(); ++i)
        m_sections[i]->move(sidePad, m_sectionTops[i] - verticalScrollBar()->value());
}

// The distances are not needed: everything is placed from the scroll bar's present value. The
// viewport is painted again in full, which costs little as resting agent rows come from their
// pictures.
void TreeView::scrollContentsBy(int, int)
{
    dropPicturesOutOfSight();
    placeSections();
    viewport()->update();
}

// Keeps the memory for pictures to about what is on screen. Only the pixels go; the entry and its
// tracking stay, and paintRow() draws a new picture when it finds the size no longer matches.
void TreeView::dropPicturesOutOfSight()
{
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    for (auto it = m_painted.begin(); it != m_painted.end(); ++it) {
        const int index = m_keys.value(it.key(), -1);
        if (index < 0 || index >= m_tops.size() || m_tops[index] > bottom || m_tops[index] + m_rows[index].height < top)
            it->picture = {};
    }
}

void TreeView::addSection(QWidget *section)
{
    // A section hidden on purpose (nothing to show yet) stays hidden; any other shows.
    const bool hidden = section->isHidden() && section->testAttribute(Qt::WA_WState_ExplicitShowHide);
    // Changing the parent hides a widget, which is why its state is read before this and show() is
    // called after.
    section->setParent(viewport());
    section->installEventFilter(this);
    m_sections.append(section);
    if (!hidden)
        section->show();
    relayout();
}

// Watches the sections alone and lets each event go on to its section. A section that changes its
// layout or visibility moves those below it, hence the new layout.
bool TreeView::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_sections.contains(watched))
        return QAbstractScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::LayoutRequest:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        // Once the section has laid itself out anew.
        if (!m_relayoutQueued) {
            // One layout change tends to send several of these events; the flag folds them into a
            // single relayout().
            m_relayoutQueued = true;
            // With `this` as the context object, the queued call is dropped if the view is
            // destroyed first.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_relayoutQueued = false;
                    relayout();
                },
                Qt::QueuedConnection);
        }
        break;
    // The pointer has gone from a row onto a child widget. The viewport gets no move event for
    // that, so the row would otherwise stay lit.
    case QEvent::Enter: setHover(-1); break;
    default: break;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// The show-more line is the only kind whose height depends on the width. The width here must be
// the one that rowRect() and the painting use, or the text would be measured for another space.
void TreeView::fitToWidth(QList<TreeRow> &rows) const
{
    for (TreeRow &row : rows) {
        if (row.kind == TreeRow::Kind::moreFolders)
            row.height = TreeRowPainter::moreHeight(row, viewport()->width() - 2 * sidePad);
    }
}

void TreeView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Before relayout(), which adds these heights up into the tops.
    fitToWidth(m_rows);
    relayout();
}

// In viewport coordinates, ready for update() and for placing popovers. It can lie partly or
// wholly outside the viewport when the row is scrolled away.
QRect TreeView::rowRect(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    return QRect(sidePad, m_tops[index] - verticalScrollBar()->value(), viewport()->width() - 2 * sidePad,
                 m_rows[index].height);
}

// Looks only at the height; hitAt() checks the sides. With rows at 4 and 34, both 28 high, y = 31
// is in the first, while 32 and 33 fall in the gap and give -1, as does anything below the last
// row.
int TreeView::rowAt(QPoint point) const
{
    const int y = point.y() + verticalScrollBar()->value();
    const auto after = std::upper_bound(m_tops.begin(), m_tops.end(), y);
    if (after == m_tops.begin())
        return -1;
    const int index = int(after - m_tops.begin()) - 1;
    return y < m_tops[index] + m_rows[index].height ? index : -1;
}

// Known only once the row has been painted, as painting records the areas. Otherwise the result is
// an empty rectangle.
QRect TreeView::chipRect(int index) const
{
    for (const Hit &hit : m_hits.value(index)) {
        if (hit.spot == Spot::chip)
            return hit.rect.translated(0, -verticalScrollBar()->value()).toAlignedRect();
    }
    return {};
}

// Gives -1 when the selection has no row at present, as for an agent inside a folded project. Rows
// without a nav never match.
int TreeView::currentIndex() const
{
    const NavRow current = m_navigation.current();
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].nav == current)
            return int(i);
    }
    return -1;
}

// Scrolls by the least that brings the row in, with its padding: the first row, at 4, scrolls to
// 0, and a row from 400 to 428 in a viewport of 300 scrolls to 428 + 10 - 300 = 138.
void TreeView::ensureVisible(int index)
{
    if (index < 0)
        return;
    QScrollBar *bar = verticalScrollBar();
    const int top = m_tops[index];
    const int bottom = top + m_rows[index].height;
    if (top - topPad < bar->value())
        bar->setValue(top - topPad);
    else if (bottom + bottomPad > bar->value() + viewport()->height())
        bar->setValue(bottom + bottomPad - viewport()->height());
}

// Halfway through the fade the scale is 1 - 0.015 × 0.5 = 0.9925. With reduced motion it stays at
// 1, so a press does not move the content at all.
qreal TreeView::contentScale(int index) const
{
    if (index < 0 || index >= m_rows.size() || Motion::reduced())
        return 1;
    return 1 - (1 - pressedScale) * m_fades.value(RowFades::Look::pressed, TreeRows::key(m_rows[index]));
}

int TreeView::indexOf(const QString &key) const
{
    return m_keys.value(key, -1);
}

// Does what a click on the row's label does, without needing a pointer position. An index out of
// range is ignored.
void TreeView::activateRow(int index)
{
    if (index >= 0 && index < m_rows.size())
        activate(index, Spot::row);
}

// ---- Painting ----

void TreeView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    // The viewport is marked opaque, so whatever is not filled here would keep old pixels.
    painter.fillRect(event->rect(), viewport()->palette().color(QPalette::Window));
    painter.setRenderHint(QPainter::Antialiasing);
    m_tracking.paint([&] {
        followSelection();
        const int offset = verticalScrollBar()->value();
        const QRect visible = event->rect().translated(0, offset);
        // Rows are drawn in content coordinates, and the click areas they return are therefore in
        // content coordinates too, so scrolling does not outdate them.
        painter.translate(0, -offset);
        // The step back by one finds the row that begins above the exposed area but reaches into
        // it. The loop then runs until a row starts below that area.
        auto first = std::upper_bound(m_tops.begin(), m_tops.end(), visible.top());
        int index = first == m_tops.begin() ? 0 : int(first - m_tops.begin()) - 1;
        for (; index < m_rows.size() && m_tops[index] <= visible.bottom(); ++index) {
            // The rows asked for may lie far apart (a count at the top, an agent further down).
            if (!event->region().intersects(rowRect(index)))
                continue;
            paintRow(painter, index,
                     QRectF(sidePad, m_tops[index], viewport()->width() - 2 * sidePad, m_rows[index].height));
        }
    });
}

// For rows that kept their places: compares what was shown last with what is to be shown now and
// repaints just the rows concerned. The caller passes the new state, and the old one is replaced
// only at the end.
void TreeView::repaintChangedRows(const QHash<QString, ProjectShown> &projects, const Totals &totals,
                                  const QSet<QString> &unseen)
{
    QSet<QString> projectChanged; // the project itself: its name, look, folders, repository
    QSet<QString> agentsChanged; // the status, folder or unseen result of one of its agents
    for (auto it = projects.begin(); it != projects.end(); ++it) {
        // A project not seen before compares against an empty entry and so counts as changed.
        const ProjectShown before = m_projectsShown.value(it.key());
        if (before.first != it->first)
            projectChanged.insert(it.key());
        if (before.second != it->second)
            agentsChanged.insert(it.key());
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const TreeRow &row = m_rows[i];
        bool repaint = false;
        switch (row.kind) {
        case TreeRow::Kind::page:
        case TreeRow::Kind::header: repaint = TreeRowPainter::totalsShowDifferently(row, m_totals, totals); break;
        // An open project lists its agents under it instead of signalling their statuses.
        case TreeRow::Kind::project:
            repaint = projectChanged.contains(row.projectID) || (!row.open && agentsChanged.contains(row.projectID));
            break;
        case TreeRow::Kind::folder:
        case TreeRow::Kind::moreFolders:
            repaint = projectChanged.contains(row.projectID) || agentsChanged.contains(row.projectID);
            break;
        // Only the unseen mark is compared here. The rest of an agent's row is followed by the
        // tracking set up in paintRow().
        case TreeRow::Kind::agent: repaint = unseen.contains(row.agentID) != m_unseen.contains(row.agentID); break;
        }
        if (repaint) {
            // The entry has to go as well: an update alone would put the old picture back on
            // screen.
            m_painted.remove(TreeRows::key(row));
            viewport()->update(rowRect(int(i)));
        }
    }
    m_totals = totals;
    m_projectsShown = projects;
    m_unseen = unseen;
}

// Draws one row in one of two ways. An agent's row at rest comes from a kept picture, drawn anew
// only when needed; all other rows are painted directly. Both ways record the row's click areas
// for hitAt() and keep the handle that follows what was read.
void TreeView::paintRow(QPainter &painter, int index, const QRectF &rect)
{
    const TreeRow &row = m_rows[index];
    const QString key = TreeRows::key(row);
    const TreeRowPainter::Look look{m_fades.value(RowFades::Look::selected, key),
                                    m_fades.value(RowFades::Look::hover, key), m_fades.value(RowFades::Look::ring, key),
                                    contentScale(index), key == m_hover};
    // Each row follows what it read on its own, so one agent's change repaints its row. Its entry
    // is written once it has painted: a change met while painting may drop the old one.
    const auto paintOn = [&](QPainter &on, const QRectF &place) {
        QList<Hit> hits;
        // The callback holds the key, not the index, because the row may stand elsewhere by the
        // time something it read changes.
        TrackingHandle reads = track([&] { hits = m_painter.paint(on, viewport(), row, place, look); },
                                     [this, key] { repaintRow(key); });
        return std::pair(std::move(reads), std::move(hits));
    };
    // While a row fades, is pressed or lies under the pointer, its look can differ from frame to
    // frame, so a picture would be of no use. The entry is stored with an empty one, which makes
    // the first paint at rest draw it afresh.
    if (row.kind != TreeRow::Kind::agent || !look.atRest()) {
        auto [reads, hits] = paintOn(painter, rect);
        m_painted.insert(key, {std::move(reads), row, {}, {}});
        m_hits.insert(index, hits);
        return;
    }
    // The picture is sized in device pixels: a row of 240 by 40 at a ratio of 1.5 needs 360 by 60.
    // A move to a screen with another ratio fails the test below and brings a new picture.
    const qreal ratio = viewport()->devicePixelRatioF();
    const QSize pixels = (rect.size() * ratio).toSize();
    const auto kept = m_painted.constFind(key);
    if (kept == m_painted.cend() || !kept->reads || kept->row != row || kept->picture.size() != pixels
        || kept->picture.devicePixelRatio() != ratio) {
        QPixmap picture(pixels);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter onPicture(&picture);
        // A new painter starts with default hints; without this, rows would lose their
        // antialiasing when drawn into a picture.
        onPicture.setRenderHints(painter.renderHints());
        // Drawn from the origin, so the click areas in the entry are relative to the row and stay
        // right wherever the row moves. They are shifted to its place below.
        auto [reads, hits] = paintOn(onPicture, QRectF(QPointF(), rect.size()));
        onPicture.end();
        m_painted.insert(key, {std::move(reads), row, std::move(picture), std::move(hits)});
    }
    const PaintedRow &painted = m_painted[key];
    painter.drawPixmap(rect.topLeft(), painted.picture);
    QList<Hit> hits = painted.hits;
    for (Hit &hit : hits)
        hit.rect.translate(rect.topLeft());
    m_hits.insert(index, hits);
}

// Runs when something a row read has changed. If the row has gone in the meantime, only its entry
// is dropped.
void TreeView::repaintRow(const QString &key)
{
    m_painted.remove(key);
    if (const int index = indexOf(key); index >= 0)
        viewport()->update(rowRect(index));
}

// ---- Input ----

std::optional<std::pair<int, TreeView::Spot>> TreeView::hitAt(QPoint viewportPoint) const
{
    const int index = rowAt(viewportPoint);
    if (index < 0)
        return std::nullopt;
    // Click areas are stored in content coordinates, while the point arrives in those of the
    // viewport.
    const QPointF content(viewportPoint.x(), viewportPoint.y() + verticalScrollBar()->value());
    // Controls are tried before the row as a whole, since they lie inside it.
    for (const Hit &hit : m_hits.value(index)) {
        if (hit.rect.contains(content))
            return std::pair(index, hit.spot);
    }
    // The header does nothing by itself; only the controls on it react.
    if (m_rows[index].kind == TreeRow::Kind::header)
        return std::nullopt;
    // Leaves out the margins beside the row, which rowAt() does not look at.
    const QRect rect = rowRect(index);
    if (viewportPoint.x() < rect.left() || viewportPoint.x() > rect.right())
        return std::nullopt;
    return std::pair(index, Spot::row);
}

void TreeView::activate(int index, Spot spot)
{
    // A copy on purpose: folding, for one, changes the preferences, which can rebuild m_rows while
    // the row is still in use.
    const TreeRow row = m_rows[index];
    switch (spot) {
    case Spot::fold: toggleFold(row); return;
    case Spot::chip:
        openRepo(row.projectID, row.kind == TreeRow::Kind::folder ? std::optional(row.folder) : std::nullopt,
                 chipRect(index));
        return;
    case Spot::foldAll: m_tree.foldAll(); return;
    case Spot::addProject: m_store.pickProject(); return;
    case Spot::sortMenu: m_menus.sortMenu(this)->popup(QCursor::pos()); return;
    case Spot::row: break;
    }
    if (row.kind == TreeRow::Kind::moreFolders)
        showMoreFolders(row);
    else if (row.nav)
        m_navigation.select(*row.nav);
}

// The two sets work in opposite senses: projects are open unless listed as folded, and folders are
// closed unless listed as opened. remove() returns false for a missing entry, which is then added.
// Storing the set brings the rebuild, so nothing is repainted here.
void TreeView::toggleFold(const TreeRow &row)
{
    SidebarArrangement &arrangement = m_tree.arrangement();
    if (row.kind == TreeRow::Kind::project) {
        QSet<QString> folded = arrangement.folded();
        if (!folded.remove(row.projectID))
            folded.insert(row.projectID);
        arrangement.setFolded(folded);
    } else if (row.kind == TreeRow::Kind::folder) {
        QSet<QString> opened = arrangement.opened(row.projectID);
        if (!opened.remove(row.folder))
            opened.insert(row.folder);
        arrangement.setOpened(row.projectID, opened);
    }
}

// The showAll marker is kept in the same set as the names of the opened folders, so it is stored
// per project and toggled in the same way.
void TreeView::showMoreFolders(const TreeRow &row)
{
    QSet<QString> opened = m_tree.arrangement().opened(row.projectID);
    if (!opened.remove(FolderList::showAll))
        opened.insert(FolderList::showAll);
    m_tree.arrangement().setOpened(row.projectID, opened);
}

void TreeView::keyPressEvent(QKeyEvent *event)
{
    bool handled = false;
    switch (event->key()) {
    case Qt::Key_Down: handled = m_navigation.step(m_navigation.rows(), 1); break;
    case Qt::Key_Up: handled = m_navigation.step(m_navigation.rows(), -1); break;
    case Qt::Key_Right: handled = m_navigation.fold(true); break;
    case Qt::Key_Left: handled = m_navigation.fold(false); break;
    default: break;
    }
    if (!handled) {
        // An arrow the navigation had no use for, and any other key, goes to the base class, which
        // may still scroll by it.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    // Folding rebuilds the rows through the preferences; the selection is found after.
    rebuildAll();
    ensureVisible(currentIndex());
    viewport()->update();
}

void TreeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // m_pressAt and m_pressed together describe a press that may become a click or a drag. An
    // empty m_pressAt means that it can no longer become either.
    m_pressAt = event->position().toPoint();
    const auto hit = hitAt(*m_pressAt);
    m_pressed = hit ? hit->first : -1;
    // The fold button and the chip are controls of their own: only the row's label shrinks.
    setPressed(hit && hit->second == Spot::row ? hit->first : -1);
}

void TreeView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    const int hover = rowAt(at);
    // indexOf() gives -1 for an empty key just as rowAt() does for a gap, so moving about within
    // one row or one gap starts no new fade.
    if (hover != indexOf(m_hover))
        setHover(hover);
    const auto hit = hitAt(at);
    viewport()->setCursor(hit ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (!(event->buttons() & Qt::LeftButton) || !m_pressAt || m_pressed < 0)
        return;
    if ((at - *m_pressAt).manhattanLength() < QApplication::startDragDistance())
        return;
    const TreeRow &row = m_rows[m_pressed];
    // From here the press is no click any more, whatever kind of row it began on: the release
    // finds m_pressAt empty and activates nothing.
    m_pressAt.reset();
    setPressed(-1);
    if (row.kind != TreeRow::Kind::project)
        return;
    // A project's group is dragged by its header; its id is the payload.
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    // Copied into the drag data before exec(), during which events still run and the rows may be
    // replaced; `row` must not be used after that call.
    data->setText(row.projectID);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
    m_pressed = -1;
}

void TreeView::mouseReleaseEvent(QMouseEvent *event)
{
    // Comes first, so that the row also regains its size when the press has stopped counting as a
    // click.
    if (event->button() == Qt::LeftButton)
        setPressed(-1);
    if (event->button() != Qt::LeftButton || !m_pressAt) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_pressAt.reset();
    const auto hit = hitAt(event->position().toPoint());
    // A release on another row does nothing. On the same row, the spot under the release decides
    // what happens.
    if (hit && hit->first == m_pressed)
        activate(hit->first, hit->second);
    m_pressed = -1;
}

void TreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first click already selected the project; the second opens its name for editing.
    const auto hit = hitAt(event->position().toPoint());
    if (hit && hit->second == Spot::row && m_rows[hit->first].kind == TreeRow::Kind::project)
        openLook(m_rows[hit->first].projectID, true);
    else
        mousePressEvent(event);
}

void TreeView::enterEvent(QEnterEvent *event)
{
    QAbstractScrollArea::enterEvent(event);
    m_tree.setHovering(true);
    // Whether the pointer is over the tree is not part of Shape, so a plain rebuild() would see no
    // change and stop.
    rebuildAll();
}

void TreeView::leaveEvent(QEvent *event)
{
    QAbstractScrollArea::leaveEvent(event);
    m_tree.setHovering(false);
    setHover(-1);
    rebuildAll();
}

void TreeView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // The next paint runs followSelection(), which sees the changed focus and fades the ring.
    viewport()->update();
}

void TreeView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// Any text is let in at this point; whether it can land is decided row by row while it moves.
void TreeView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void TreeView::dragMoveEvent(QDragMoveEvent *event)
{
    const int index = rowAt(event->position().toPoint());
    // Pages, the header and the gaps between rows belong to no project and refuse the drop.
    if (event->mimeData()->hasText() && index >= 0 && !m_rows[index].projectID.isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TreeView::dropEvent(QDropEvent *event)
{
    const int index = rowAt(event->position().toPoint());
    if (index < 0 || m_rows[index].projectID.isEmpty())
        return event->ignore();
    // Any row of a project's group takes the drop for the group.
    const QStringList items = event->mimeData()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The tree decides whether the dropped items mean anything to it. Text it has no use for is
    // ignored, which the source of the drag sees as a refusal.
    if (m_tree.drop(items, m_rows[index].projectID))
        event->acceptProposedAction();
    else
        event->ignore();
}

bool TreeView::viewportEvent(QEvent *event)
{
    // A section asks for another height.
    if (event->type() == QEvent::LayoutRequest)
        relayout();
    // The rows' pictures hold the colours and fonts they were drawn with.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::StyleChange)
        m_painted.clear();
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = rowAt(help->pos());
        const QString text = index >= 0 ? tip(index, help->pos()) : QString();
        // Hides the tip of a row the pointer has just left when there is none for the present
        // place.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), Labels::plainTip(text), viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Controls have tips of their own; anywhere else on the row rowHelp() answers.
QString TreeView::tip(int index, QPoint point) const
{
    const TreeRow &row = m_rows[index];
    const Snapshot &snapshot = m_store.snapshot.peek();
    const auto hit = hitAt(point);
    // Null for rows without a project, and also when the project has left the snapshot.
    const Project *project = row.projectID.isEmpty() ? nullptr : snapshot.findProject(row.projectID);
    if (hit && hit->second == Spot::chip && project) {
        const Folder *folder = row.kind == TreeRow::Kind::folder ? FolderList::find(*project, row.folder) : nullptr;
        // A folder's chip describes the folder's repository. Where no folder is found, the
        // project's is used.
        const std::optional<RepoStatus> &repo = folder ? folder->repo : project->repo;
        return repo ? RepoText::summary(*repo) : QString();
    }
    if (hit && hit->second == Spot::fold)
        return row.open ? QStringLiteral("Plegar (←)") : QStringLiteral("Desplegar (→)");
    if (hit && hit->second == Spot::sortMenu)
        return SidebarText::sortMenu;
    if (hit && hit->second == Spot::foldAll)
        return SidebarText::foldAll(m_tree.anyOpen()).help;
    if (hit && hit->second == Spot::addProject)
        return SidebarText::addProject;
    return rowHelp(index);
}

QString TreeView::rowHelp(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    const TreeRow &row = m_rows[index];
    const Snapshot &snapshot = m_store.snapshot.peek();
    const Project *project = row.projectID.isEmpty() ? nullptr : snapshot.findProject(row.projectID);
    switch (row.kind) {
    // Page rows are built with a nav, so reading it without a check holds.
    case TreeRow::Kind::page: return SidebarText::navigation(*row.nav).help;
    case TreeRow::Kind::project: {
        if (!project)
            return {};
        // Whatever the row had to cut or leave out for want of room: the whole name, the whole
        // chip and the agents, then where the project lives.
        QStringList lines{project->name};
        if (project->repo)
            lines << RepoText::summary(*project->repo);
        // The agents are those of the last rebuild. A project with 3 agents, 1 of them waiting,
        // gets both counts on one line; with none waiting the second part is left out.
        if (const QList<Agent> agents = m_agents.value(project->id); !agents.isEmpty()) {
            const auto waiting = std::ranges::count(agents, Status::needsYou, &Agent::status);
            QString dots = Plural::agents(agents.size());
            if (waiting > 0)
                dots += QStringLiteral(" · ") + Plural::waiting(waiting);
            lines << dots;
        }
        lines << tr("%1\nDoble clic para cambiar el nombre").arg(project->path);
        return lines.join(QLatin1Char('\n'));
    }
    case TreeRow::Kind::folder: {
        if (!project)
            return {};
        // The whole chip too, which a narrow row shortens or leaves out.
        QString text = project->path + QLatin1Char('/') + row.folder;
        if (const Folder *folder = FolderList::find(*project, row.folder); folder && folder->repo)
            text += QLatin1Char('\n') + RepoText::summary(*folder->repo);
        return text;
    }
    case TreeRow::Kind::agent: {
        const Agent *agent = snapshot.findAgent(row.agentID);
        if (!agent)
            return {};
        return AgentLine::tip(*agent, snapshot.accounts);
    }
    // The header and the show-more line have no help text.
    default: return {};
    }
}

// The row in words, put together from the same state that its painting shows. Empty for an index
// out of range and for a project or agent that has left the snapshot.
QString TreeView::rowName(int index) const
{
    if (index < 0 || index >= m_rows.size())
        return {};
    const TreeRow &row = m_rows[index];
    const Snapshot &snapshot = m_store.snapshot.peek();
    switch (row.kind) {
    case TreeRow::Kind::page: {
        QStringList parts{SidebarText::navigation(*row.nav).title};
        // Only the inbox adds counts to its title, and a count of zero is left out.
        if (*row.nav == NavRow::page(Page::inbox)) {
            if (const int fresh = m_totals.fresh; fresh >= 1)
                parts << SidebarText::fresh(fresh);
            if (const int waiting = m_store.waiting(); waiting >= 1)
                parts << SidebarText::waiting(waiting);
        }
        return parts.join(QStringLiteral(", "));
    }
    case TreeRow::Kind::header: return SidebarText::projects;
    case TreeRow::Kind::project: {
        const Project *project = snapshot.findProject(row.projectID);
        if (!project)
            return {};
        QStringList parts{project->name};
        if (m_tree.arrangement().pinned().contains(project->id))
            parts << QStringLiteral("fijado");
        // Folded, its status dots speak for the agents it hides.
        if (const QList<Agent> agents = m_agents.value(project->id); !row.open && !agents.isEmpty())
            parts << StatusDots(agents, 0, m_unseen).label();
        return parts.join(QStringLiteral(", "));
    }
    case TreeRow::Kind::folder: return Folder::title(row.folder);
    case TreeRow::Kind::agent: {
        const Agent *agent = snapshot.findAgent(row.agentID);
        if (!agent)
            return {};
        const AgentLine::State state = AgentLine::state(*agent, m_unseen.contains(agent->id));
        // Joined with a comma only when there is a state to tell, so that no name ends in a bare
        // comma.
        return state.text.isEmpty() ? agent->shownName() : agent->shownName() + QStringLiteral(", ") + state.text;
    }
    case TreeRow::Kind::moreFolders: return SidebarText::moreFolders(row.hiddenFolders, row.showingAll);
    }
    return {};
}

// ---- Menus and popovers ----

void TreeView::contextMenuEvent(QContextMenuEvent *event)
{
    const int index = rowAt(event->pos());
    if (index < 0)
        return;
    const TreeRow &row = m_rows[index];
    QMenu *menu = m_menus.forRow(row, this);
    if (!menu)
        return;
    // popup() returns at once while the menu stays open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Gives an empty popover, not yet shown: the caller adds its widget to the layout, shows it and
// announces it.
Popover *TreeView::projectPopover(const QString &projectID, const std::optional<QString> &folder)
{
    auto *popover = new Popover(this);
    // It closes once its project or folder is gone, or another runner is in use.
    ClosesWithSubject::install(popover, [held = Held<Project>(m_store, projectID), folder] {
        return held && (!folder || FolderList::find(*held.get(), *folder));
    });
    auto *layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    return popover;
}

// `anchor` is in viewport coordinates, as chipRect() gives it. Without a folder the popover is
// about the project's own repository.
void TreeView::openRepo(const QString &projectID, const std::optional<QString> &folder, const QRect &anchor)
{
    Popover *popover = projectPopover(projectID, folder);
    popover->layout()->addWidget(new RepoDetail(m_store, projectID, folder, popover));
    popover->showBeside(viewport(), anchor);
    emit popoverOpened(popover);
}

void TreeView::openLook(const QString &projectID, bool renaming)
{
    // Stays -1 when the project has no row at present. The popover then stands by the top edge of
    // the view instead of a row.
    int index = -1;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].kind == TreeRow::Kind::project && m_rows[i].projectID == projectID)
            index = int(i);
    }
    Popover *popover = projectPopover(projectID, std::nullopt);
    popover->layout()->addWidget(new ProjectLookEditor(m_store, projectID, renaming, popover));
    popover->showBeside(viewport(), index >= 0 ? rowRect(index) : QRect(0, 0, width(), 0));
    emit popoverOpened(popover);
}

} // namespace corvane
