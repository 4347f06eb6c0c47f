/*
 * Draws one row of the sidebar's tree and returns the rectangles in it that react to clicks.
 * paint() draws the background, applies the pressed scale and passes the row to the function for
 * its kind; projects, folders and agents are looked up in the Store by the row's ids, and one that
 * is gone leaves its row without content. Marks are placed from the right edge inwards and the
 * text takes the width that remains, so the order of the steps decides the layout. moreHeight()
 * and paintMore() share moreLines(), which keeps the measured height and the painted lines in
 * agreement.
 */
#include "sidebar/TreeRowPainter.h"

#include "mascot/AgentFace.h"
#include "sidebar/AgentLine.h"
#include "sidebar/FolderList.h"
#include "sidebar/RepoText.h"
#include "sidebar/SidebarPaint.h"
#include "sidebar/SidebarText.h"
#include "sidebar/SidebarTree.h"
#include "store/Store.h"
#include "ui/Painting.h"
#include "ui/ProjectBadge.h"
#include "ui/StatusDots.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <tuple>
#include <utility>

namespace corvane {

namespace {

constexpr qreal labelPad = 8; // inside a row, left and right
constexpr qreal gap = 8; // between a row's items
constexpr qreal foldSpace = 14;
// The most status dots a folded project shows.
constexpr int dotsLimit = 5;

const QString &pageIcon(Page page)
{
    static const QHash<Page, QString> icons{
        {Page::board, QStringLiteral("square.grid.2x2")},
        {Page::inbox, QStringLiteral("tray")},
        {Page::activity, QStringLiteral("chart.bar.xaxis")},
        {Page::sessions, QStringLiteral("clock.arrow.circlepath")},
        {Page::routines, QStringLiteral("calendar.badge.clock")},
    };
    // The function returns a reference, so the fallback must outlive the call.
    static const QString none;
    const auto found = icons.find(page);
    return found == icons.end() ? none : *found;
}

// The page a page row opens: "all agents" is the board's.
Page pageOf(const TreeRow &row)
{
    // get_if gives null when nav holds something other than a page, so such a row counts as the
    // board, as does one without nav.
    const auto *page = row.nav ? std::get_if<NavRow::PageRow>(&row.nav->value) : nullptr;
    return page ? page->page : Page::board;
}

// The numbers of the totals a page row shows.
std::pair<int, int> pageNumbers(Page page, const TreeRowPainter::Totals &totals)
{
    // The pair changes its meaning with the page: all and working agents for the board, waiting
    // and fresh ones for the inbox, routines and an unused 0 for the routines. Activity and
    // sessions show no numbers, so their rows do not differ when the totals change.
    switch (page) {
    case Page::board: return {totals.agents, totals.working};
    case Page::inbox: return {totals.waiting, totals.fresh};
    case Page::routines: return {totals.routines, 0};
    case Page::activity:
    case Page::sessions: break;
    }
    return {0, 0};
}

// A badge with a number on a filled capsule, right-aligned at `right`.
QRectF badge(QPainter &painter, qreal right, qreal centreY, int value, const QColor &fill, const QColor &ink)
{
    const QFont font = Painting::font(11, QFont::Bold);
    // Leaves 12 units around the digits but is at least 20 wide: digits 7 wide would give 19 and
    // get 20, digits 14 wide get 26.
    const qreal width = std::max<qreal>(20, QFontMetricsF(font).horizontalAdvance(QString::number(value)) + 12);
    const QRectF box(right - width, centreY - 9, width, 18);
    painter.fillPath(Painting::capsule(box), fill);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(box, Qt::AlignCenter, QString::number(value));
    // The caller places the next mark from the left edge of this box.
    return box;
}

} // namespace

TreeRowPainter::TreeRowPainter(const Store &store, const SidebarTree &tree, const QHash<QString, QList<Agent>> &agents,
                               const Totals &totals, const QSet<QString> &unseen, const SidebarHooks &hooks)
    : m_store(store), m_tree(tree), m_agents(agents), m_totals(totals), m_unseen(unseen), m_hooks(hooks)
{
}

// Compares only what this kind of row draws from the totals. When the working agents go from 2 to
// 3, the board's row differs, while the inbox row and the header do not. Project, folder, agent
// and moreFolders rows read no totals, so they give false.
bool TreeRowPainter::totalsShowDifferently(const TreeRow &row, const Totals &before, const Totals &after)
{
    if (row.kind == TreeRow::Kind::header) {
        const auto buttons = [](const Totals &t) { return std::tie(t.canAddProject, t.foldable, t.anyOpen, t.sorts); };
        return buttons(before) != buttons(after);
    }
    return row.kind == TreeRow::Kind::page && pageNumbers(pageOf(row), before) != pageNumbers(pageOf(row), after);
}

QList<TreeRowPainter::Hit> TreeRowPainter::paint(QPainter &painter, const QWidget *widget, const TreeRow &row,
                                                 const QRectF &rect, const Look &look) const
{
    if (row.kind != TreeRow::Kind::header)
        SidebarPaint::rowBackground(painter, rect, look.selected, look.hover, look.ring);
    // Only the content shrinks while pressed; the fill and the ring keep their size.
    const qreal scale = look.scale;
    // Saving also confines the pens, brushes and fonts that the functions below set, so they do
    // not leak into the next row.
    painter.save();
    if (scale < 1) {
        // Scales around the row's centre: the centre is moved to the origin, the content shrunk,
        // and the centre moved back. At a scale of 0.5, a point 40 to the right of the centre
        // lands 20 to the right of it.
        painter.translate(rect.center());
        painter.scale(scale, scale);
        painter.translate(-rect.center());
    }
    // The hits stay in the unscaled coordinates of `rect`, even while the content is drawn
    // smaller.
    QList<Hit> hits;
    switch (row.kind) {
    case TreeRow::Kind::page: paintPage(painter, widget, row, rect); break;
    case TreeRow::Kind::header: paintHeader(painter, widget, rect, hits); break;
    case TreeRow::Kind::project: paintProject(painter, widget, row, rect, look.hovered, hits); break;
    case TreeRow::Kind::folder: paintFolder(painter, widget, row, rect, look.hovered, hits); break;
    case TreeRow::Kind::agent: paintAgent(painter, widget, row, rect); break;
    case TreeRow::Kind::moreFolders: paintMore(painter, widget, row, rect); break;
    }
    painter.restore();
    return hits;
}

void TreeRowPainter::paintPage(QPainter &painter, const QWidget *w, const TreeRow &row, const QRectF &rect) const
{
    const Page page = pageOf(row);
    const auto [count, more] = pageNumbers(page, m_totals);
    const int waiting = page == Page::inbox ? count : 0;
    const qreal cy = rect.center().y();
    qreal x = rect.left() + labelPad;
    QColor tint = SidebarPaint::accentInk(w);
    if (page == Page::inbox)
        tint = waiting > 0 ? Theme::lucero.resolve(w) : SidebarPaint::secondary(w);
    SidebarPaint::icon(painter, pageIcon(page), 13, tint, QRectF(x, rect.top(), 20, rect.height()));
    x += 20 + gap;

    // The trailing marks first, right to left, so the title takes what is left.
    qreal right = rect.right() - labelPad;
    if (page == Page::board) {
        // The total is passed on even when it is 0, while the working number beside it appears
        // only from 1 on.
        right = SidebarPaint::count(painter, right, cy, count, w).left() - 6;
        if (const int working = more; working >= 1) {
            const QFont font = Painting::font(11, QFont::DemiBold);
            const qreal width = QFontMetricsF(font).horizontalAdvance(QString::number(working));
            painter.setFont(font);
            painter.setPen(SidebarPaint::accentInk(w));
            // One unit wider than measured, so that rounding does not cut off the last digit.
            painter.drawText(QRectF(right - width, rect.top(), width + 1, rect.height()), Qt::AlignVCenter,
                             QString::number(working));
            right -= width + 6;
        }
    } else if (page == Page::inbox) {
        // The waiting badge takes the right edge and the fresh one goes 6 units to its left. With
        // no one waiting, the fresh badge moves to the edge.
        if (waiting >= 1) {
            QColor ink = Qt::black;
            ink.setAlphaF(0.8);
            right = badge(painter, right, cy, waiting, Theme::goldFill.resolve(w), ink).left() - 6;
        }
        if (const int fresh = more; fresh >= 1)
            right = badge(painter, right, cy, fresh, Theme::freshFill.resolve(w), Theme::freshInk.resolve(w)).left()
                - 6;
    } else if (page == Page::routines) {
        if (const int routines = count; routines != 0)
            right = SidebarPaint::count(painter, right, cy, routines, w).left() - 6;
    }
    const bool strong = page == Page::inbox && waiting > 0;
    // A page row must carry a nav, since it is dereferenced here.
    Painting::text(painter, SidebarText::navigation(*row.nav).title,
                   Painting::font(13, strong ? QFont::DemiBold : QFont::Normal),
                   strong ? Theme::lucero.resolve(w) : SidebarPaint::primary(w), x, cy, right - 4 - x);
}

void TreeRowPainter::paintHeader(QPainter &painter, const QWidget *w, const QRectF &rect, QList<Hit> &hits) const
{
    const QRectF line = rect.adjusted(labelPad, 14, -4, -3);
    // The 80 units kept free hold the buttons: three of 22 with two gaps of 6 take 78.
    Painting::text(painter, SidebarText::projects, Painting::font(12, QFont::DemiBold), SidebarPaint::secondary(w),
                   line.left(), line.center().y(), line.width() - 80);
    qreal right = line.right();
    // Draws one button and moves `right` past it. A disabled one is fainter and adds no hit, so a
    // click there finds nothing, but it still takes its place.
    const auto button = [&](const QString &symbol, Spot spot, bool enabled) {
        const QRectF box(right - 22, line.center().y() - 11, 22, 22);
        QColor color = SidebarPaint::secondary(w);
        if (!enabled)
            color.setAlphaF(0.45);
        SidebarPaint::icon(painter, symbol, 11, color, box);
        if (enabled)
            hits.append({box, spot});
        right -= 22 + 6;
    };
    button(QStringLiteral("folder.badge.plus"), Spot::addProject, m_totals.canAddProject);
    // The buttons run from right to left, and one that is left out leaves no hole: without
    // foldable projects, the sort button moves next to the add button.
    if (m_totals.foldable)
        button(m_totals.anyOpen ? QStringLiteral("rectangle.compress.vertical")
                                : QStringLiteral("rectangle.expand.vertical"),
               Spot::foldAll, true);
    if (m_totals.sorts)
        button(QStringLiteral("arrow.up.arrow.down"), Spot::sortMenu, true);
}

void TreeRowPainter::paintProject(QPainter &painter, const QWidget *w, const TreeRow &row, const QRectF &rect,
                                  bool hovered, QList<Hit> &hits) const
{
    const Project *project = m_store.snapshot.peek().findProject(row.projectID);
    if (!project)
        return;
    const qreal cy = rect.center().y();
    qreal x = rect.left() + labelPad;
    if (row.foldable) {
        // The clickable strip starts at the row's edge and ends 4 units past the arrow, 26 units
        // wide against the arrow's 14.
        const QRectF fold(rect.left(), rect.top(), labelPad + foldSpace + 4, rect.height());
        SidebarPaint::chevron(painter, QRectF(x, rect.top(), foldSpace, rect.height()), row.open,
                              hovered ? SidebarPaint::secondary(w) : SidebarPaint::tertiary(w));
        hits.append({fold, Spot::fold});
    }
    // Advances even when no arrow was drawn, so badges and names line up between foldable and
    // other projects.
    x += foldSpace + gap;
    ProjectBadge::paint(painter, QRectF(x, cy - 9, 18, 18), *project, m_store.logos.peek());
    x += 18 + gap;

    qreal right = rect.right() - labelPad;
    const QList<Agent> agents = m_agents.value(project->id);
    const bool pinned = m_tree.arrangement().pinned().contains(project->id);
    // The pin takes 12 units and the space before it 4.
    const qreal pinWidth = pinned ? 16 : 0;
    // A folded project sums up its agents in status dots. The name keeps its first letters
    // at least; the git chip and the dots give way around them (fitHeader).
    const bool dotted = !row.open && !agents.isEmpty();
    const QFont nameFont = Painting::font(13, QFont::DemiBold);
    const auto dotsWidth = [&](int dots) { return dotted ? StatusDots(agents, dots, m_unseen).width() : 0; };
    const auto chipWidth = [&](int parts) { return SidebarPaint::repoChipWidth(*project->repo, parts); };
    // Gets the room left without the pin, the least width of the name, and the most dots and chip
    // parts there could be: 9 dots to show are offered as 5, 3 as 3, and a project without a repo
    // offers 0 parts. The two lambdas let it measure smaller numbers of each.
    const SidebarPaint::HeaderMarks marks = SidebarPaint::fitHeader(
        right - pinWidth - x, SidebarPaint::textFloor(project->name, nameFont),
        dotted ? int(std::min<qsizetype>(StatusDots::shown(agents, m_unseen).size(), dotsLimit)) : 0,
        project->repo ? int(RepoText::chip(*project->repo).size()) : 0, dotsWidth, chipWidth);
    // Worked out before `right` moves below, because it subtracts the width of all the marks from
    // the row's edge at once.
    const qreal nameRight = right - SidebarPaint::marksWidth(marks, dotsWidth, chipWidth) - pinWidth;
    if (dotted) {
        const StatusDots dots(agents, marks.dots, m_unseen);
        dots.paint(painter, right, cy, w);
        // Dots that take no width must not leave their spacing behind either, or the chip would
        // stand away from the edge.
        if (const qreal width = dots.width(); width > 0)
            right -= width + SidebarPaint::dotsSpace;
    }
    if (project->repo && marks.chipParts > 0) {
        const QRectF chip = SidebarPaint::repoChip(painter, *project->repo, right, cy, w, marks.chipParts);
        hits.append({chip, Spot::chip});
    }
    // The returned width puts the pin right behind the name, not at the row's edge. The maximum
    // keeps a very narrow row from passing a negative width.
    const qreal nameWidth = Painting::text(painter, project->name, nameFont, SidebarPaint::primary(w), x, cy,
                                           std::max<qreal>(0, nameRight - x));
    if (pinned)
        SidebarPaint::icon(painter, QStringLiteral("pin.fill"), 10, SidebarPaint::tertiary(w),
                           QRectF(x + nameWidth + 4, rect.top(), 12, rect.height()));
}

void TreeRowPainter::paintFolder(QPainter &painter, const QWidget *w, const TreeRow &row, const QRectF &rect,
                                 bool hovered, QList<Hit> &hits) const
{
    const Project *project = m_store.snapshot.peek().findProject(row.projectID);
    const Folder *folder = project ? FolderList::find(*project, row.folder) : nullptr;
    if (!folder)
        return;
    const qreal cy = rect.center().y();
    // The indent moves only the left side, so the marks of nested rows stay aligned with those of
    // the projects above.
    const QRectF inner = rect.adjusted(row.indent, 0, 0, 0);
    qreal x = inner.left() + labelPad;
    if (row.foldable) {
        SidebarPaint::chevron(painter, QRectF(x, rect.top(), foldSpace, rect.height()), row.open,
                              hovered ? SidebarPaint::secondary(w) : SidebarPaint::tertiary(w));
        // The strip begins at the indent, so a click to the left of it does not fold the folder.
        hits.append({QRectF(inner.left(), rect.top(), labelPad + foldSpace + 4, rect.height()), Spot::fold});
    }
    x += foldSpace + gap;
    SidebarPaint::icon(painter, QStringLiteral("folder"), 12, SidebarPaint::tertiary(w),
                       QRectF(x, rect.top(), 16, rect.height()));
    x += 16 + gap;

    // A closed folder with folders inside counts and signals the agents of all of them.
    const QList<Agent> agents = m_agents.value(project->id);
    // The slash keeps folders apart that merely begin alike: for "lib", "lib/core" matches and
    // "library" does not.
    const QString below = folder->name + QLatin1Char('/');
    QList<Agent> counted;
    for (const Agent &agent : agents) {
        // An open folder, or one that cannot fold, counts only the agents placed directly in it.
        if (agent.folder == folder->name
            || (row.foldable && !row.open && agent.folder && agent.folder->startsWith(below)))
            counted.append(agent);
    }
    qreal right = rect.right() - labelPad;
    if (!counted.isEmpty())
        right = SidebarPaint::count(painter, right, cy, int(counted.size()), w).left() - gap;
    // The waiting dot keeps its place; the title keeps its first letters and the git chip
    // gives way from its end around it, as a project's header does.
    const bool waiting = !row.open
        && std::ranges::any_of(counted, [](const Agent &a) { return a.status == Status::needsYou; });
    // The dot is 6 wide and the gap 8. These 14 units are taken off before the chip is fitted, so
    // the chip cannot use up the dot's place.
    const qreal dotWidth = waiting ? 6 + gap : 0;
    const QFont titleFont = Painting::font(13);
    const QString title = Folder::title(folder->name);
    // fitHeader() also serves project rows; a folder has no status dots, so it offers 0 of them
    // with a width of 0.
    const auto noDots = [](int) { return 0.0; };
    const auto chipWidth = [&](int parts) { return SidebarPaint::repoChipWidth(*folder->repo, parts); };
    // The chip's width is read from the repo, so the fitting takes place only for a folder that
    // has one.
    const SidebarPaint::HeaderMarks marks = folder->repo
        ? SidebarPaint::fitHeader(right - dotWidth - x, SidebarPaint::textFloor(title, titleFont, 8, Qt::ElideMiddle),
                                  0, int(RepoText::chip(*folder->repo).size()), noDots, chipWidth)
        : SidebarPaint::HeaderMarks{};
    if (marks.chipParts > 0) {
        const QRectF chip = SidebarPaint::repoChip(painter, *folder->repo, right, cy, w, marks.chipParts);
        hits.append({chip, Spot::chip});
        // Only a chip that was drawn moves the edge, so without one the dot and the title use its
        // space.
        right = chip.left() - gap;
    }
    if (waiting) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::lucero.resolve(w));
        painter.drawEllipse(QPointF(right - 3, cy), 3, 3);
        right -= dotWidth;
    }
    // Shortened in the middle, as measured for the floor above, so that both the start and the end
    // of the title stay readable.
    Painting::text(painter, title, titleFont, SidebarPaint::secondary(w), x, cy, right - 4 - x, Qt::ElideMiddle);
}

