#pragma once

#include "link/Observation.h"
#include "ui/Accent.h"

#include <QObject>

namespace corvane {

// The current accent as one observed value that follows the preferences: any
// change of them re-reads "accent" and tells readers only when it differs.
class AccentState : public QObject {
    Q_OBJECT
public:
    static AccentState &shared();

    // Reading subscribes the current recording to accent changes.
    Accent accent() const { return m_accent.get(); }
    void setAccent(Accent accent);

signals:
    void accentChanged(corvane::Accent accent);

private:
    AccentState();
    void reread();

    Observed<Accent> m_accent;
};

} // namespace corvane
