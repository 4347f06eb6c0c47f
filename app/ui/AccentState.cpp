/*
 * Holds the accent in one object made on first use and never destroyed, and reads it again
 * whenever the preferences change.
 */
#include "ui/AccentState.h"

#include "platform/Defaults.h"

namespace corvane {

AccentState &AccentState::shared()
{
    static AccentState *instance = new AccentState;
    return *instance;
}

AccentState::AccentState() : m_accent(currentAccent())
{
    connect(&platform::Defaults::shared(), &platform::Defaults::changed, this, &AccentState::reread);
}

void AccentState::reread()
{
    setAccent(currentAccent());
}

void AccentState::setAccent(Accent accent)
{
    // Changes the held value only: the preferences are not written, so their next change brings
    // the stored accent back.
    if (m_accent.set(accent))
        emit accentChanged(accent);
}

} // namespace corvane
