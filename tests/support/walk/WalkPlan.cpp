/*
 * Draws a walk's steps by weight from a seeded generator, and cuts a failing walk down by trying
 * it with runs of steps left out, where each step left keeps the seed it was drawn with.
 */
#include "support/walk/WalkPlan.h"

#include <QtGlobal>

#include <algorithm>
#include <numeric>

namespace corvane::test {

std::optional<WalkStep> WalkPlan::next(const QList<Choice> &possible)
{
    const int total = std::accumulate(possible.begin(), possible.end(), 0,
                                      [](int sum, const Choice &choice) { return sum + std::max(choice.weight, 0); });
    if (total == 0)
        return std::nullopt;
    int drawn = std::uniform_int_distribution<int>(0, total - 1)(m_random);
    const quint32 seed = m_random();
    for (const Choice &choice : possible) {
        // Weights 3, 0 and 2 draw from 0 to 4: a draw of 3 goes to 0, 0, then -2, which picks the
        // third. A weight of 0 or less is never picked.
        drawn -= std::max(choice.weight, 0);
        if (drawn < 0)
            return WalkStep{choice.action, seed};
    }
    return std::nullopt;
}

QList<WalkStep> shortestFailing(const QList<WalkStep> &steps, const std::function<bool(const QList<WalkStep> &)> &fails,
                                int tries)
{
    QList<WalkStep> shortest = steps;
    qsizetype parts = 2;
    while (shortest.size() > 1 && tries > 0) {
        const qsizetype run = (shortest.size() + parts - 1) / parts;
        bool shortened = false;
        for (qsizetype start = 0; start < shortest.size() && tries > 0; start += run) {
            QList<WalkStep> without = shortest;
            without.remove(start, std::min(run, without.size() - start));
            --tries;
            if (fails(without)) {
                shortest = without;
                // Keeps the runs about as long: 8 steps in 4 parts have runs of 2, and so have the
                // 6 left in 3 parts.
                parts = std::max<qsizetype>(parts - 1, 2);
                shortened = true;
                break;
            }
        }
        if (!shortened) {
            if (run == 1)
                break;
            parts = std::min(parts * 2, shortest.size());
        }
    }
    return shortest;
}

quint32 walkSetting(const char *name, quint32 fallback)
{
    bool ok = false;
    // Fails on an unset, negative or non-decimal value; a plain 0 is taken as given.
    const quint32 value = qEnvironmentVariable(name).toUInt(&ok);
    return ok ? value : fallback;
}

} // namespace corvane::test
