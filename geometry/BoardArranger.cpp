#include "BoardArranger.h"

#include "CardSize.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace boardkit {

namespace {

using CardRefs = std::vector<const BoardCard *>;

// Status lanes draw no project zones, so they stand closer than project columns.
constexpr double laneSpacing = 72;
// A project column leaves room for its zone on both sides and the space between zones.
constexpr double columnSpacing = 2 * BoardArranger::zonePadding + BoardArranger::Shelf::between;

// Lanes keep every card's size, except that unkept shells shrink to a terminal strip.
Size laneSize(const BoardCard &card)
{
    if (card.keepsSize || !card.isShell)
        return card.size;
    return CardSize::terminal;
}

// Columns and zones also snap unkept cards to the nearest preset.
Size tidySize(const BoardCard &card)
{
    if (card.keepsSize)
        return card.size;
    return card.isShell ? CardSize::terminal : CardSize::nearest(card.size);
}

CardRefs refs(const std::vector<BoardCard> &cards)
{
    CardRefs result;
    result.reserve(cards.size());
    for (const BoardCard &card : cards)
        result.push_back(&card);
    return result;
}

void putShellsLast(CardRefs &cards)
{
    std::stable_partition(cards.begin(), cards.end(), [](const BoardCard *card) { return !card->isShell; });
}

// The cards of each listed project, in list order; a project listed twice keeps
// only its first place so that no card is placed twice.
std::vector<CardRefs> groupByProject(const std::vector<BoardCard> &cards, const std::vector<std::string> &projects)
{
    std::vector<CardRefs> groups;
    std::unordered_map<std::string_view, std::size_t> groupOf;
    for (const std::string &project : projects) {
        if (groupOf.emplace(project, groups.size()).second)
            groups.emplace_back();
    }
    for (const BoardCard &card : cards) {
        if (auto found = groupOf.find(card.project); found != groupOf.end())
            groups[found->second].push_back(&card);
    }
    return groups;
}

// Each non-empty group becomes a column of stacked cards, left to right.
std::vector<BoardArranger::Placement> stackColumns(const std::vector<CardRefs> &columns,
                                                   Size (*sizeOf)(const BoardCard &), double spacing)
{
    std::vector<BoardArranger::Placement> placements;
    double x = 0;
    for (const CardRefs &column : columns) {
        if (column.empty())
            continue;
        double y = 0;
        double widest = 0;
        for (const BoardCard *card : column) {
            const Size size = sizeOf(*card);
            placements.push_back({card->id, Rect({x, y}, size)});
            y += size.height + BoardArranger::gap;
            widest = std::max(widest, size.width);
        }
        x += widest + spacing;
    }
    return placements;
}

CardRefs threadedOrder(const CardRefs &cards)
{
    std::unordered_set<std::string_view> ids;
    std::unordered_map<std::string_view, std::vector<std::size_t>> children;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        ids.insert(cards[i]->id);
        if (cards[i]->parent)
            children[*cards[i]->parent].push_back(i);
    }

    CardRefs result;
    result.reserve(cards.size());
    std::vector<bool> reached(cards.size(), false);
    std::vector<std::size_t> pending;
    auto visit = [&](std::size_t root) {
        // Depth first without recursion, so a long chain of children cannot exhaust the stack.
        pending.push_back(root);
        while (!pending.empty()) {
            const std::size_t i = pending.back();
            pending.pop_back();
            if (reached[i])
                continue;
            reached[i] = true;
            result.push_back(cards[i]);
            if (auto found = children.find(cards[i]->id); found != children.end())
                pending.insert(pending.end(), found->second.rbegin(), found->second.rend());
        }
    };
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const auto &parent = cards[i]->parent;
        if (!parent || !ids.contains(*parent))
            visit(i);
    }
    // Cards whose ancestry loops back on itself have no root to hang from.
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (!reached[i])
            result.push_back(cards[i]);
    }
    return result;
}

// Turns widths (or heights) laid side by side with gaps into their offsets;
// returns the total length.
double toOffsets(std::vector<double> &lengths)
{
    double offset = 0;
    for (double &length : lengths) {
        const double next = offset + length + BoardArranger::gap;
        length = offset;
        offset = next;
    }
    return offset - BoardArranger::gap;
}

