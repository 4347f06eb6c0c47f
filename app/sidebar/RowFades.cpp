/*
 * Keeps the fades as start values and times and works out their positions when asked. set()
 * records where a look stands and where it heads, value() reads the position off the clock, and
 * nothing here ticks or repaints: the view has to ask again while moving() is true.
 */
#include "sidebar/RowFades.h"

#include "ui/Motion.h"

#include <QElapsedTimer>

#include <algorithm>

namespace corvane {

namespace {

RowFades::Clock monotonic()
{
    return [] {
        // One timer serves every default clock and starts at the first reading.
        static QElapsedTimer timer = [] {
            QElapsedTimer started;
            started.start();
            return started;
        }();
        return timer.elapsed();
    };
}

} // namespace

RowFades::RowFades(Clock clock) : m_clock(clock ? std::move(clock) : monotonic())
{
}

void RowFades::setClock(Clock clock)
{
    m_clock = clock ? std::move(clock) : monotonic();
}

qreal RowFades::Fade::at(qint64 now) const
{
    const qreal target = on ? 1 : 0;
    // A fade of zero length is done at once, so the division below never meets a zero `ms`.
    if (done(now))
        return target;
    const qreal progress = std::clamp(qreal(now - start) / ms, 0.0, 1.0);
    return from + (target - from) * curve.valueForProgress(progress);
}

void RowFades::set(Look look, const QString &row, bool on, bool animate)
{
    const qint64 now = m_clock();
    QHash<QString, Fade> &table = fades(look);
    // Looks that are off and still are forgotten, so the table holds only what shows.
    table.removeIf([&](const auto &entry) { return !entry.value().on && entry.value().done(now); });
    const auto found = table.constFind(row);
    // A row without an entry counts as off.
    if (found == table.cend() ? !on : found->on == on)
        return;
    // Chosen afresh at each change, so a change of the motion setting shows at once.
    const Motion::Timing timing = Motion::timing(Motion::easeOut(), Motion::quickMs);
    // Read before the insert replaces the entry: a fade turned back at 0.3 sets out from 0.3.
    const qreal from = found == table.cend() ? 0 : found->at(now);
    table.insert(row, Fade{from, on, now, animate ? timing.ms : 0, timing.curve});
}

qreal RowFades::value(Look look, const QString &row) const
{
    const QHash<QString, Fade> &table = fades(look);
    const auto found = table.constFind(row);
    return found == table.cend() ? 0 : found->at(m_clock());
}

bool RowFades::moving() const
{
    const qint64 now = m_clock();
    return std::ranges::any_of(m_fades, [&](const QHash<QString, Fade> &table) {
        return std::ranges::any_of(table, [&](const Fade &fade) { return !fade.done(now); });
    });
}

} // namespace corvane
