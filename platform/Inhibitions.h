#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>

namespace corvane::platform {

// A hold on a desktop service; destroying it lets go.
class Inhibition {
public:
    virtual ~Inhibition() = default;
};

// Keeps the computer out of automatic suspend and leaves the screen to the desktop, which still
// blanks and locks it as it always does. Many desktops run their own idle logic and ignore
// logind's locks, so the desktop portal is asked first, with its suspend flag alone; where no
// portal answers, logind's "idle" lock in block mode. Never a "sleep" lock: a suspend the user
// asks for must still happen. Null when neither service grants the hold.
QCoro::Task<std::unique_ptr<Inhibition>> inhibitIdleSleep(QString why);

// Keeps the screen on and unlocked: the portal's idle flag, where no portal answers
// org.freedesktop.ScreenSaver. Null when refused.
QCoro::Task<std::unique_ptr<Inhibition>> inhibitScreenBlank(QString why);

// Turns the screen off now, which the desktop follows with its lock as it does when the screen
// blanks by itself: the screen saver's SetActive, GNOME Shell's own where the common one does not
// answer. Nothing is reported: a desktop without either leaves the screen on.
QCoro::Task<> blankScreenNow();

} // namespace corvane::platform
