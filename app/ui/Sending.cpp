#include "ui/Sending.h"

#include "link/Observation.h"
#include "ui/PillButton.h"

namespace corvane {

Sending sendingOf(const std::optional<QString> &onItsWay, const QString &choice)
{
    if (!onItsWay)
        return Sending::none;
    return *onItsWay == choice ? Sending::own : Sending::other;
}

void followSending(PillButton *button, std::function<Sending()> state)
{
    // The button's child: it follows for as long as the button lives.
    auto *tracker = new UpdateTracker(button);
    tracker->setUpdate([button, state = std::move(state)] {
        const Sending now = state();
        button->setEnabled(now == Sending::none);
        button->setBusy(now == Sending::own);
    });
    tracker->track();
}

} // namespace corvane
