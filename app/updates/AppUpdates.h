#pragma once

#include "updates/LaunchNote.h"
#include "updates/UpdateEngine.h"
#include "updates/UpdateSchedule.h"

#include <memory>

namespace corvane {

// The update machinery of the running program, made once in main: the engine with the
// feed and key this build carries, when it looks for updates, and the note of what the
// running version brought. The sidebar's notice column reads both.
class AppUpdates {
public:
    AppUpdates();

    UpdateEngine &engine() { return *m_engine; }
    const UpdateEngine &engine() const { return *m_engine; }
    LaunchNote &launch() { return m_launch; }

    // At launch: notes the running version, tells once that the launcher went back from a
    // version that did not start, then looks for updates in the background (not from a copy
    // that cannot update itself) when one is due, and from then on once a day.
    void start();
    // The computer woke from sleep: a check due meanwhile runs now.
    void wokeUp() { m_schedule->woke(); }

private:
    std::unique_ptr<UpdateEngine> m_engine;
    std::unique_ptr<UpdateSchedule> m_schedule;
    LaunchNote m_launch;
};

} // namespace corvane
