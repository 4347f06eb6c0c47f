#pragma once

#include "updates/Installation.h"

#include <optional>

namespace corvane {

// What a start of the installed program does before anything else. The desktop entry starts
// the proven version; while a newer version is current and not yet proven, the proven one only
// starts it (counting the try), and once the newer one has failed to reach its window twice in
// a row, goes back to itself: `current` names the proven version again and the newer one is
// never offered again. A version that reaches its window becomes the proven one.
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
    // The program running at `running` showed its window: it is proven when it is current.
    void reached(const QString &running) const;
    // The return to tell the user about, once: it is forgotten as it is taken.
    std::optional<WentBack> takeWentBack() const;

private:
    void goBack(const QString &from, const QString &to, const QString &why) const;

    Installation m_installation;
};

} // namespace corvane