void TreeRowPainter::paintAgent(QPainter &painter, const QWidget *w, const TreeRow &row, const QRectF &rect) const
{
    const std::optional<Agent> &agent = m_store.agent(row.agentID);
    if (!agent)
        return;
    const bool shell = agent->kind == Agent::Kind::shell;
    const QRectF inner = rect.adjusted(row.indent, 0, 0, 0);
    qreal x = inner.left() + labelPad;
    // The face is 24 wide with 1 unit on either side, which makes its 26; a terminal's icon gets
    // 20.
    const qreal markWidth = shell ? 20 : 26;
    if (shell)
        SidebarPaint::icon(painter, QStringLiteral("apple.terminal"), 11, SidebarPaint::tertiary(w),
                           QRectF(x, rect.top(), markWidth, rect.height()));
    else
        AgentFace::paint(painter, QRectF(x + 1, rect.center().y() - 12, 24, 24), *agent, ZozevLevel::chip, false);
    x += markWidth + gap;

    // Terminals have no preview, so their row keeps a single line.
    const std::optional<QString> preview = shell ? std::nullopt : AgentLine::preview(*agent, m_hooks.failureCause);
    // With a preview, the two lines are centred 8 above and 8 below the middle: in a row 44 high
    // that starts at 0, at 14 and 30. Without one, the only line sits in the middle.
    const qreal firstY = preview ? rect.top() + rect.height() / 2 - 8 : rect.center().y();
    qreal right = rect.right() - labelPad;

    const AgentLine::State state = AgentLine::state(*agent, m_unseen.contains(agent->id));
    if (state.kind != AgentLine::State::Kind::none) {
        // A plain label stays light. The other states are bolder, and those that wait or are fresh
        // replace the tertiary colour with their own.
        const bool strong = state.kind != AgentLine::State::Kind::label;
        const QFont font = Painting::font(11, strong ? QFont::DemiBold : QFont::Normal);
        const qreal width = QFontMetricsF(font).horizontalAdvance(state.text);
        QColor color = SidebarPaint::tertiary(w);
        if (state.kind == AgentLine::State::Kind::waits)
            color = Theme::lucero.resolve(w);
        else if (state.kind == AgentLine::State::Kind::fresh)
            color = Theme::fresh.resolve(w);
        Painting::text(painter, state.text, font, color, right - width, firstY, width + 1);
        right -= width;
        if (state.kind == AgentLine::State::Kind::fresh) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::freshDot.resolve(w));
            // The dot is 7 wide and ends 4 units before the text, which makes the 11 taken off
            // below.
            painter.drawEllipse(QPointF(right - 4 - 3.5, firstY), 3.5, 3.5);
            right -= 11;
        }
        right -= 6;
    }
    // Placed after the state, so it sits to the left of it, or at the edge when there is no state.
    if (agent->pullRequest) {
        const RepoText::ChipPart mark = RepoText::pullMark(*agent->pullRequest);
        const QFont font = Painting::font(11, QFont::Medium);
        const qreal width = QFontMetricsF(font).horizontalAdvance(mark.text);
        Painting::text(painter, mark.text, font,
                       mark.tone == RepoText::ChipPart::Tone::danger ? Theme::danger.resolve(w)
                                                                     : SidebarPaint::tertiary(w),
                       right - width, firstY, width + 1);
        right -= width + 6;
    }
    const QFont nameFont = Painting::font(13, QFont::Medium);
    const QFont roleFont = Painting::font(11, QFont::Medium);
    const std::optional<QString> role = agent->shownRole();
    // The name and the role's capsule show their first letters at least; the role goes first.
    const AgentLine::Widths widths = AgentLine::firstLine(
        right - 4 - x, QFontMetricsF(nameFont).horizontalAdvance(agent->shownName()),
        SidebarPaint::textFloor(agent->shownName(), nameFont),
        role ? QFontMetricsF(roleFont).horizontalAdvance(*role) + 10 : 0,
        role ? SidebarPaint::textFloor(*role, roleFont) + 10 : 0);
    const qreal nameWidth = Painting::text(painter, agent->shownName(), nameFont, SidebarPaint::primary(w), x, firstY,
                                           widths.name);
    // The role is dereferenced below, so a width above 0 has to mean that there is one. At 0 the
    // capsule is left out altogether.
    if (widths.role > 0) {
        // Follows the width the name was drawn with, so the capsule stands right behind a short
        // name.
        const qreal roleX = x + nameWidth + 6;
        const QRectF capsule(roleX, firstY - 7.5, widths.role, 15);
        QColor fill = SidebarPaint::primary(w);
        fill.setAlphaF(0.07);
        painter.fillPath(Painting::capsule(capsule), fill);
        Painting::text(painter, *role, roleFont, SidebarPaint::secondary(w), roleX + 5, firstY, widths.role - 10);
    }
    // The state and the pull request stand on the first line only, so the preview runs on to the
    // row's right padding.
    if (preview)
        Painting::text(painter, *preview, Painting::font(12), SidebarPaint::secondary(w), x, firstY + 16,
                       rect.right() - labelPad - x);
}

