/*
 * Grants at most one true per slot of frameMs, counted on a single process-wide clock so that
 * slots change together for every caller.
 */
#include "ui/LightPace.h"

#include <QElapsedTimer>

namespace corvane {

namespace {

qint64 currentSlot()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock.elapsed() / LightPace::frameMs;
}

} // namespace

bool LightPace::due()
{
    const qint64 slot = currentSlot();
    if (slot == m_slot)
        return false;
    m_slot = slot;
    return true;
}

} // namespace corvane
