#pragma once

#include "updates/Installation.h"

#include <optional>

namespace corvane {

// What a start of the installed program does before anything else. The desktop entry starts
// the proven version; while a newer version is current and not yet proven, the proven one
// starts it (counting the try) and waits for it. When the newer one ends before it reaches its
// window, the proven one goes back to itself at once and runs in the same launch: `current`
// names the proven version again and the newer one is never offered again. A newer one that
// never ends nor reaches its window (ended by the user) is gone back from at the start after
// its second such try. A version that reaches its window becomes the proven one.
class Launcher {
public:
    // Starts of a new version that may fail to reach the window before the launcher goes back.
    static constexpr int tries = 2;

    struct Plan {
        enum class Kind {
            runHere, // this program is the one to run
            start, // start `program` in this one's place
        };
        Kind kind = Kind::runHere;
        QString program;
        QString version; // the version `program` is
    };
    // A return to the previous version, to be told once.
    struct WentBack {
        QString from;
        QString to;
    };

    explicit Launcher(Installation installation);

    // Decides for the program running at `running`; counts the try when it starts another.
    Plan plan(const QString &running) const;
    // The planned program could not even be started: the launcher goes back at once.
    void failedToStart(const QString &running) const;
    // The started version ended. When it never reached its window, the launcher goes back to
    // the program running at `running` at once; true when it did, and that program runs on.
    bool ended(const QString &running, const Plan &started) const;
    // The program running at `running` showed its window: it is proven when it is current.
    void reached(const QString &running) const;
    // The return to tell the user about, once: it is forgotten as it is taken.
    std::optional<WentBack> takeWentBack() const;

private:
    void goBack(const QString &from, const QString &to, const QString &why) const;

    Installation m_installation;
};

} // namespace corvane
