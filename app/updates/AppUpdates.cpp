#include "updates/AppUpdates.h"

#include "updates/UpdateSetup.h"

namespace corvane {

AppUpdates::AppUpdates() : m_engine(makeUpdateEngine()), m_launch(currentVersion())
{
}

void AppUpdates::start()
{
    m_launch.note();
    if (!m_engine->misplaced())
        m_engine->check(false);
}

} // namespace corvane
