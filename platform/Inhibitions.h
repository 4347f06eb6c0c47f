#pragma once

#include <QString>

#include <memory>

namespace corvane::platform {

// A hold on a desktop service; destroying it lets go.
class Inhibition {
public:
    virtual ~Inhibition() = default;
};

// Keeps the computer out of idle sleep. Many desktops run their own idle logic
// and ignore logind's idle locks, so the desktop portal is asked first (idle
// and suspend); where no portal answers, logind's "idle" lock in block mode.
// Never a "sleep" lock: a suspend the user asks for must still happen. Null
// when neither service grants the hold.
std::unique_ptr<Inhibition> inhibitIdleSleep(const QString &why);

// Keeps the display from blanking: org.freedesktop.ScreenSaver. Null when
// refused.
std::unique_ptr<Inhibition> inhibitScreenBlank(const QString &why);

} // namespace corvane::platform
