/*
 * Derives a button's enabled and busy look from the request on its way: sendingOf() classifies it
 * against one choice, and followSending() applies the result again on each tracked update.
 */
#include "ui/Sending.h"

#include "link/Observation.h"
#include "ui/KeyboardFollowsView.h"
#include "ui/PillButton.h"

namespace corvane {

Sending sendingOf(const std::optional<QString> &onItsWay, const QString &choice)
{
    if (!onItsWay)
        return Sending::none;
    return *onItsWay == choice ? Sending::own : Sending::other;
}

void followSending(PillButton *button, Store &store, std::function<Sending()> state)
{
    // The button's child: it follows for as long as the button lives.
    auto *tracker = new UpdateTracker(button);
    tracker->setUpdate([button, &store, state = std::move(state)] {
        const Sending now = state();
        const bool takes = now == Sending::none;
        // Runs before setEnabled(false), because Qt takes the focus from a disabled widget by
        // itself; the isEnabled() test limits this to the moment the button stops taking presses.
        if (!takes && button->isEnabled() && button->window()->focusWidget() == button)
            if (KeyboardFollowsView *rule = KeyboardFollowsView::of(store))
                rule->handOn(button);
        button->setEnabled(takes);
        button->setBusy(now == Sending::own);
    });
    tracker->track();
}

} // namespace corvane
