#pragma once

#include <QString>

namespace corvane {

// The two holds keep-awake takes: one against the computer's idle sleep, one against the
// display's. The system hold carries a name the user can see in the desktop's list of
// inhibitors; renaming it must not drop it. The services answer later: a hold asked for counts
// as held, and one they refuse is the layer's to ask again.
class PowerHold {
public:
    virtual ~PowerHold() = default;

    virtual void holdSystem(const QString &name) = 0;
    virtual void renameSystem(const QString &name) = 0;
    virtual void releaseSystem() = 0;

    virtual void holdDisplay(const QString &name) = 0;
    virtual void releaseDisplay() = 0;
};

} // namespace corvane
