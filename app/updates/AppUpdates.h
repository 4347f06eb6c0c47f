#pragma once

#include "updates/LaunchNote.h"
#include "updates/UpdateEngine.h"

#include <memory>

namespace corvane {

// The update machinery of the running program, made once in main: the engine with the
// feed and key this build carries, and the note of what the running version brought.
// The sidebar's notice column reads both.
class AppUpdates {
public:
    AppUpdates();

    UpdateEngine &engine() { return *m_engine; }
    const UpdateEngine &engine() const { return *m_engine; }
    LaunchNote &launch() { return m_launch; }

    // At launch: notes the running version, then looks for updates in the background
    // (not from a copy that cannot update itself).
    void start();

private:
    std::unique_ptr<UpdateEngine> m_engine;
    LaunchNote m_launch;
};

} // namespace corvane