BoardArranger::ShelfLayout shelfOf(const CardRefs &cards)
{
    constexpr double gap = BoardArranger::gap;
    CardRefs plain;
    CardRefs shells;
    for (const BoardCard *card : cards)
        (card->isShell ? shells : plain).push_back(card);
    plain = threadedOrder(plain);

    BoardArranger::ShelfLayout layout;
    layout.frames.reserve(cards.size());

    // Plain cards: a grid of up to two columns, each as wide as its widest card,
    // each row as tall as its tallest.
    const std::size_t columnCount = std::min<std::size_t>(plain.size(), 2);
    double gridWidth = 0;
    double gridHeight = 0;
    if (columnCount > 0) {
        const std::size_t rowCount = (plain.size() + columnCount - 1) / columnCount;
        std::vector<Size> sizes;
        sizes.reserve(plain.size());
        std::vector<double> columnX(columnCount, 0);
        std::vector<double> rowY(rowCount, 0);
        for (std::size_t i = 0; i < plain.size(); ++i) {
            sizes.push_back(tidySize(*plain[i]));
            columnX[i % columnCount] = std::max(columnX[i % columnCount], sizes.back().width);
            rowY[i / columnCount] = std::max(rowY[i / columnCount], sizes.back().height);
        }
        gridWidth = toOffsets(columnX);
        gridHeight = toOffsets(rowY);
        for (std::size_t i = 0; i < plain.size(); ++i) {
            const Point origin{columnX[i % columnCount], rowY[i / columnCount]};
            layout.frames.push_back({plain[i]->id, Rect(origin, sizes[i])});
        }
    }

    // Shell cards: rows below the grid, wrapping at the grid's width but always
    // leaving room for two terminals side by side.
    const double twoTerminals = 2 * CardSize::terminal.width + gap;
    const double wrapWidth = std::max(gridWidth, shells.size() > 1 ? twoTerminals : CardSize::terminal.width);
    double x = 0;
    double y = gridHeight > 0 ? gridHeight + gap : 0;
    double rowHeight = 0;
    double rightEdge = 0;
    for (const BoardCard *card : shells) {
        const Size size = tidySize(*card);
        if (x > 0 && x + size.width > wrapWidth) {
            y += rowHeight + gap;
            x = 0;
            rowHeight = 0;
        }
        layout.frames.push_back({card->id, Rect({x, y}, size)});
        rightEdge = std::max(rightEdge, x + size.width);
        rowHeight = std::max(rowHeight, size.height);
        x += size.width + gap;
    }

    layout.size = {std::max(gridWidth, rightEdge), shells.empty() ? gridHeight : y + rowHeight};
    return layout;
}

} // namespace

std::vector<BoardArranger::Placement> BoardArranger::grid(const std::vector<BoardCard> &cards)
{
    std::vector<Placement> placements;
    if (cards.empty())
        return placements;
    placements.reserve(cards.size());
    const auto columnCount = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(cards.size()))));
    double x = 0;
    double y = 0;
    double rowHeight = 0;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (i > 0 && i % columnCount == 0) {
            x = 0;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        placements.push_back({cards[i].id, Rect({x, y}, cards[i].size)});
        x += cards[i].size.width + gap;
        rowHeight = std::max(rowHeight, cards[i].size.height);
    }
    return placements;
}

std::vector<BoardArranger::Placement> BoardArranger::byStatus(const std::vector<BoardCard> &cards)
{
    std::vector<CardRefs> lanes(4);
    for (const BoardCard &card : cards) {
        // A shell has no turns to finish or wait on, so it sits with the stopped cards.
        const BoardCard::Lane lane = card.isShell ? BoardCard::Lane::stopped : card.lane;
        lanes[static_cast<std::size_t>(lane)].push_back(&card);
    }
    for (CardRefs &lane : lanes)
        putShellsLast(lane);
    return stackColumns(lanes, laneSize, laneSpacing);
}

std::vector<BoardArranger::Placement> BoardArranger::columns(const std::vector<BoardCard> &cards,
                                                             const std::vector<std::string> &projects)
{
    std::vector<CardRefs> groups = groupByProject(cards, projects);
    for (CardRefs &group : groups)
        putShellsLast(group);
    return stackColumns(groups, tidySize, columnSpacing);
}