namespace {

// Used both for wrapping and for painting the text; if the two differed, the lines would not fit
// the room they were wrapped for.
constexpr qreal moreSymbol = 16;
constexpr qreal moreOneLine = 24;

QFont moreFont()
{
    return Painting::font(12);
}

// Where the text of the line under a project's folders starts inside its row, and its lines.
QStringList moreLines(const TreeRow &row, qreal width)
{
    // A row 240 wide with an indent of 20 leaves 180 for the text: 240 - 20 - 16 of padding - 16
    // for the symbol - 8 for the gap.
    const qreal room = width - row.indent - 2 * labelPad - moreSymbol - gap;
    return Painting::wrapped(SidebarText::moreFolders(row.hiddenFolders, row.showingAll), moreFont(), room, 2);
}

} // namespace

int TreeRowPainter::moreHeight(const TreeRow &row, qreal width)
{
    const qsizetype lines = moreLines(row, width).size();
    // The first line takes 24 and each further one adds a line spacing: with a spacing of 15, two
    // lines give 39. The cast drops any fraction.
    return int(moreOneLine + (lines - 1) * QFontMetricsF(moreFont()).lineSpacing());
}

void TreeRowPainter::paintMore(QPainter &painter, const QWidget *w, const TreeRow &row, const QRectF &rect) const
{
    const QRectF inner = rect.adjusted(row.indent, 0, 0, 0);
    qreal x = inner.left() + labelPad;
    SidebarPaint::icon(painter, row.showingAll ? QStringLiteral("chevron.up") : QStringLiteral("ellipsis"), 10,
                       SidebarPaint::tertiary(w), QRectF(x, rect.top(), moreSymbol, rect.height()));
    x += moreSymbol + gap;
    // Wrapped again from the painted width, so moreHeight() must have been given the same width;
    // otherwise the text may break into more lines than the row has room for.
    const QStringList lines = moreLines(row, rect.width());
    const qreal spacing = QFontMetricsF(moreFont()).lineSpacing();
    // The centre of the first line, chosen so that the block as a whole is centred: two lines with
    // a spacing of 15 lie 7.5 above and 7.5 below the middle.
    qreal y = rect.center().y() - (lines.size() - 1) * spacing / 2;
    for (const QString &line : lines) {
        Painting::text(painter, line, moreFont(), SidebarPaint::tertiary(w), x, y, rect.right() - labelPad - x);
        y += spacing;
    }
}
} // namespace corvane
