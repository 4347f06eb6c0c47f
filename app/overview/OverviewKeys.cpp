/*
 * Decides which tile an arrow key marks next and which typed text goes into the search, in two
 * functions that keep no state and work only from their arguments.
 */
#include "overview/OverviewKeys.h"

#include <cmath>
#include <limits>

namespace corvane {

std::optional<QString> nextMark(Arrow arrow, const QStringList &tiles, const QHash<QString, QRectF> &frames,
                                const std::optional<QString> &marked)
{
    if (tiles.isEmpty())
        return std::nullopt;
    const qsizetype index = marked ? tiles.indexOf(*marked) : -1;
    if (!marked || !frames.contains(*marked) || index < 0)
        return tiles.first();
    if (arrow == Arrow::left || arrow == Arrow::right) {
        const qsizetype next = index + (arrow == Arrow::left ? -1 : 1);
        if (next < 0 || next >= tiles.size())
            return std::nullopt;
        return tiles[next];
    }
    const QRectF from = frames.value(*marked);
    std::optional<QString> best;
    double bestScore = std::numeric_limits<double>::infinity();
    for (const QString &id : tiles) {
        if (id == *marked || !frames.contains(id))
            continue;
        const QRectF frame = frames.value(id);
        // The slack of 1 keeps a tile in the running when rounded frames overlap by a pixel.
        const bool beyond = arrow == Arrow::down ? frame.top() >= from.bottom() - 1 : frame.bottom() <= from.top() + 1;
        if (!beyond)
            continue;
        // A tile 200 straight below scores 800 and one 210 below and 100 to the side scores 940,
        // so the first wins.
        const double score = 4 * std::abs(frame.center().y() - from.center().y())
            + std::abs(frame.center().x() - from.center().x());
        if (score < bestScore) {
            bestScore = score;
            best = id;
        }
    }
    return best;
}

bool searchTyping(const QString &characters)
{
    // Without this check an empty text would pass, since the loop finds nothing in it to refuse.
    if (characters.isEmpty())
        return false;
    for (QChar c : characters)
        if (!c.isLetterOrNumber() && !c.isPunct())
            return false;
    return true;
}

} // namespace corvane