std::vector<BoardArranger::Placement> BoardArranger::zones(const std::vector<BoardCard> &cards,
                                                           const std::vector<std::string> &projects, Size view)
{
    std::vector<ShelfLayout> shelves;
    std::vector<Size> boxes;
    for (const CardRefs &group : groupByProject(cards, projects)) {
        if (group.empty())
            continue;
        shelves.push_back(shelfOf(group));
        const Size size = shelves.back().size;
        boxes.push_back(
            {size.width + 2 * Shelf::side + Shelf::between, size.height + Shelf::top + Shelf::bottom + Shelf::between});
    }

    const std::vector<Point> corners = pack(boxes, view);
    std::vector<Placement> placements;
    placements.reserve(cards.size());
    for (std::size_t i = 0; i < shelves.size(); ++i) {
        for (const Placement &placement : shelves[i].frames) {
            placements.push_back(
                {placement.id, placement.frame.translated(corners[i].x + Shelf::side, corners[i].y + Shelf::top)});
        }
    }
    return placements;
}

std::vector<BoardCard> BoardArranger::threaded(const std::vector<BoardCard> &cards)
{
    std::vector<BoardCard> result;
    result.reserve(cards.size());
    for (const BoardCard *card : threadedOrder(refs(cards)))
        result.push_back(*card);
    return result;
}

BoardArranger::ShelfLayout BoardArranger::shelf(const std::vector<BoardCard> &cards)
{
    return shelfOf(refs(cards));
}

std::vector<Point> BoardArranger::skyline(const std::vector<Size> &boxes, double width)
{
    struct Segment {
        double start;
        double end;
        double top; // the height already filled above [start, end)
    };
    std::vector<Segment> segments{{0, width, 0}};
    auto overlaps = [](const Segment &segment, double x, double w) { return segment.start < x + w && x < segment.end; };
    auto restingHeight = [&](double x, double w) {
        double height = 0;
        for (const Segment &segment : segments) {
            if (overlaps(segment, x, w))
                height = std::max(height, segment.top);
        }
        return height;
    };

    std::vector<Point> points;
    points.reserve(boxes.size());
    std::vector<Segment> next;
    for (const Size &box : boxes) {
        std::optional<Point> best;
        for (const Segment &segment : segments) {
            const double x = segment.start;
            // Half a point of slack so rounding never turns away a box that just fits.
            if (x + box.width > width + 0.5)
                continue;
            const double y = restingHeight(x, box.width);
            if (!best || y < best->y)
                best = Point{x, y};
        }
        if (!best) {
            // Too wide for the strip: on top of everything at the left edge.
            double top = 0;
            for (const Segment &segment : segments)
                top = std::max(top, segment.top);
            best = Point{0, top};
        }
        points.push_back(*best);

        const double x = best->x;
        const double right = x + box.width;
        next.clear();
        for (const Segment &segment : segments) {
            if (!overlaps(segment, x, box.width)) {
                next.push_back(segment);
                continue;
            }
            if (segment.start < x)
                next.push_back({segment.start, x, segment.top});
            if (right < segment.end)
                next.push_back({right, segment.end, segment.top});
        }
        next.push_back({x, right, best->y + box.height});
        std::stable_sort(next.begin(), next.end(),
                         [](const Segment &a, const Segment &b) { return a.start < b.start; });
        std::swap(segments, next);
    }
    return points;
}

std::vector<Point> BoardArranger::pack(const std::vector<Size> &boxes, Size view)
{
    if (boxes.empty())
        return {};

    double widest = 0;
    for (const Size &box : boxes)
        widest = std::max(widest, box.width);
    // Every width that ends a row after some number of boxes is worth trying.
    std::vector<double> widths;
    widths.reserve(boxes.size());
    double sum = 0;
    for (const Size &box : boxes) {
        sum += box.width;
        widths.push_back(std::max(sum, widest));
    }
    std::sort(widths.begin(), widths.end());
    widths.erase(std::unique(widths.begin(), widths.end()), widths.end());

    std::vector<Point> best;
    double bestScale = 0;
    for (double width : widths) {
        std::vector<Point> points = skyline(boxes, width);
        double boundsWidth = 0;
        double boundsHeight = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            boundsWidth = std::max(boundsWidth, points[i].x + boxes[i].width);
            boundsHeight = std::max(boundsHeight, points[i].y + boxes[i].height);
        }
        const double scale = std::min(view.width / std::max(boundsWidth, 1.0),
                                      view.height / std::max(boundsHeight, 1.0));
        // A wider arrangement has to fit clearly better to beat a narrower one.
        if (best.empty() || scale > bestScale + 0.0001) {
            best = std::move(points);
            bestScale = scale;
        }
    }
    return best;
}

} // namespace boardkit
